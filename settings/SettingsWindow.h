#pragma once

#include <QMargins>
#include <QWidget>

#include <map>

#include "app/SettingsTab.h"
#include "settings/SettingsSources.h"

class QAction;
class QActionGroup;
class QScrollArea;
class QStackedWidget;
class QToolBar;

namespace quellmar::settings {

// The settings window: a toolbar of the six tabs over the page of the
// selected one. A page is built the first time its tab is selected and
// kept for the rest of the run, setup banner on top. The window is as tall
// as the page for the page width, top edge fixed, up to four fifths of the
// screen's work area; a taller page scrolls.
class SettingsWindow : public QWidget {
  Q_OBJECT

 public:
  // Builds the page of `selected` and centres the window on the screen.
  SettingsWindow(SettingsSources& sources, SettingsTab selected);
  ~SettingsWindow() override;

  SettingsTab selected() const { return selected_; }
  // Shows `tab`'s page, building it first when it has none, and fits the
  // window to it, also when it was shown already.
  void select(SettingsTab tab);

  // The page of `tab` once built (below the banner); null before.
  QWidget* page(SettingsTab tab) const;
  // The scrolling area around a built page.
  QScrollArea* pageArea(SettingsTab tab) const;
  QToolBar* toolBar() const { return toolBar_; }
  QAction* tabAction(SettingsTab tab) const;
  std::size_t builtPageCount() const { return pages_.size(); }

  // The height the page of `tab` takes at the page width, banner included.
  qreal contentHeight(SettingsTab tab) const;
  // The share of the work area's height the window takes at most, frame
  // included: it never fills the screen.
  static constexpr qreal tallestShare = 0.8;
  // The window's tallest height without its frame, on its screen now.
  int tallestHeight() const;
  // Makes the page part of the window `height` high, capped by
  // tallestHeight(), top edge fixed unless the bottom would leave the work area; a
  // change of half a pixel or less leaves the window as it is.
  void fitWindow(qreal height);

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Page {
    QScrollArea* area;
    QWidget* root;
    QWidget* content;
  };

  const Page& makePage(SettingsTab tab);
  void selectNeighbour(int step);
  void contentHeightChanged(SettingsTab tab);
  // The window manager's frame as it is now; none before the window is
  // framed. QWidget::frameGeometry keeps the margins Qt measured first,
  // which may be those of a frame not sized yet.
  QMargins frameMargins() const;
  int frameHeight() const;
  // Moves the window up when its bottom edge would leave the work area.
  void keepOnScreen();

  SettingsSources& sources_;
  SettingsTab selected_;
  QToolBar* toolBar_;
  QActionGroup* tabs_;
  QStackedWidget* stack_;
  std::map<SettingsTab, Page> pages_;
  bool fitQueued_ = false;
  bool keepOnScreenWhenFramed_ = false;
};

}  // namespace quellmar::settings
