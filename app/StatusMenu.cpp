/*
 * Builds the tray's status menu as plain data. statusMenuEntries turns a StatusMenuState into an
 * ordered list of entries, using small factory helpers for the usual shapes and modelsMenu for the
 * nested list of models. Nothing here keeps state or runs an action: an entry only carries the
 * StatusAction to perform, so equal states give equal menus. The two text functions for the header
 * and the trigger hint take their own inputs, and their results reach the menu through the state's
 * header and triggerHint.
 */
#include "app/StatusMenu.h"

#include "app/AppStatus.h"

#include "platform/text/Utf.h"

namespace quellmar {
namespace {

using Entry = StatusMenuEntry;
using Kind = StatusMenuEntry::Kind;

std::u16string name(const ModelChoice& choice) { return text::fromUtf8(choice.displayName()); }

Entry separator(bool visible = true) { return Entry{.kind = Kind::separator, .visible = visible}; }

Entry item(std::u16string title, StatusAction action, bool enabled = true) {
  return Entry{.title = std::move(title), .enabled = enabled, .action = action};
}

Entry label(std::u16string title) { return Entry{.kind = Kind::label, .title = std::move(title), .enabled = false}; }

// A model's name with what the menu knows of it: downloading, failed, or
// else, `withSize`, its download size.
std::u16string modelTitle(const StatusMenuState& state, const ModelChoice& choice, bool withSize = true) {
  std::u16string title = name(choice);
  // A choice without a local model has nothing to download, so it gets its bare name whatever the
  // state says.
  const auto model = choice.localModel();
  if (!model) return title;
  // The order decides which note wins: a model that failed earlier and is now being downloaded
  // again reads "downloading", not "download failed".
  if (state.leadingDownload && state.leadingDownload->first == *model) return title + u", downloading";
  if (const auto failure = state.modelFailures.find(*model); failure != state.modelFailures.end())
    return title + (failure->second == ModelLoadFailure::load ? u", could not load" : u", download failed");
  return withSize ? title + u" (" + downloadSizeText(*model) + u")" : title;
}

Entry modelItem(std::u16string title, bool checked, StatusAction action, std::optional<ModelChoice> choice) {
  return Entry{.title = std::move(title),
               .checkable = true,
               .checked = checked,
               .exclusive = true,
               .action = action,
               .choice = std::move(choice)};
}

// One choice of the model: the default, or one of the other models over it.
std::vector<Entry> modelsMenu(const StatusMenuState& state) {
  const ModelChoice& fallback = state.defaultModel;
  // An override equal to the default counts as no override. The loop below leaves the default out,
  // so without this test such an override would leave no item checked.
  const bool followsDefault = !state.modelOverride || *state.modelOverride == fallback;
  std::vector<Entry> entries{
      modelItem(u"Use Default Model (" + modelTitle(state, fallback, false) + u")", followsDefault,
                StatusAction::useDefaultModel, std::nullopt),
      separator(),
  };
  for (const ModelChoice& choice : {ModelChoice::appleOnDevice(), ModelChoice::local(LocalModel::qwen35_2b),
                                    ModelChoice::local(LocalModel::gemma4_e2b)}) {
    // The default already has the first entry. With the on-device model as default, the two local
    // models follow the separator; with a local default, the on-device model and the other local
    // one do.
    if (choice == fallback) continue;
    // Reading *state.modelOverride relies on the test before it: followsDefault is false only when
    // an override is present.
    entries.push_back(modelItem(modelTitle(state, choice), !followsDefault && *state.modelOverride == choice,
                                StatusAction::overrideModel, choice));
  }
  return entries;
}

}  // namespace

std::u16string downloadSizeText(LocalModel model) {
  // Every model but gemma4_e2b gets the second size, so a new LocalModel needs a branch of its own
  // here.
  return model == LocalModel::gemma4_e2b ? u"3.3 GB" : u"1.6 GB";
}

std::vector<StatusMenuEntry> statusMenuEntries(const StatusMenuState& state) {
  std::vector<Entry> entries;
  if (state.hasUpdater && state.updateWaiting) {
    Entry update = item(u"A new update is available…", StatusAction::checkForUpdates);
    update.badge = true;
    entries.push_back(std::move(update));
    entries.push_back(separator());
  }
  Entry header = label(state.header);
  header.role = Entry::Role::header;
  entries.push_back(std::move(header));
  Entry stop = item(u"Stop Downloading", StatusAction::cancelDownload);
  // The entry is in the list even with no download and is merely hidden, unlike the optional
  // entries below, which are left out.
  stop.visible = state.leadingDownload.has_value();
  stop.role = Entry::Role::stopDownload;
  entries.push_back(std::move(stop));
  if (!state.isReady) entries.push_back(item(u"Finish Setup…", StatusAction::showOnboarding));
  if (state.triggerHint && state.isReady && !state.isPaused) entries.push_back(label(*state.triggerHint));
  entries.push_back(separator());
  entries.push_back(item(u"Undo", StatusAction::revertLast, state.canRevert));
  entries.push_back(item(u"History…", StatusAction::showHistory));
  entries.push_back(separator());
  entries.push_back(Entry{.kind = Kind::submenu, .title = u"Models", .submenu = modelsMenu(state)});
  // Pausing needs a ready state, but resuming does not: if the permissions go while paused, Resume
  // stays enabled.
  entries.push_back(item(state.isPaused ? u"Resume" : u"Pause", StatusAction::togglePause,
                         state.isReady || state.isPaused));
  entries.push_back(separator());
  // No key equivalents: a tray's menu has no window whose keys they could be.
  entries.push_back(item(u"Settings…", StatusAction::showSettings));
  entries.push_back(separator());
  entries.push_back(item(u"Report a Problem…", StatusAction::reportProblem));
  entries.push_back(item(u"About Quellmar", StatusAction::showAbout));
  // Configured updates are enough to list the entry; enabling it also takes an updater that can
  // check now.
  if (state.updatesConfigured)
    entries.push_back(item(u"Check for Updates…", StatusAction::checkForUpdates,
                           state.hasUpdater && state.canCheckForUpdates));
  entries.push_back(item(u"Quit Quellmar", StatusAction::quit));
  return entries;
}

std::u16string statusHeaderText(const std::optional<std::pair<LocalModel, double>>& leadingDownload,
                                const std::u16string& statusTitle, const std::optional<std::u16string>& betaSuffix) {
  if (leadingDownload) {
    const auto [model, progress] = *leadingDownload;
    // percentText may give no value, and the header then ends in "starting…" instead of a
    // percentage.
    return u"Downloading " + text::fromUtf8(displayName(model)) + u", " + percentText(progress).value_or(u"starting…");
  }
  std::u16string header = statusTitle;
  if (betaSuffix) header += u" · " + *betaSuffix;
  return header;
}

std::optional<std::u16string> statusTriggerHint(const std::optional<std::u16string>& triggerDescription) {
  if (!triggerDescription) return std::nullopt;
  return *triggerDescription + u" to fix";
}

}  // namespace quellmar
