// Reading and writing real fields over AT-SPI (run inside
// tests/support/desktop-session): the raw calls the adapter is built on,
// next to the resolve, the in-place edit, the whole-value write and the
// paste the correction run waits for; and the trigger to written on each
// Wayland desktop, this program run again inside a session of each
// (tests/support/wayland-session), beside X11's.
#include "BusMonitor.h"
#include "EditorCommands.h"
#include "FieldHost.h"
#include "QtAwait.h"
#include "WaylandSession.h"
#include "desktop/FieldAccess.h"
#include "desktop/FieldSettling.h"
#include "desktop/TextTarget.h"
#include "platform/accessibility/linux/AccessibilityBusStatus.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/accessibility/linux/DBusCall.h"
#include "platform/concurrency/EventLoopExecutor.h"
#include "platform/concurrency/SystemClock.h"
#include "platform/input/ModifierBits.h"
#include "platform/input/UnservedInput.h"
#include "platform/input/linux/X11Input.h"
#include "platform/pasteboard/UnservedPasteboard.h"
#include "platform/pasteboard/linux/X11Pasteboard.h"
#include "platform/workspace/linux/AtspiWorkspace.h"
#include "platform/workspace/linux/X11Workspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <benchmark/benchmark.h>
#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace quellmar;
using namespace std::chrono_literals;
using desktop::TextTarget;
using platform::AccessibleElement;
using platform::TextRange;
using testing::FieldHost;
using testing::FieldKind;
using testing::Toolkit;

// The process-wide parts: Qt, the main executor and the real adapters: the
// X11 ones, or in a Wayland session the accessibility bus's workspace with
// no clipboard and no synthetic keys, as an unextended session has.
struct Desktop {
  Desktop() {
    static int argc = 1;
    static char name[] = "bench_fields";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QCoreApplication>(argc, argv);
    loop = std::make_unique<platform::QtEventLoop>();
    platform::SyntheticKeys* keys = &unservedKeys;
    platform::RawInputMonitor* raw = &unservedRawInput;
    if (testing::waylandCompositor()) {
      workspace = platform::makeAtspiWorkspace(platform::EventLoopExecutor(*loop));
      pasteboard = std::make_unique<platform::UnservedPasteboard>();
    } else {
      workspace = std::move(*platform::makeX11Workspace());
      pasteboard = std::move(*platform::X11Pasteboard::create());
      input = std::move(*platform::X11Input::create());
      keys = &input->syntheticKeys();
      raw = &input->rawMonitor();
    }
    accessibility = std::move(*platform::AtspiAccessibility::create(*workspace));
    access = std::make_unique<desktop::FieldAccess>(
        desktop::FieldAccess{*accessibility, *workspace, *pasteboard, *keys, *raw, clock, getpid()});
    const auto address = testing::awaitOnQt(*loop, platform::AccessibilityBusStatus::address(1s));
    busAddress = address.value().value_or("");
    bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress), QStringLiteral("bench-raw-calls"));
  }

  template <class T>
  T await(asio::awaitable<T> body) {
    return testing::awaitOnQt(*loop, std::move(body)).value();
  }

  std::unique_ptr<QCoreApplication> app;
  std::unique_ptr<platform::QtEventLoop> loop;
  std::unique_ptr<platform::Workspace> workspace;
  std::unique_ptr<platform::AtspiAccessibility> accessibility;
  std::unique_ptr<platform::Pasteboard> pasteboard;
  // X11 only.
  std::unique_ptr<platform::X11Input> input;
  platform::UnservedSyntheticKeys unservedKeys;
  platform::UnservedRawInput unservedRawInput;
  platform::SystemClock clock;
  std::unique_ptr<desktop::FieldAccess> access;
  std::string busAddress;
  // A connection of its own for the raw calls.
  QDBusConnection bus{QString()};
};

Desktop& desktopOnce() {
  static Desktop desktop;
  return desktop;
}

// Words in lines of about 80 characters, `length` UTF-16 units in all.
std::u16string prose(std::size_t length) {
  static const std::u16string words = u"the quick brown fox jumps over a lazy dog while ";
  std::u16string text;
  while (text.size() < length) {
    text += words;
    if (text.size() % 88 < words.size()) text += u'\n';
  }
  text.resize(length);
  return text;
}

struct Field {
  std::unique_ptr<FieldHost> host;
  std::unique_ptr<testing::DesktopProcess> browser;
  AccessibleElement element;
};

// The focused field of process `pid` once it holds `text` (≤ 10 s): a page
// focuses its document before its field.
std::optional<AccessibleElement> focusedField(pid_t pid, const std::u16string& text) {
  auto& desktop = desktopOnce();
  for (int tries = 0; tries < 100; ++tries) {
    auto session = desktop.accessibility->session(platform::Accessibility::messagingTimeout);
    if (auto element = desktop.await(session->focusedElement(pid))) {
      if (desktop.await(TextTarget::stringAttribute(*session, "AXValue", *element)) == text) return element;
    }
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

// The page of a textarea holding `text`, focused, in `folder`.
std::string textareaPage(const std::filesystem::path& folder, const std::string& text) {
  const auto page = (folder / "page.html").string();
  std::ofstream(page) << "<!doctype html><textarea id=field>" << text
                      << "</textarea><script>document.getElementById('field').focus()</script>";
  return page;
}

// An editor started by `command` once its focused field holds `text`; a
// loaded machine may take long to bring a browser or Writer up.
std::optional<Field> openEditor(benchmark::State& state, const testing::EditorCommand& command,
                                const std::u16string& text) {
  auto process = testing::DesktopProcess::start(command.argv, command.environment, true, 60s);
  if (!process) {
    state.SkipWithError(process.error().c_str());
    return std::nullopt;
  }
  auto element = focusedField((*process)->windowProcess(), text);
  if (!element) {
    state.SkipWithError("no focused field holding the text");
    return std::nullopt;
  }
  return Field{nullptr, std::move(*process), *element};
}

// A folder that lasts as long as the benchmarks: a second Chromium or
// Firefox on one profile hands its page to the first and ends.
const std::filesystem::path& freshFolder() {
  static std::vector<std::unique_ptr<TemporaryFolder>> folders;
  return folders.emplace_back(std::make_unique<TemporaryFolder>())->path();
}

// Chromium showing a focused textarea holding `text`.
std::optional<Field> openChromium(benchmark::State& state, const std::string& text) {
  const auto& folder = freshFolder();
  return openEditor(state, testing::chromiumCommand(textareaPage(folder, text), folder.string()),
                    QString::fromStdString(text).toStdU16String());
}

std::optional<Field> openField(benchmark::State& state, Toolkit toolkit, const std::u16string& text) {
  desktopOnce();
  auto host = FieldHost::start({toolkit, FieldKind::view, text});
  if (!host) {
    state.SkipWithError(host.error().c_str());
    return std::nullopt;
  }
  auto element = focusedField((*host)->pid(), text);
  if (!element) {
    state.SkipWithError("no focused field");
    return std::nullopt;
  }
  return Field{std::move(*host), nullptr, *element};
}

// One raw AT-SPI call on `element`, awaited.
QDBusMessage rawCall(const AccessibleElement& element, const char* interface, const char* method,
                     const QList<QVariant>& arguments) {
  auto& desktop = desktopOnce();
  auto message = QDBusMessage::createMethodCall(QString::fromStdString(element.application),
                                                QString::fromStdString(element.path), QString::fromLatin1(interface),
                                                QString::fromLatin1(method));
  message.setArguments(arguments);
  return desktop.await(platform::dbusCall(desktop.bus, message, 5s));
}

Toolkit toolkitOf(benchmark::State& state) { return static_cast<Toolkit>(state.range(0)); }

void nameToolkit(benchmark::State& state) { state.SetLabel(testing::toolkitName(toolkitOf(state))); }

// Reference: GetText of 8,000 characters.
void BM_RawGetText8000(benchmark::State& state) {
  nameToolkit(state);
  auto field = openField(state, toolkitOf(state), prose(8000));
  if (!field) return;
  for (auto _ : state) benchmark::DoNotOptimize(rawCall(field->element, "org.a11y.atspi.Text", "GetText", {0, 8000}));
}
BENCHMARK(BM_RawGetText8000)->Arg(int(Toolkit::gtk3))->Arg(int(Toolkit::qt))->Arg(int(Toolkit::gtk4))
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: GTK 3's own GetRangeExtents over 8,000 characters, which the
// adapter never asks for.
void BM_RawRangeExtents8000(benchmark::State& state) {
  auto field = openField(state, Toolkit::gtk3, prose(8000));
  if (!field) return;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        rawCall(field->element, "org.a11y.atspi.Text", "GetRangeExtents", {0, 8000, QVariant::fromValue(0U)}));
}
BENCHMARK(BM_RawRangeExtents8000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: SetTextContents of 8,000 characters and reading it back.
void BM_RawSetTextAndReadBack(benchmark::State& state) {
  nameToolkit(state);
  auto field = openField(state, toolkitOf(state), prose(8000));
  if (!field) return;
  const std::array<QString, 2> values{QString::fromStdU16String(prose(8000)),
                                      QString::fromStdU16String(u"x" + prose(7999))};
  int next = 0;
  for (auto _ : state) {
    const auto& value = values[static_cast<std::size_t>(next++ % 2)];
    rawCall(field->element, "org.a11y.atspi.EditableText", "SetTextContents", {value});
    for (int tries = 0; tries < 1000; ++tries) {
      const auto read = rawCall(field->element, "org.a11y.atspi.Text", "GetText", {0, 8000});
      if (!read.arguments().isEmpty() && read.arguments().first().toString() == value) break;
    }
  }
}
BENCHMARK(BM_RawSetTextAndReadBack)->Arg(int(Toolkit::gtk3))->Arg(int(Toolkit::qt))->Arg(int(Toolkit::gtk4))
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Chromium stands beside the toolkits as a range of its own.
constexpr int chromium = 3;

// Reference: Ctrl+V until the field's value changed.
void BM_RawCtrlVToChangedValue(benchmark::State& state) {
  const bool browser = state.range(0) == chromium;
  if (browser) state.SetLabel("Chromium");
  else nameToolkit(state);
  auto& desktop = desktopOnce();
  auto field = browser ? openChromium(state, "pasted: ") : openField(state, toolkitOf(state), u"pasted: ");
  if (!field) return;
  desktop.await(desktop.pasteboard->writeString(u"x"));
  auto value = [&] {
    return rawCall(field->element, "org.a11y.atspi.Text", "GetText", {0, -1}).arguments().value(0).toString();
  };
  auto pasteOnce = [&] {
    const auto before = value();
    (void)desktop.input->syntheticKeys().press({U'v', platform::CarbonModifier::control});
    for (int tries = 0; tries < 10000 && value() == before; ++tries) {
    }
  };
  // The first paste into a fresh page also wakes its clipboard code.
  pasteOnce();
  for (auto _ : state) pasteOnce();
}
BENCHMARK(BM_RawCtrlVToChangedValue)->Arg(int(Toolkit::gtk3))->Arg(int(Toolkit::qt))->Arg(chromium)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Target ≤ 30 ms: the resolve of a focused GtkTextView, caret placed and
// the overlay's rectangles traced (8,000 characters; 2,000 in 23 lines).
void BM_ResolveFocusedTextView(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  auto text = prose(length);
  if (length == 2000) {
    text = prose(1977);
    for (std::size_t at = 86; at < text.size(); at += 87) text[at] = u'\n';
    text.resize(2000, u'a');
  }
  auto field = openField(state, Toolkit::gtk3, text);
  if (!field) return;
  field->host->select(40, 40);
  auto& desktop = desktopOnce();
  for (auto _ : state) {
    auto target = desktop.await(TextTarget::resolve(*desktop.access, {}, {}));
    if (!target) state.SkipWithError(target.error().description().c_str());
  }
}
BENCHMARK(BM_ResolveFocusedTextView)->Arg(8000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Target ≤ 5 ms: one in-place edit, confirmed by reading the field back.
void BM_InPlaceEditConfirmed(benchmark::State& state) {
  const std::u16string wrong = u"Hello wrold, written in place";
  const std::u16string right = u"Hello world, written in place";
  auto field = openField(state, Toolkit::gtk3, wrong);
  if (!field) return;
  auto& desktop = desktopOnce();
  bool fixed = false;
  for (auto _ : state) {
    auto session = desktop.accessibility->session(platform::Accessibility::messagingTimeout);
    const auto& from = fixed ? right : wrong;
    const auto* to = fixed ? u"wrold" : u"world";
    auto applied = desktop.await(TextTarget::writeInPlace(*desktop.access, *session, {{{6, 5}, to}},
                                                          field->element, from, [] { return false; }));
    if (!applied || !*applied) state.SkipWithError("the edit did not take");
    fixed = !fixed;
  }
}
BENCHMARK(BM_InPlaceEditConfirmed)->Unit(benchmark::kMillisecond)->UseRealTime();

// Target ≤ 20 ms: a whole value of 8,000 characters, confirmed.
void BM_WholeValueConfirmed(benchmark::State& state) {
  nameToolkit(state);
  auto field = openField(state, toolkitOf(state), prose(8000));
  if (!field) return;
  auto& desktop = desktopOnce();
  const std::array<std::u16string, 2> values{prose(8000), u"x" + prose(7999)};
  int next = 1;
  for (auto _ : state) {
    auto session = desktop.accessibility->session(platform::Accessibility::messagingTimeout);
    const auto& value = values[static_cast<std::size_t>(next % 2)];
    const auto& old = values[static_cast<std::size_t>((next + 1) % 2)];
    ++next;
    desktop.await(session->setAttribute(field->element, "AXValue", value));
    if (!desktop.await(desktop::waitForValueChange(*session, desktop.clock, old, field->element)))
      state.SkipWithError("the value did not change");
  }
}
BENCHMARK(BM_WholeValueConfirmed)->Arg(int(Toolkit::gtk3))->Arg(int(Toolkit::gtk4))->Arg(int(Toolkit::qt))
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Target ≤ 150 ms: the paste fallback with a text clipboard captured and
// put back: snapshot, our text, the 60 ms settle, Ctrl+V, the value's
// change and the restore (GTK 3, Chromium).
void BM_PasteWithClipboardRestored(benchmark::State& state) {
  const bool browser = state.range(0) == chromium;
  state.SetLabel(browser ? "Chromium" : "GTK3");
  auto field = browser ? openChromium(state, "pasted: ") : openField(state, Toolkit::gtk3, u"pasted: ");
  if (!field) return;
  auto& desktop = desktopOnce();
  desktop.await(desktop.pasteboard->write({{{"UTF8_STRING", "the user's copy"}, {"text/plain", "the user's copy"}}}));
  for (auto _ : state) {
    auto session = desktop.accessibility->session(platform::Accessibility::messagingTimeout);
    const auto before =
        desktop.await(TextTarget::stringAttribute(*session, "AXValue", field->element)).value_or(std::u16string());
    desktop::TypingWatch typing(desktop.access->input);
    const auto pasted =
        desktop.await(TextTarget::paste(*desktop.access, *session, false, u"x", before, field->element, typing));
    if (!pasted || !*pasted) state.SkipWithError("the paste did not change the field");
  }
}
BENCHMARK(BM_PasteWithClipboardRestored)->Arg(int(Toolkit::gtk3))->Arg(chromium)->Unit(benchmark::kMillisecond)->UseRealTime();

// A field of 8,000 characters in 7,997 lines: a typo on the first, every
// other line holding nothing but its line break.
std::u16string manyLines() { return u"teh\n" + std::u16string(7996, u'\n'); }

// The accessibility calls made on the bus, counted by a monitor.
class CallCounter {
 public:
  explicit CallCounter(benchmark::State& state) {
    auto monitor = testing::BusMonitor::start({"org.a11y.atspi.Text", "org.a11y.atspi.EditableText",
                                               "org.a11y.atspi.Component", "org.a11y.atspi.Accessible",
                                               "org.a11y.atspi.Collection", "org.freedesktop.DBus.Properties"});
    if (monitor) monitor_ = std::move(*monitor);
    else state.SkipWithError(monitor.error().c_str());
  }
  bool ok() const { return monitor_ != nullptr; }
  // The calls seen so far, once the monitor has caught up (it writes a
  // moment after the bus delivered them).
  long count() const {
    long seen = -1;
    for (int tries = 0; tries < 50; ++tries) {
      const auto calls = monitor_->calls();
      const long now = static_cast<long>(std::count(calls.begin(), calls.end(), '\n'));
      if (now == seen) return now;
      seen = now;
      std::this_thread::sleep_for(20ms);
    }
    return seen;
  }

 private:
  std::unique_ptr<testing::BusMonitor> monitor_;
};

// Reference for the overlay's rectangles: the scanning overlay's tracing of
// the whole text of an 8,000-line GtkTextView, on a session of its own as
// a run's read makes; calls counted on the bus.
void BM_ManyLinesRects(benchmark::State& state) {
  const auto text = manyLines();
  auto field = openField(state, Toolkit::gtk3, text);
  if (!field) return;
  CallCounter counter(state);
  if (!counter.ok()) return;
  auto& desktop = desktopOnce();
  long calls = 0;
  std::size_t rects = 0;
  for (auto _ : state) {
    const auto before = counter.count();
    const auto started = std::chrono::steady_clock::now();
    auto session = desktop.accessibility->session(platform::Accessibility::messagingTimeout);
    rects = desktop.await(
        TextTarget::traceRects(*session, field->element, {0, static_cast<std::int64_t>(text.size())}, text)).size();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    calls += counter.count() - before;
  }
  state.counters["calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
  state.counters["rects"] = static_cast<double>(rects);
}
BENCHMARK(BM_ManyLinesRects)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

// Reference for the read: the resolve of an 8,000-line GtkTextView, the
// caret on its first line, as a run's read makes it: the focused field
// found, its text, caret and overlay rectangles read; calls counted on the
// bus.
void BM_ManyLinesRead(benchmark::State& state) {
  const auto text = manyLines();
  auto field = openField(state, Toolkit::gtk3, text);
  if (!field) return;
  field->host->select(1, 1);
  CallCounter counter(state);
  if (!counter.ok()) return;
  auto& desktop = desktopOnce();
  long calls = 0;
  for (auto _ : state) {
    const auto before = counter.count();
    const auto started = std::chrono::steady_clock::now();
    const auto target = desktop.await(TextTarget::resolve(*desktop.access, {}, {}));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (!target || target->text != text) {
      state.SkipWithError(target ? "another field was read" : target.error().description().c_str());
      break;
    }
    calls += counter.count() - before;
  }
  state.counters["calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ManyLinesRead)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

// Reference for the write: one replacement in an 8,000-line GtkTextView,
// then the settled pulse's rectangles over what it changed, each on a
// session of its own as a run makes them; calls counted on the bus.
void BM_ManyLinesWrite(benchmark::State& state) {
  const auto text = manyLines();
  auto field = openField(state, Toolkit::gtk3, text);
  if (!field) return;
  CallCounter counter(state);
  if (!counter.ok()) return;
  auto& desktop = desktopOnce();
  const std::array<std::u16string, 2> words{u"teh", u"the"};
  long calls = 0;
  int next = 1;
  for (auto _ : state) {
    const auto before = counter.count();
    const auto& from = words[static_cast<std::size_t>((next + 1) % 2)];
    const auto& to = words[static_cast<std::size_t>(next % 2)];
    ++next;
    const auto old = from + text.substr(3);
    const std::vector<desktop::FieldEdit> edits{{{0, 3}, to}};
    const TextRange whole{0, static_cast<std::int64_t>(old.size())};
    const auto started = std::chrono::steady_clock::now();
    TextTarget::WriteRequest request{edits, field->element, old, false, whole, to + text.substr(3), false};
    const auto written = desktop.await(TextTarget::write(*desktop.access, std::move(request)));
    auto session = desktop.accessibility->session(platform::Accessibility::messagingTimeout);
    benchmark::DoNotOptimize(desktop.await(TextTarget::settledRects(*session, field->element, edits)));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (!written) {
      state.SkipWithError(written.error().description().c_str());
      break;
    }
    calls += counter.count() - before;
  }
  state.counters["calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ManyLinesWrite)->Iterations(4)->Unit(benchmark::kMillisecond)->UseManualTime();

// The applications a correction is measured in, each showing one field
// that holds `appText` (one typo) and has the focus.
enum class App { gtk3, gtk4Editor, qt5Editor, chromium, firefox, writer };
constexpr std::array<const char*, 6> appNames{"GTK3", "GNOME Text Editor (GTK4)", "FeatherPad (Qt5)", "Chromium",
                                              "Firefox", "LibreOffice Writer"};
const std::u16string appText = u"Meet me at the library, the wrold is waiting for us";

std::optional<Field> openApp(benchmark::State& state, App app) {
  if (app == App::gtk3) return openField(state, Toolkit::gtk3, appText);
  const auto utf8 = QString::fromStdU16String(appText).toStdString();
  if (app == App::chromium) return openChromium(state, utf8);
  const auto& folder = freshFolder();
  const auto file = (folder / "text.txt").string();
  std::ofstream(file) << utf8;
  testing::EditorCommand command;
  switch (app) {
    case App::gtk4Editor:
      command = {{"gnome-text-editor", "--standalone", "--ignore-session", file}, {{"GSK_RENDERER", "cairo"}}};
      break;
    case App::qt5Editor: command = {{"featherpad", "--standalone", file}, {}}; break;
    case App::firefox: command = testing::firefoxCommand(textareaPage(folder, utf8), folder.string()); break;
    case App::writer: command = testing::writerCommand(folder.string(), file); break;
    default: break;
  }
  return openEditor(state, command, appText);
}

// Puts the typo back through the keyboard, as the user would type it; a
// loaded browser may drop keys typed without a pause, so it is typed again.
void retype(const Field& field) {
  auto& desktop = desktopOnce();
  const auto text = QString::fromStdU16String(appText).toStdString();
  const auto command = "xdotool type --delay 5 '" + text + "'";
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (testing::waylandCompositor()) {
      testing::sendKeys("key ctrl+a");
      testing::sendKeys("type " + text);
    } else {
      (void)desktop.input->syntheticKeys().press({U'a', platform::CarbonModifier::control});
      [[maybe_unused]] const int typed = std::system(command.c_str());
    }
    for (int tries = 0; tries < 150; ++tries) {
      auto session = desktop.accessibility->session(platform::Accessibility::messagingTimeout);
      if (desktop.await(TextTarget::stringAttribute(*session, "AXValue", field.element)) == appText) return;
      std::this_thread::sleep_for(20ms);
    }
  }
}

// What each application's run came to, printed as one table once every
// benchmark is done.
class AppTable {
 public:
  static AppTable& shared() {
    static AppTable table;
    return table;
  }
  void record(const std::string& application, std::string outcome) {
    const auto row = std::ranges::find(rows_, application, &std::pair<std::string, std::string>::first);
    if (row != rows_.end()) row->second = std::move(outcome);
    else rows_.emplace_back(application, std::move(outcome));
  }
  ~AppTable() {
    if (rows_.empty()) return;
    std::printf("\nTrigger to written, median of %d, 0.35 s minimum overlay included (target <= 0.6 s; "
                "on Wayland within 50 ms of X11's GTK3)\n", runs);
    std::printf("%-28s %s\n", "application", "median");
    for (const auto& [application, outcome] : rows_) std::printf("%-28s %s\n", application.c_str(), outcome.c_str());
  }

  static constexpr int runs = 7;

 private:
  std::vector<std::pair<std::string, std::string>> rows_;
};

// The medians the X11 run measured, by application, for the Wayland rows.
std::map<App, double>& x11Medians() {
  static std::map<App, double> medians;
  return medians;
}

// Target ≤ 0.6 s median per application: the run from its trigger to the
// field written, as the engine goes: the field read, the minimum overlay
// time of 0.35 s from then (an instant corrector), the write with every
// fallback it takes, checked to have left exactly the corrected text. Each
// application is opened once.
void BM_TriggerToWritten(benchmark::State& state) {
  const auto app = static_cast<App>(state.range(0));
  const std::string name = appNames[static_cast<std::size_t>(app)];
  state.SetLabel(name);
  auto& table = AppTable::shared();
  if (testing::waylandCompositor() && app != App::gtk3) {
    state.SkipWithError("measured on X11 only");
    return;
  }
  table.record(name, "not measured: the application did not come up");
  auto field = openApp(state, app);
  if (!field) return;
  auto& desktop = desktopOnce();
  const auto fail = [&](const std::string& why) {
    state.SkipWithError(why.c_str());
    table.record(name, "not measured: " + why);
  };
  std::vector<double> seconds;
  std::string method;
  for (auto _ : state) {
    state.PauseTiming();
    retype(*field);
    state.ResumeTiming();
    const auto started = std::chrono::steady_clock::now();
    auto target = desktop.await(TextTarget::resolve(*desktop.access, {}, {}));
    if (!target) {
      fail(target.error().description());
      break;
    }
    const auto runStart = std::chrono::steady_clock::now();
    const auto typo = target->text.find(u"wrold");
    if (typo == std::u16string::npos) {
      fail("the field does not hold the typo");
      break;
    }
    std::vector<desktop::FieldEdit> edits{{{static_cast<std::int64_t>(typo), 5}, u"world"}};
    const TextRange range{0, static_cast<std::int64_t>(target->text.size())};
    auto replacement = *TextTarget::applyEdit(u"world", target->text, edits[0].range);
    std::this_thread::sleep_until(runStart + 350ms);
    TextTarget::WriteRequest request{edits, target->element, target->rawValue, target->text != target->rawValue,
                                     range, replacement, false};
    const auto written = desktop.await(TextTarget::write(*desktop.access, std::move(request)));
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.SetIterationTime(elapsed);
    if (!written) {
      fail(written.error().description());
      break;
    }
    auto session = desktop.accessibility->session(platform::Accessibility::messagingTimeout);
    if (desktop.await(TextTarget::currentText(*session, target->element, request.rebuilt)) != replacement) {
      fail("the field does not hold exactly the corrected text");
      break;
    }
    method = rawValue(*written);
    seconds.push_back(elapsed);
  }
  if (seconds.size() != static_cast<std::size_t>(AppTable::runs)) return;
  std::ranges::sort(seconds);
  const auto median = seconds[seconds.size() / 2];
  state.counters["median_s"] = median;
  if (!testing::waylandCompositor()) x11Medians()[app] = median;
  table.record(name, fmt::format("{:.3f} s  via {}  ({})", median, method, median <= 0.6 ? "met" : "OVER"));
}
BENCHMARK(BM_TriggerToWritten)->DenseRange(0, 5)->Iterations(AppTable::runs)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

constexpr std::array<testing::Compositor, 3> compositors{testing::Compositor::sway, testing::Compositor::kwin,
                                                         testing::Compositor::gnome};

// The GTK 3 row of BM_TriggerToWritten on a Wayland desktop: this program
// again, inside a session of that desktop's compositor, its median read
// from the run's JSON. Target: within 50 ms of X11's, measured just before.
void BM_TriggerToWrittenOnWayland(benchmark::State& state) {
  const auto compositor = compositors[static_cast<std::size_t>(state.range(0))];
  const std::string name = std::string("GTK3 on ") + testing::compositorName(compositor);
  state.SetLabel(name);
  if (testing::waylandCompositor()) {
    state.SkipWithError("runs from the X11 session");
    return;
  }
  auto& table = AppTable::shared();
  const auto fail = [&](const std::string& why) {
    state.SkipWithError(why.c_str());
    table.record(name, "not measured: " + why);
  };
  TemporaryFolder folder;
  const auto results = (folder.path() / "results.json").string();
  // The session's logs beside the outer session's, where it has them.
  const char* outer = std::getenv("DESKTOP_SESSION_LOG_DIR");
  const auto logs = (outer ? std::filesystem::path(outer) / ("wayland-" + std::string(testing::compositorName(compositor)))
                           : folder.path() / "logs")
                        .string();
  for (auto _ : state) {
    const auto command = fmt::format(
        "'{}' --compositor {} --keyboard '{}' --log-dir '{}' --timeout 240 -- /proc/{}/exe "
        "'--benchmark_filter=^BM_TriggerToWritten/0/' --benchmark_out='{}' --benchmark_out_format=json >/dev/null 2>&1",
        QUELLMAR_WAYLAND_SESSION, testing::compositorName(compositor), QUELLMAR_TEST_KEYBOARD, logs, getpid(), results);
    [[maybe_unused]] const int status = std::system(command.c_str());
  }
  std::ifstream file(results);
  const auto run = nlohmann::json::parse(file, nullptr, false);
  if (run.is_discarded() || !run.contains("benchmarks") || run["benchmarks"].empty())
    return fail("the session's run left no results (logs: " + logs + ")");
  const auto& measured = run["benchmarks"][0];
  if (measured.value("error_occurred", false)) return fail(measured.value("error_message", std::string("failed")));
  const double median = measured.value("median_s", 0.0);
  state.counters["median_s"] = median;
  const auto x11 = x11Medians().find(App::gtk3);
  const std::string beside = x11 == x11Medians().end()
                                 ? "X11 not measured in this run"
                                 : fmt::format("{:+.0f} ms beside X11, {}", (median - x11->second) * 1000,
                                               median - x11->second <= 0.050 ? "met" : "OVER");
  table.record(name, fmt::format("{:.3f} s  ({})", median, beside));
}
BENCHMARK(BM_TriggerToWrittenOnWayland)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first read in a Chromium started without flags: it shows its windows
// with nothing inside them, so the resolve wakes it and waits for its field.
// Each iteration starts a Chromium of its own and times only the resolve.
void BM_FirstResolveInAChromiumStartedWithoutFlags(benchmark::State& state) {
  auto& desktop = desktopOnce();
  std::vector<double> seconds;
  for (auto _ : state) {
    TemporaryFolder folder;
    const auto page = textareaPage(folder.path(), QString::fromStdU16String(appText).toStdString());
    const auto command = testing::chromiumCommand(page, folder.path().string(), false);
    auto browser = testing::DesktopProcess::start(command.argv, command.environment, true);
    if (!browser) {
      state.SkipWithError(browser.error().c_str());
      break;
    }
    bool bare = false;
    for (int tries = 0; tries < 100 && !bare; ++tries) {
      auto session = desktop.accessibility->session(platform::Accessibility::messagingTimeout);
      const auto front = desktop.workspace->frontmostApplication();
      bare = front && front->processID == (*browser)->pid() &&
             desktop.await(session->shown(front->processID)) == platform::AccessibilitySession::Shown::windowsOnly;
      if (!bare) std::this_thread::sleep_for(100ms);
    }
    if (!bare) {
      state.SkipWithError("no bare Chromium window in front");
      break;
    }
    const auto started = std::chrono::steady_clock::now();
    auto target = desktop.await(TextTarget::resolve(*desktop.access, {}, {}));
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    state.SetIterationTime(elapsed);
    if (!target || target->text != appText) {
      state.SkipWithError(target ? "another field was read" : target.error().description().c_str());
      break;
    }
    seconds.push_back(elapsed);
  }
  if (seconds.empty()) return;
  std::ranges::sort(seconds);
  state.counters["median_s"] = seconds[seconds.size() / 2];
}
BENCHMARK(BM_FirstResolveInAChromiumStartedWithoutFlags)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
