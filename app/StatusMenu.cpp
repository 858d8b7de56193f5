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

Entry modelItem(const StatusMenuState& state, const ModelChoice& choice) {
  std::u16string title = name(choice);
  if (const auto model = choice.localModel()) {
    const bool downloading = state.leadingDownload && state.leadingDownload->first == *model;
    title += downloading ? u", downloading" : u" (" + downloadSizeText(*model) + u")";
  }
  return Entry{.title = std::move(title),
               .checkable = true,
               .checked = state.modelOverride == choice,
               .action = StatusAction::overrideModel,
               .choice = choice};
}

std::vector<Entry> modelsMenu(const StatusMenuState& state) {
  return {
      Entry{.title = u"Use Default Model (" + name(state.defaultModel) + u")",
            .checkable = true,
            .checked = !state.modelOverride,
            .action = StatusAction::useDefaultModel},
      separator(),
      modelItem(state, ModelChoice::appleOnDevice()),
      modelItem(state, ModelChoice::local(LocalModel::qwen35_2b)),
      modelItem(state, ModelChoice::local(LocalModel::gemma4_e2b)),
  };
}

}  // namespace

std::u16string downloadSizeText(LocalModel model) {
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
  entries.push_back(item(state.isPaused ? u"Resume" : u"Pause", StatusAction::togglePause,
                         state.isReady || state.isPaused));
  entries.push_back(separator());
  Entry settings = item(u"Settings…", StatusAction::showSettings);
  settings.shortcut = u"Ctrl+,";
  entries.push_back(std::move(settings));
  entries.push_back(separator());
  entries.push_back(item(u"Report a Problem…", StatusAction::reportProblem));
  entries.push_back(item(u"About Quellmar", StatusAction::showAbout));
  if (state.updatesConfigured)
    entries.push_back(item(u"Check for Updates…", StatusAction::checkForUpdates,
                           state.hasUpdater && state.canCheckForUpdates));
  Entry quit = item(u"Quit Quellmar", StatusAction::quit);
  quit.shortcut = u"Ctrl+Q";
  entries.push_back(std::move(quit));
  return entries;
}

std::u16string statusHeaderText(const std::optional<std::pair<LocalModel, double>>& leadingDownload,
                                const std::optional<std::u16string>& lastMessage, const std::u16string& statusTitle,
                                const std::optional<std::u16string>& betaSuffix) {
  if (leadingDownload) {
    const auto [model, progress] = *leadingDownload;
    return u"Downloading " + text::fromUtf8(displayName(model)) + u", " + percentText(progress).value_or(u"starting…");
  }
  std::u16string header = lastMessage.value_or(statusTitle);
  if (betaSuffix) header += u" · " + *betaSuffix;
  return header;
}

std::optional<std::u16string> statusTriggerHint(const std::optional<std::u16string>& triggerDescription) {
  if (!triggerDescription) return std::nullopt;
  return *triggerDescription + u" to fix";
}

}  // namespace quellmar
