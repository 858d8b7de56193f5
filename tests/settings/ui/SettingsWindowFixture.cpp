/*
 * Builds a whole application model with its settings window for each test, on fakes and temporary
 * folders, and takes it down again. Construction goes from the hub's files to the model, then the
 * update controller, then the window's controller, which refers to both; the destructor starts
 * with the window and stops running loads before the model goes. The helpers that change the
 * outside world wait until the model has noticed and then call settle(), so a test can check the
 * page right after them.
 */
#include "SettingsWindowFixture.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>

#include <unistd.h>

#include <fstream>

#include "Appearance.h"
#include "Screenshot.h"
#include "pipeline/RoutingCorrector.h"
#include "platform/hub/linux/CurlHubClient.h"
#include "platform/process/RunningExecutable.h"
#include "platform/workspace/linux/LinkOpening.h"

namespace quellmar::settings {

namespace {

// The applications of the test desktop, written once into its private data folder.
void installDesktopEntries() {
  // Runs once per process and keeps its answer, a failure too, so each test of a run without
  // XDG_DATA_HOME reports it.
  static const bool installed = [] {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (!data) return false;
    const std::filesystem::path folder = std::filesystem::path(data) / "applications";
    std::filesystem::create_directories(folder);
    // As plain text "Notes 10" sorts before "Notes 2", by number after it, so the pair tells the
    // two orders apart. NoDisplay=true marks an entry that application menus leave out.
    const std::pair<const char*, const char*> apps[] = {
        {"org.gnome.TextEditor", "Name=Text Editor\nIcon=accessories-text-editor\n"},
        {"org.example.Mail", "Name=Mail\nIcon=mail-unread\n"},
        {"org.example.Browser", "Name=Web Browser\nIcon=web-browser\n"},
        {"org.example.Notes2", "Name=Notes 2\nIcon=accessories-text-editor\n"},
        {"org.example.Notes10", "Name=Notes 10\nIcon=accessories-text-editor\n"},
        {"org.example.Daemon", "Name=Background Daemon\nNoDisplay=true\n"},
    };
    for (const auto& [id, fields] : apps)
      std::ofstream(folder / (std::string(id) + ".desktop")) << "[Desktop Entry]\nType=Application\n" << fields;
    return true;
  }();
  // ASSERT needs a function that returns void, so it stands here and not in the constructor, which
  // goes on after a failure.
  ASSERT_TRUE(installed) << "the private desktop gives no XDG_DATA_HOME";
}

}  // namespace

// The autostart folder lies in the temporary home, so login items never touch the user's own
// session. This relies on home being declared before loginItems.
SettingsWindowTest::SettingsWindowTest(platform::SessionCapabilities session)
    : loginItems(std::string("dev.kestrov.quellmar"), platform::runningExecutable(),
                 platform::AutostartLoginItem::Folders{home.path() / "autostart", {}}) {
  installDesktopEntries();
  // Only the small files are put up here; a test that downloads adds the weights with
  // serveWeights().
  hub.addFile("config.json", {R"({"model_type": "tiny"})"});
  hub.addFile("tokenizer.json", {"{}"});
  const platform::EventLoopExecutor main(loop);
  // The arguments go by position alone. The hub client is made from the environment, where the
  // fixture's HF_ENDPOINT and HF_HUB_CACHE point to the loopback hub and the temporary cache;
  // those members are declared earlier and so are already set.
  model = AppModel::create({main,
                            clock,
                            defaults,
                            loginItems,
                            accessibility,
                            workspace,
                            pasteboard,
                            hotKeys,
                            rawInput,
                            keys,
                            &layout,
                            overlayDesktop,
                            onDevice,
                            pool,
                            {pool.executor(), wallClock, pool.blocking(), refusable, tokenizers,
                             [] { return platform::makeHubClient(platform::HubSettings::fromEnvironment()); }},
                            consent,
                            {std::nullopt, std::nullopt, {}},
                            [](const std::filesystem::path& item) { return platform::moveToTrash(item); },
                            getpid(),
                            nullptr,
                            {},
                            {},
                            std::move(session)});
  // Trust reaches the model through the event loop, so the wait makes every test start from a
  // trusted model.
  EXPECT_TRUE(QTest::qWaitFor([this] { return model->permissions().isAccessibilityTrusted().get(); }, 5000));
  updates = std::make_unique<UpdateController>(UpdateEnvironment{
      defaults, clock,
      [] { return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()); }, main,
      "1.4", [this](platform::UpdaterDelegate& delegate) {
        // The update controller owns the fake; the plain pointer kept for the tests is good only
        // as long as that controller lives.
        auto made = std::make_unique<platform::FakeUpdater>(delegate);
        updater = made.get();
        return made;
      }});
  // The model's own update checks exist only in a configured build.
  controller = std::make_unique<SettingsWindowController>(
      SettingsSources{*model, updates.get(), [this] { ++onboardingShown; }, &layout});
}

SettingsWindowTest::~SettingsWindowTest() {
  // Dialogs and menus a test left open, then the window.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible()) widget->close();
  // The window's controller refers to the model and the update controller, so it goes before them.
  controller.reset();
  // Whatever still loads stops before the hub and the loader go.
  for (const LocalModel each : allCases<LocalModel>()) model->cancelDownload(each);
  // Another kind of corrector may be in force; then the cast gives null and there is no router to
  // stop.
  if (auto router = std::dynamic_pointer_cast<RoutingCorrector>(model->engine().corrector().get())) {
    // The stop runs as a task on the Qt loop, so waiting has to keep that loop turning; blocking
    // here would never let it end.
    const auto stopped = platform::spawn(platform::EventLoopExecutor(loop), router->stopLocalLoading());
    EXPECT_TRUE(QTest::qWaitFor([&] { return stopped.isFinished(); }, 10000));
  }
  updates.reset();
  model.reset();
  // Lets work still queued run while the loop and the fakes, members destroyed after this body,
  // are alive.
  settle();
  testing::useAppearance(testing::Appearance::light);
}

void SettingsWindowTest::showWindow(std::optional<SettingsTab> tab) {
  controller->show(tab);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
  settle();
}

void SettingsWindowTest::setTrusted(bool trusted) {
  accessibility.setTrusted(trusted);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return model->permissions().isAccessibilityTrusted().get() == trusted; }, 5000));
  settle();
}

void SettingsWindowTest::setAvailability(platform::SystemLanguageModel::Availability availability) {
  // The new availability is fetched by the explicit refresh() below, and the wait ends once the
  // model reports it.
  onDevice->setAvailability(availability);
  (void)model->permissions().refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->permissions().modelAvailability().get() == availability; }, 5000));
  settle();
}

void SettingsWindowTest::settle() {
  // Several rounds, since work done in one can queue more for the next: a layout may post a
  // resize, for example. Five waits of 10 ms make about 50 ms at least.
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    QTest::qWait(10);
  }
}

std::optional<platform::DefaultsValue> SettingsWindowTest::stored(std::string_view key) const {
  // A second reader on the same file, so the answer is what was written to disk and not what the
  // model's settings hold in memory.
  return platform::JsonFileDefaults(defaults.file()).object(key);
}

void SettingsWindowTest::serveWeights(platform::FakeHub::Serving serving, std::size_t size) {
  // Can be called again in the middle of a test to change how the next download is served.
  hub.addFile("model.safetensors", {platform::FakeHub::sampleBytes(size), true, serving});
}

QMessageBox* SettingsWindowTest::messageBox() {
  QMessageBox* found = nullptr;
  (void)QTest::qWaitFor([&] {
    // With several boxes visible the last one listed wins, so a test that expects a second box
    // compares it with the first. The result is null if none shows within three seconds.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) found = box;
    return found != nullptr;
  }, 3000);
  return found;
}

QAbstractButton* SettingsWindowTest::buttonOf(QMessageBox* box, const QString& text) {
  // The text must match exactly, including any & that marks a shortcut letter; otherwise the
  // result is null.
  for (QAbstractButton* button : box->buttons())
    if (button->text() == text) return button;
  return nullptr;
}

void SettingsWindowTest::photograph(std::string_view state) {
  for (const testing::Appearance appearance : testing::allAppearances) {
    testing::useAppearance(appearance);
    // Lets the new look be painted before the picture is taken.
    settle();
    testing::saveScreenshot(controller->window(), state);
  }
  testing::useAppearance(testing::Appearance::light);
  settle();
}

std::vector<QWidget*> tabStops(QWidget* root) {
  std::vector<QWidget*> out;
  QWidget* at = root;
  // The focus chain is a ring, so the walk ends on coming back to the root, which is not part of
  // the result. The cap of 2000 steps ends it should the chain never lead back.
  for (int i = 0; i < 2000; ++i) {
    at = at->nextInFocusChain();
    if (at == root) break;
    // The chain also holds hidden and disabled widgets and may lead into other windows.
    // StrongFocus contains the TabFocus bit and passes; ClickFocus alone does not.
    if (at->isVisible() && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus) && at->window() == root->window())
      out.push_back(at);
  }
  return out;
}

}  // namespace quellmar::settings
