/*
 * Runs install() and state() of QuellmarShellExtension against a temporary data folder and GNOME
 * settings held in memory. The fixture first seeds the shell's keys so that user extensions are
 * off and this one is listed as disabled. Each test then installs from the shipped folder or from
 * a missing one, and reads the outcome back from the disk and through the same GSettings object.
 * On a machine without the org.gnome.shell schema the tests are skipped.
 */
#include <gtest/gtest.h>

// GIO before Qt, whose "signals" keyword GIO's headers use as a name.
#include <gio/gio.h>

#include <QDBusConnection>

#include <fstream>
#include <iterator>

#include "platform/gnomeshell/linux/QuellmarShellExtension.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

namespace fs = std::filesystem;

// g_settings_new ends the process when a schema is missing, so SetUp has to ask here first. TRUE
// makes the lookup search the parent sources too. The lookup hands over a reference, which is
// dropped at once, since only the null check matters afterwards.
bool hasShellSchema() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.gnome.shell", TRUE) : nullptr;
  if (schema) g_settings_schema_unref(schema);
  return schema != nullptr;
}

// The array from g_settings_get_strv belongs to the caller, so its strings are copied before
// g_strfreev releases them. The order is kept, which lets the tests check positions as well as
// members.
std::vector<std::string> strings(GSettings* settings, const char* key) {
  std::vector<std::string> out;
  gchar** values = g_settings_get_strv(settings, key);
  for (gchar** value = values; value && *value; ++value) out.emplace_back(*value);
  g_strfreev(values);
  return out;
}

std::string contents(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A user of their own (XDG_DATA_HOME, which GLib reads once per process:
// these tests have a program of their own) whose GNOME settings live in
// memory; the shipped extension is the one in the source tree.
class QuellmarShellExtensionTest : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp and the test body does not run; settings then stays null.
  void SetUp() override {
    if (!hasShellSchema()) GTEST_SKIP() << "GNOME Shell's settings schema is not installed";
    settings = g_settings_new("org.gnome.shell");
    g_settings_set_strv(settings, "enabled-extensions", enabledBefore);
    g_settings_set_strv(settings, "disabled-extensions", disabledBefore);
    // Starts at TRUE so that the FALSE expected after an installation has to come from install().
    g_settings_set_boolean(settings, "disable-user-extensions", TRUE);
  }
  // Runs after a skipped SetUp too, hence the null check.
  void TearDown() override {
    if (settings) g_object_unref(settings);
  }

  // No connection was ever opened under this name, so the object is disconnected and state()
  // cannot reach a shell that happens to run on the tester's desktop.
  static QDBusConnection noBus() { return QDBusConnection(QStringLiteral("no bus")); }

  // Declared before dataHome, whose initializer needs its path. Members are set up before SetUp
  // runs, so both variables are in place when the GSettings object is created, and the folder is
  // destroyed after them.
  TemporaryFolder home;
  ScopedEnvironment dataHome{"XDG_DATA_HOME", home.path().string()};
  ScopedEnvironment backend{"GSETTINGS_BACKEND", "memory"};
  const fs::path shipped = fs::path(QUELLMAR_TEST_DATA) / "../../resources/gnome-shell/quellmar@kestrov.dev";
  // Both lists end in nullptr, as g_settings_set_strv requires. The foreign ids have to survive an
  // installation, while the extension's own id has to move from the disabled list to the enabled
  // one.
  static constexpr const gchar* enabledBefore[] = {"other@example.org", nullptr};
  static constexpr const gchar* disabledBefore[] = {"quellmar@kestrov.dev", "off@example.org", nullptr};
  GSettings* settings = nullptr;
};

TEST_F(QuellmarShellExtensionTest, InstallsForTheUserAndEnablesItAsGnomeDoes) {
  EXPECT_EQ(QuellmarShellExtension::state(noBus()), QuellmarShellExtension::State::notInstalled);
  ASSERT_TRUE(QuellmarShellExtension::install(shipped)) << QuellmarShellExtension::install(shipped).error();

  const auto folder = home.path() / "gnome-shell/extensions/quellmar@kestrov.dev";
  EXPECT_EQ(QuellmarShellExtension::userFolder(), folder);
  for (const char* file : {"metadata.json", "extension.js"})
    EXPECT_EQ(contents(folder / file), contents(shipped / file)) << file;
  EXPECT_EQ(strings(settings, "enabled-extensions"), (std::vector<std::string>{"other@example.org", "quellmar@kestrov.dev"}));
  EXPECT_EQ(strings(settings, "disabled-extensions"), (std::vector<std::string>{"off@example.org"}));
  EXPECT_FALSE(g_settings_get_boolean(settings, "disable-user-extensions"));
  // GNOME Shell on Wayland loads it at the next login: it does not answer yet.
  EXPECT_EQ(QuellmarShellExtension::state(noBus()), QuellmarShellExtension::State::waitingForLogin);
}

TEST_F(QuellmarShellExtensionTest, AnInstallAgainReplacesTheOldCopyWholeAndEnablesOnce) {
  const auto folder = home.path() / "gnome-shell/extensions/quellmar@kestrov.dev";
  fs::create_directories(folder);
  // The old copy differs in one file and has one file too many; merely copying over it would leave
  // stale.js behind.
  std::ofstream(folder / "extension.js") << "// an older extension";
  std::ofstream(folder / "stale.js") << "// a file the new one no longer has";
  ASSERT_TRUE(QuellmarShellExtension::install(shipped));
  // The second call finds the id already enabled and must not append it again.
  ASSERT_TRUE(QuellmarShellExtension::install(shipped));
  EXPECT_EQ(contents(folder / "extension.js"), contents(shipped / "extension.js"));
  EXPECT_FALSE(fs::exists(folder / "stale.js"));
  EXPECT_FALSE(fs::exists(folder.parent_path() / "quellmar@kestrov.dev.new"));
  EXPECT_EQ(strings(settings, "enabled-extensions"), (std::vector<std::string>{"other@example.org", "quellmar@kestrov.dev"}));
}

TEST_F(QuellmarShellExtensionTest, AMissingShippedCopyInstallsNothingAndSaysWhere) {
  const auto missing = home.path() / "nowhere";
  const auto installed = QuellmarShellExtension::install(missing);
  ASSERT_FALSE(installed);
  // The error text has to contain the path that was looked for. The enabled list is still the
  // seeded one, so a failed installation leaves no trace in it.
  EXPECT_NE(installed.error().find(missing.string()), std::string::npos) << installed.error();
  EXPECT_EQ(QuellmarShellExtension::state(noBus()), QuellmarShellExtension::State::notInstalled);
  EXPECT_EQ(strings(settings, "enabled-extensions"), (std::vector<std::string>{"other@example.org"}));
}

}  // namespace
}  // namespace quellmar::platform
