#pragma once

// How the tests and benchmarks start the editors people use: each with a
// profile of its own in `folder`, no first-run pages, tips or updates.
#include <string>
#include <utility>
#include <vector>

namespace quellmar::testing {

struct EditorCommand {
  std::vector<std::string> argv;
  std::vector<std::pair<std::string, std::string>> environment;
};

// Chromium showing `page` as an app window; `forceAccessibility` adds the
// flag that shows its pages to assistive programs whatever the session says.
EditorCommand chromiumCommand(const std::string& page, const std::string& folder, bool forceAccessibility = true);

// Firefox ESR showing `page`.
EditorCommand firefoxCommand(const std::string& page, const std::string& folder);

// GNOME Web showing `page` in a private instance (its profile a temporary
// one): its pages live in a web process of their own, embedded in the
// browser's tree.
EditorCommand gnomeWebCommand(const std::string& page);

// Evolution's mail composer, addressed, with a subject and the caret in its
// empty body: a WebKitGTK editor in a web process, as GNOME Web's pages are.
// `mode` is the composer's format as its settings name it ("plain-text",
// "html"), kept in a settings file of the session's.
EditorCommand evolutionComposerCommand(const std::string& mode = "plain-text");

// LibreOffice Writer (its GTK 3 face) with a new document, or `document`.
// Its profile is made first, in a start without a window: a first start
// restarts itself once it made one.
EditorCommand writerCommand(const std::string& folder, const std::string& document = {});

// LibreOffice Calc (its GTK 3 face) with a new spreadsheet, its profile
// made as Writer's is.
EditorCommand calcCommand(const std::string& folder);

}  // namespace quellmar::testing
