/*
 * Plays scripted raw input events at chosen millisecond times and counts how often
 * ModifierTapMonitor reports a double tap. Armed connects the detector to a fake input source with
 * one handler for flag changes and one for mouse presses, which interrupt a tap. A table of
 * scripts fixes the timing and interruption rules; the separate tests cover re-arming, stopping,
 * grabs, clock wrap and lifetime.
 */
#include "desktop/ModifierTapMonitor.h"

#include <gtest/gtest.h>

#include "support/TestCaseName.h"
#include "platform/input/ModifierBits.h"
#include "platform/input/fake/FakeRawInputMonitor.h"

namespace quellmar {
namespace {

using platform::FakeRawInputMonitor;
using platform::RawEventKind;
using Step = FakeRawInputMonitor::Step;
namespace EventFlag = platform::EventFlag;

constexpr std::uint32_t cmd = EventFlag::command;
constexpr std::uint32_t shift = EventFlag::shift;

// `flags` is the full set of modifiers held after the event, not the one that changed: down(0),
// down(20, cmd | shift), down(40) means shift joined at 20 and was let go at 40 with command still
// held.
Step down(std::uint32_t at, std::uint32_t flags = cmd) { return FakeRawInputMonitor::flagsAt(at, flags); }
// Flags of 0 mean that no modifier is held any longer, which is what ends a chord.
Step up(std::uint32_t at) { return FakeRawInputMonitor::flagsAt(at, 0); }
Step key(std::uint32_t at) { return FakeRawInputMonitor::keyAt(at); }
Step click(std::uint32_t at) { return FakeRawInputMonitor::clickAt(at); }

// A detector armed as the application arms it, counting its fires.
struct Armed {
  explicit Armed(TapModifier modifier = TapModifier::command) : detector(input) {
    detector.setModifier(modifier);
    // No monitor is added for key presses, yet the scripts below expect a key to spoil a tap just
    // as a click does.
    detector.addMonitors(maskOf(RawEventKind::flagsChanged), detector.flagsChangedHandler());
    detector.addMonitors(maskOf(RawEventKind::mouseDown), detector.interruptionHandler());
    // Captures this, so an Armed must stay where it was built and not be copied or moved.
    detector.onDoubleTap = [this] { ++fires; };
  }

  // Plays `script` with every time shifted by `base`.
  void play(std::vector<Step> script, std::uint32_t base = 0) {
    // The unsigned sum is meant to wrap: with a base of 0xFFFFFF00, 256 ms short of 2^32, a step
    // at 300 lands at 44. The script is taken by value, so the shared table keeps its own times.
    for (Step& step : script) step.at_ms += base;
    input.play(script);
  }

  // Declared before the detector, which is constructed from it and must be destroyed first.
  FakeRawInputMonitor input;
  ModifierTapMonitor detector;
  int fires = 0;
};

struct TapCase {
  std::string name;
  std::vector<Step> script;
  int fires;
  TapModifier modifier = TapModifier::command;
};

// Each script runs from time 0 and again across the wrap of the server's
// 32-bit millisecond clock.
class DoubleTap : public testing::TestWithParam<std::tuple<TapCase, std::uint32_t>> {};

TEST_P(DoubleTap, FiresOnlyForTwoQuickLoneTaps) {
  const auto& [c, base] = GetParam();
  Armed armed(c.modifier);
  armed.play(c.script, base);
  EXPECT_EQ(armed.fires, c.fires);
}

// A press may last 350 ms; 351 is too long. The two releases may lie 400 ms apart: 50 and 450
// fire, while 50 and 451 do not, but the tap at 451 then opens a new pair that 550 completes. A
// fired pair is used up, so four taps fire twice and not three times. A key or click during a
// press, or a click at the instant it starts or ends, spoils that tap; between taps it makes the
// next one a first tap. After a chord nothing counts until the flags are back to 0.
const std::vector<TapCase> tapCases{
    {"TwoQuickTaps", {down(0), up(50), down(150), up(200)}, 1},
    {"HoldAtTheLimit", {down(0), up(350), down(400), up(750)}, 1},
    {"FirstHeldTooLong", {down(0), up(351), down(400), up(450)}, 0},
    {"SecondHeldTooLong", {down(0), up(50), down(100), up(451)}, 0},
    {"GapAtTheLimit", {down(0), up(50), down(300), up(450)}, 1},
    {"GapTooLongStartsANewPair", {down(0), up(50), down(300), up(451), down(500), up(550)}, 1},
    {"ThirdTapStartsANewPairAndTheFourthFires",
     {down(0), up(50), down(100), up(150), down(200), up(250), down(300), up(350)}, 2},
    {"KeyDuringTheFirstPress", {down(0), key(20), up(50), down(100), up(150)}, 0},
    {"KeyDuringTheSecondPress", {down(0), up(50), down(100), key(120), up(150)}, 0},
    {"CommandCThenATap", {down(0), key(20), up(50), down(100), up(150), down(200), up(250)}, 1},
    {"KeyBetweenTapsStartsANewPair", {down(0), up(50), key(80), down(100), up(150), down(200), up(250)}, 1},
    {"ClickDuringAPress", {down(0), click(20), up(50), down(100), up(150)}, 0},
    {"ClickAtTheInstantOfThePress", {click(0), down(0), up(50), down(100), up(150)}, 0},
    {"ClickAtTheInstantOfTheFirstRelease", {down(0), up(50), click(50), down(100), up(150)}, 0},
    {"ClickBetweenTapsStartsANewPair", {down(0), up(50), click(70), down(100), up(150), down(200), up(250)}, 1},
    {"ClickJustBeforeThePressIsHarmless", {click(0), down(1), up(50), down(100), up(150)}, 1},
    {"ChordUntilEveryModifierIsUp",
     {down(0), down(20, cmd | shift), down(40), up(60), down(100), up(150), down(200), up(250)}, 1},
    {"ChordHeldThroughTheTaps", {down(0, shift), down(10, shift | cmd), up(30), down(60, shift), up(80)}, 0},
    // Caps Lock and the other locks change no flag the detector reads.
    {"LockKeysDuringATap", {down(0), down(20), up(50), up(60), down(100), up(150)}, 1},
    {"ShiftWithALetterTyped", {down(0, shift), key(10), up(50), down(100, shift), up(150)}, 0, TapModifier::shift},
    {"ShiftTappedTwice", {down(0, shift), up(50), down(100, shift), up(150)}, 1, TapModifier::shift},
    {"CommandIsAChordForOption",
     {down(0, EventFlag::option), up(40), down(60, cmd), up(80), down(100, EventFlag::option), up(150)}, 0,
     TapModifier::option},
    {"OptionTappedTwice", {down(0, EventFlag::option), up(50), down(100, EventFlag::option), up(150)}, 1,
     TapModifier::option},
};

std::string tapCaseName(const testing::TestParamInfo<DoubleTap::ParamType>& info) {
  const TapCase& c = std::get<0>(info.param);
  // Rewraps the script alone, since the shared helper names a single case. Test names must be
  // unique within a suite and a script runs once per base, hence the suffix for the non-zero base.
  return caseName(testing::TestParamInfo<TapCase>(c, 0)) + (std::get<1>(info.param) ? "_AcrossTheWrap" : "");
}

INSTANTIATE_TEST_SUITE_P(Scripts, DoubleTap,
                         testing::Combine(testing::ValuesIn(tapCases), testing::Values(0u, 0xFFFFFF00u)), tapCaseName);

TEST(ModifierTapMonitor, ReArmingForgetsAHalfMadePair) {
  Armed armed;
  armed.play({down(0), up(50)});
  // Setting the same modifier again still resets the detector. Otherwise the releases at 50 and
  // 150 would make a pair.
  armed.detector.setModifier(TapModifier::command);
  armed.play({down(100), up(150)});
  EXPECT_EQ(armed.fires, 0);

  // The tap released at 150 counts as a first tap after the reset, so this one completes the pair.
  armed.play({down(200), up(250)});
  EXPECT_EQ(armed.fires, 1);
}

TEST(ModifierTapMonitor, StoppingRemovesBothMonitorsAndForgetsTheTap) {
  Armed armed;
  EXPECT_EQ(armed.detector.monitors().size(), 2u);
  EXPECT_EQ(armed.input.monitorCount(), 2u);
  armed.play({down(0), up(50)});
  armed.detector.stop();
  EXPECT_TRUE(armed.detector.monitors().empty());
  EXPECT_EQ(armed.input.monitorCount(), 0u);
  // These taps reach no handler, although the times alone would make pairs of them.
  armed.play({down(100), up(150), down(200), up(250)});
  EXPECT_EQ(armed.fires, 0);

  armed.detector.addMonitors(maskOf(RawEventKind::flagsChanged), armed.detector.flagsChangedHandler());
  armed.play({down(300), up(350), down(400), up(450)});
  EXPECT_EQ(armed.fires, 1);
}

TEST(ModifierTapMonitor, AChordOutlastsStoppingUntilTheModifiersAreUp) {
  Armed armed;
  armed.play({down(0, cmd | shift)});
  armed.detector.stop();
  // The keys are still down when the detector stops, so the chord has to be remembered: the
  // release at 100 ends it and is not a tap, and the pair released at 250 and 350 fires.
  EXPECT_TRUE(armed.detector.isChording());
  armed.detector.addMonitors(maskOf(RawEventKind::flagsChanged), armed.detector.flagsChangedHandler());
  armed.play({up(100), down(200), up(250), down(300), up(350)});
  EXPECT_FALSE(armed.detector.isChording());
  EXPECT_EQ(armed.fires, 1);
}

TEST(ModifierTapMonitor, AKeyboardHeldByAnotherClientSilencesTheTap) {
  Armed armed;
  armed.input.setKeyboardGrabbedElsewhere(true);
  armed.play({down(0), up(50), down(100), up(150)});
  EXPECT_EQ(armed.fires, 0);
  // The monitors stay in place during the grab, so detection resumes without arming again.
  armed.input.setKeyboardGrabbedElsewhere(false);
  armed.play({down(200), up(250), down(300), up(350)});
  EXPECT_EQ(armed.fires, 1);
}

TEST(ModifierTapMonitor, AClickWeeksOldDoesNotReadAsNewOnceTheClockWraps) {
  Armed armed;
  armed.play({click(0)});
  // 30 days later the difference modulo 2^32 would place the click ahead.
  constexpr std::uint32_t later = 30u * 24 * 3600 * 1000;
  // 30 days are 2,592,000,000 ms, more than 2^31, so a signed 32-bit difference would put the old
  // click about 1.7 billion ms in the future, and a click no older than the press spoils a tap.
  armed.play({down(0), up(50), down(100), up(150)}, later);
  EXPECT_EQ(armed.fires, 1);
}

TEST(ModifierTapMonitor, AMonitorThatCannotBeMadeAddsNoToken) {
  FakeRawInputMonitor input;
  ModifierTapMonitor detector(input);
  input.refuseMonitors();
  detector.addMonitors(maskOf(RawEventKind::flagsChanged), detector.flagsChangedHandler());
  // The list must hold live monitors alone, so a refused one leaves no entry.
  EXPECT_TRUE(detector.monitors().empty());
}

TEST(ModifierTapMonitor, DestroyingItDisarms) {
  FakeRawInputMonitor input;
  {
    // The inner scope destroys the detector while the input source lives on.
    ModifierTapMonitor detector(input);
    detector.addMonitors(maskOf(RawEventKind::flagsChanged), detector.flagsChangedHandler());
    EXPECT_EQ(input.monitorCount(), 1u);
  }
  EXPECT_EQ(input.monitorCount(), 0u);
  // No expectation follows: the point is that these events no longer call into the destroyed
  // detector.
  input.play({down(0), up(50)});
}

}  // namespace
}  // namespace quellmar
