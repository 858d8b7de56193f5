#include "EditorCommands.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quellmar::testing {

EditorCommand chromiumCommand(const std::string& page, const std::string& folder, bool forceAccessibility) {
  // A basic password store: with a keyring daemon installed, a new profile
  // asks in a dialog for the keyring's password, over the page.
  EditorCommand command{{"chromium", "--no-sandbox", "--no-first-run", "--disable-gpu",
                         "--disable-background-networking", "--password-store=basic",
                         "--user-data-dir=" + folder + "/profile",
                         "--app=file://" + page},
                        {}};
  if (forceAccessibility) command.argv.insert(command.argv.begin() + 1, "--force-renderer-accessibility");
  return command;
}

EditorCommand firefoxCommand(const std::string& page, const std::string& folder) {
  const auto profile = folder + "/profile";
  std::filesystem::create_directories(profile);
  std::ofstream(profile + "/user.js") << "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                                         "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                                         "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                                         "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                                         "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
                                         "user_pref(\"app.update.auto\", false);\n";
  return {{"firefox-esr", "--no-remote", "--profile", profile, "file://" + page}, {}};
}

EditorCommand gnomeWebCommand(const std::string& page) {
  // Drawn without GPU compositing, which a virtual screen leaves blank.
  return {{"epiphany-browser", "--private-instance", "file://" + page}, {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}}};
}

EditorCommand evolutionComposerCommand(const std::string& mode) {
  // The session's bus starts no settings service: the settings live in a file.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const auto settings = std::filesystem::path(config ? config : "/tmp") / "glib-2.0" / "settings";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "keyfile") << "[org/gnome/evolution/mail]\ncomposer-mode='" << mode << "'\n";
  // A mailto: address opens the composer alone, before any account is set up.
  return {{"evolution", "mailto:someone@example.com?subject=Hello"},
          {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}, {"GSETTINGS_BACKEND", "keyfile"}}};
}

namespace {

// A LibreOffice module (its GTK 3 face) with a new document, or `document`.
EditorCommand officeCommand(const std::string& module, const std::string& folder, const std::string& document) {
  constexpr const char* office = "/usr/lib/libreoffice/program/soffice.bin";
  const auto profile = std::filesystem::path(folder) / "profile";
  const auto installation = "-env:UserInstallation=file://" + profile.string();
  if (!std::filesystem::exists(profile / "user" / "extensions")) {
    std::filesystem::create_directories(profile / "user");
    // No tip of the day over the document.
    std::ofstream(profile / "user" / "registrymodifications.xcu")
        << R"(<?xml version="1.0" encoding="UTF-8"?>)"
        << R"(<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema">)"
        << R"(<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse">)"
        << R"(<value>false</value></prop></item></oor:items>)";
    [[maybe_unused]] const int made = std::system(
        ("timeout 60 " + std::string(office) + " " + installation + " --headless --terminate_after_init >/dev/null 2>&1")
            .c_str());
  }
  EditorCommand command{{office, installation, "--" + module, "--norestore", "--nologo"},
                        {{"SAL_USE_VCLPLUGIN", "gtk3"}}};
  if (!document.empty()) command.argv.push_back(document);
  return command;
}

}  // namespace

EditorCommand writerCommand(const std::string& folder, const std::string& document) {
  return officeCommand("writer", folder, document);
}

EditorCommand calcCommand(const std::string& folder) { return officeCommand("calc", folder, {}); }

}  // namespace quellmar::testing
