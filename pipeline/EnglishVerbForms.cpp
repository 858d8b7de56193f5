/*
 * Holds a fixed table of everyday English verbs and hands it out as a read-only view. Nothing is
 * looked up here, so finding a verb by one of its forms is left to the caller.
 */
#include "pipeline/EnglishVerbForms.h"

namespace quellmar {

// Every call returns the same storage, which lives as long as the program, so a caller may keep
// the span and the views in it. The table is constant from compile time, so threads can read it
// together.
std::span<const EnglishVerbForms> commonEnglishVerbs() {
  // Each row is filled by position: base, third person, past, participle. The four share one type,
  // so two forms swapped by mistake still compile. Forms can repeat within a row, as in run, runs,
  // ran, run, so a form alone does not always tell which field it came from. "Be" has no row and
  // would not fit this shape, with its two past forms, was and were. The rows are not sorted, so a
  // binary search would not work.
  static constexpr EnglishVerbForms verbs[] = {
      {u"go", u"goes", u"went", u"gone"},           {u"do", u"does", u"did", u"done"},
      {u"have", u"has", u"had", u"had"},            {u"eat", u"eats", u"ate", u"eaten"},
      {u"give", u"gives", u"gave", u"given"},       {u"take", u"takes", u"took", u"taken"},
      {u"write", u"writes", u"wrote", u"written"},  {u"drive", u"drives", u"drove", u"driven"},
      {u"speak", u"speaks", u"spoke", u"spoken"},   {u"break", u"breaks", u"broke", u"broken"},
      {u"know", u"knows", u"knew", u"known"},       {u"begin", u"begins", u"began", u"begun"},
      {u"swim", u"swims", u"swam", u"swum"},        {u"sing", u"sings", u"sang", u"sung"},
      {u"drink", u"drinks", u"drank", u"drunk"},    {u"run", u"runs", u"ran", u"run"},
      {u"see", u"sees", u"saw", u"seen"},           {u"come", u"comes", u"came", u"come"},
      {u"choose", u"chooses", u"chose", u"chosen"}, {u"freeze", u"freezes", u"froze", u"frozen"},
      {u"steal", u"steals", u"stole", u"stolen"},   {u"throw", u"throws", u"threw", u"thrown"},
      {u"grow", u"grows", u"grew", u"grown"},       {u"fly", u"flies", u"flew", u"flown"},
      {u"blow", u"blows", u"blew", u"blown"},       {u"draw", u"draws", u"drew", u"drawn"},
      {u"wear", u"wears", u"wore", u"worn"},        {u"forget", u"forgets", u"forgot", u"forgotten"},
      {u"ride", u"rides", u"rode", u"ridden"},      {u"wake", u"wakes", u"woke", u"woken"},
      {u"shake", u"shakes", u"shook", u"shaken"},   {u"fall", u"falls", u"fell", u"fallen"},
      {u"hide", u"hides", u"hid", u"hidden"},       {u"become", u"becomes", u"became", u"become"},
      {u"buy", u"buys", u"bought", u"bought"},      {u"bring", u"brings", u"brought", u"brought"},
      {u"teach", u"teaches", u"taught", u"taught"}, {u"catch", u"catches", u"caught", u"caught"},
      {u"say", u"says", u"said", u"said"},          {u"tell", u"tells", u"told", u"told"},
      {u"sell", u"sells", u"sold", u"sold"},        {u"make", u"makes", u"made", u"made"},
      {u"keep", u"keeps", u"kept", u"kept"},        {u"sleep", u"sleeps", u"slept", u"slept"},
      {u"pay", u"pays", u"paid", u"paid"},          {u"hear", u"hears", u"heard", u"heard"},
      {u"stand", u"stands", u"stood", u"stood"},    {u"understand", u"understands", u"understood", u"understood"},
      {u"send", u"sends", u"sent", u"sent"},        {u"spend", u"spends", u"spent", u"spent"},
      {u"build", u"builds", u"built", u"built"},    {u"win", u"wins", u"won", u"won"},
      {u"meet", u"meets", u"met", u"met"},          {u"sit", u"sits", u"sat", u"sat"},
      {u"fight", u"fights", u"fought", u"fought"},  {u"get", u"gets", u"got", u"got"},
      {u"want", u"wants", u"wanted", u"wanted"},    {u"need", u"needs", u"needed", u"needed"},
      {u"like", u"likes", u"liked", u"liked"},      {u"think", u"thinks", u"thought", u"thought"},
      {u"work", u"works", u"worked", u"worked"},    {u"live", u"lives", u"lived", u"lived"},
      {u"love", u"loves", u"loved", u"loved"},      {u"look", u"looks", u"looked", u"looked"},
      {u"feel", u"feels", u"felt", u"felt"},        {u"play", u"plays", u"played", u"played"},
      {u"try", u"tries", u"tried", u"tried"},       {u"seem", u"seems", u"seemed", u"seemed"},
      {u"call", u"calls", u"called", u"called"},    {u"watch", u"watches", u"watched", u"watched"},
      {u"hate", u"hates", u"hated", u"hated"},      {u"mean", u"means", u"meant", u"meant"},
      {u"help", u"helps", u"helped", u"helped"},    {u"happen", u"happens", u"happened", u"happened"},
      {u"matter", u"matters", u"mattered", u"mattered"},
  };
  // The span takes its length from the array, so a new row needs no count changed. Without
  // `static` the array would end with this call and leave the span dangling.
  return verbs;
}

}  // namespace quellmar
