// A Qt Widgets text field in a window of its own, for the desktop tests.
#include "FieldHostControl.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTextBlock>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <csignal>
#include <unistd.h>

namespace {

using namespace quellmar::testing;

// Qt's offsets are UTF-16 units, as the control lines'.
struct Field {
  // Just one of the two pointers is set, by makeField, and the methods choose by `line`. They are
  // const because they change the widget, not the pointers.
  QLineEdit* line = nullptr;
  QPlainTextEdit* view = nullptr;

  QWidget* widget() const { return line ? static_cast<QWidget*>(line) : view; }
  QString text() const { return line ? line->text() : view->toPlainText(); }
  void setText(const QString& text) const {
    if (line) line->setText(text);
    else view->setPlainText(text);
  }
  std::pair<int, int> selection() const {
    if (line) {
      // Without a selection selectionStart gives -1, so the caret is reported for both ends.
      if (!line->hasSelectedText()) return {line->cursorPosition(), line->cursorPosition()};
      return {line->selectionStart(), line->selectionEnd()};
    }
    const auto cursor = view->textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd()};
  }
  void select(int start, int end) const {
    if (line) {
      // QLineEdit wants a length, not an end: offsets 3 and 7 become start 3, length 4.
      line->setSelection(start, end - start);
      return;
    }
    auto cursor = view->textCursor();
    cursor.setPosition(start);
    // The first call puts the anchor at the start; KeepAnchor leaves it there while the caret
    // moves to the end.
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // textCursor returns a copy, so nothing changes in the view until the cursor is set back.
    view->setTextCursor(cursor);
  }
};

// A text view's accessible text that can be read, selected and told of
// changes, but offers no EditableText: only a paste can correct it.
class PasteOnlyText final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit PasteOnlyText(QPlainTextEdit* view) : QAccessibleWidget(view, QAccessible::EditableText), view_(view) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // Qt asks here for each interface by type. Only the text interface is added; a request for the
    // editable one goes to the base class, which has none to give.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    auto state = QAccessibleWidget::state();
    // The state still says editable, as does the role, although no editing interface is offered.
    state.editable = true;
    state.multiLine = true;
    state.focusable = true;
    return state;
  }
  QString text(QAccessible::Text kind) const override {
    // The whole text is the object's value; its name, description and the like come from the base
    // class.
    return kind == QAccessible::Value ? view_->toPlainText() : QAccessibleWidget::text(kind);
  }

  void selection(int index, int* start, int* end) const override {
    // An index other than 0, or no selection, gives the empty range 0 to 0.
    const auto cursor = view_->textCursor();
    *start = index == 0 && cursor.hasSelection() ? cursor.selectionStart() : 0;
    *end = index == 0 && cursor.hasSelection() ? cursor.selectionEnd() : 0;
  }
  int selectionCount() const override { return view_->textCursor().hasSelection() ? 1 : 0; }
  // The view has a single selection, so adding one replaces the current one.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  // Setting the caret where it already stands moves the anchor there too, which drops the
  // selection.
  void removeSelection(int) override { setCursorPosition(cursorPosition()); }
  void setSelection(int, int start, int end) override {
    auto cursor = view_->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    view_->setTextCursor(cursor);
  }
  int cursorPosition() const override { return view_->textCursor().position(); }
  void setCursorPosition(int position) override {
    auto cursor = view_->textCursor();
    cursor.setPosition(position);
    view_->setTextCursor(cursor);
  }
  // Takes a range and not a length: 2 to 5 of "abcdef" is "cde". Offsets are UTF-16 units, as in
  // QString.
  QString text(int start, int end) const override { return view_->toPlainText().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(view_->toPlainText().size()); }
  QRect characterRect(int offset) const override {
    auto cursor = view_->textCursor();
    // Moves only the copy, so asking for a rectangle leaves the user's caret alone.
    cursor.setPosition(offset);
    const QRect caret = view_->cursorRect(cursor);
    // cursorRect answers in viewport coordinates, while accessibility clients expect screen ones;
    // offsetAtPoint maps the other way.
    return {view_->viewport()->mapToGlobal(caret.topLeft()), caret.size()};
  }
  int offsetAtPoint(const QPoint& point) const override {
    return view_->cursorForPosition(view_->viewport()->mapFromGlobal(point)).position();
  }
  void scrollToSubstring(int, int) override {}
  // Reports no attributes, over an empty run at the offset.
  QString attributes(int offset, int* start, int* end) const override {
    *start = offset;
    *end = offset;
    return {};
  }

 private:
  QPlainTextEdit* view_;
};

QAccessibleInterface* pasteOnlyAccessible(const QString&, QObject* object) {
  auto* view = qobject_cast<QPlainTextEdit*>(object);
  // Qt offers the factory other objects too; null leaves those to the other factories. The object
  // name picks out the one view made for this kind.
  return view && view->objectName() == QStringLiteral("pasteOnly") ? new PasteOnlyText(view) : nullptr;
}

Field makeField(const FieldHostOptions& options) {
  Field field;
  switch (options.kind) {
    case FieldKind::entry: field.line = new QLineEdit; break;
    case FieldKind::password:
      field.line = new QLineEdit;
      field.line->setEchoMode(QLineEdit::Password);
      break;
    case FieldKind::view: field.view = new QPlainTextEdit; break;
    case FieldKind::readOnly:
      field.view = new QPlainTextEdit;
      field.view->setReadOnly(true);
      break;
    case FieldKind::pasteOnly:
      // The factory and the name are both in place before the view is shown, so that a client's
      // first question already gets PasteOnlyText.
      QAccessible::installFactory(pasteOnlyAccessible);
      field.view = new QPlainTextEdit;
      field.view->setObjectName(QStringLiteral("pasteOnly"));
      break;
  }
  return field;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the option parser because it removes Qt's own options from argc and argv, and
  // before any widget because widgets need it.
  QApplication application(argc, argv);
  const auto options = parseFieldHostOptions(argc, argv);
  const Field field = makeField(options);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // The window becomes the parent of the field and deletes it; Field holds plain pointers.
  layout->addWidget(field.widget());
  window.setWindowTitle(QStringLiteral("field host"));
  window.resize(640, 360);
  if (!options.textFile.empty()) field.setText(QString::fromStdString(readFile(options.textFile)));

  const int fifo = openControlFifo(options.controlFifo);
  ControlReader control(fifo);
  QSocketNotifier notifier(fifo, QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
    const bool open = control.drain([&](const std::string& line) {
      const auto command = parseControlLine(line);
      // A line that does not parse is ignored, and the drain goes on with the next.
      if (!command) return;
      switch (command->kind) {
        case ControlCommand::Kind::text: field.setText(QString::fromStdString(readFile(command->path))); break;
        case ControlCommand::Kind::select:
          // No conversion as in the GTK host: the control lines and Qt both count UTF-16 units.
          field.select(static_cast<int>(command->first), static_cast<int>(command->second));
          break;
        // Runs on the GUI thread, so the whole interface stands still for that time.
        case ControlCommand::Kind::freeze: QThread::msleep(static_cast<unsigned long>(command->first)); break;
        case ControlCommand::Kind::dump: {
          const auto [start, end] = field.selection();
          writeFileAtomically(command->path, dumpOf(field.text().toStdString(), start, end));
          break;
        }
        case ControlCommand::Kind::quit: QApplication::quit(); break;
      }
    });
    if (!open) QApplication::quit();
  });
  // A signal handler may call very little; _exit is allowed there and ends the process at once,
  // without running destructors.
  std::signal(SIGTERM, [](int) { _exit(0); });

  window.show();
  window.activateWindow();
  field.widget()->setFocus();
  // The focus is set again once the event loop has run for 100 ms, and only then is the ready file
  // written. The captured locals outlive the timer because main stays in exec.
  QTimer::singleShot(100, [&] {
    field.widget()->setFocus();
    writeFileAtomically(options.readyFile, std::to_string(getpid()));
  });
  return QApplication::exec();
}
