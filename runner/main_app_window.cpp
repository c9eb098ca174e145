/*
 * Restores the main window's frame from the preference store and writes it back as the user
 * changes it. The constructor parses the kept text and lets firstWindowFrame() replace the result;
 * later moves and resizes restart one timer, whose timeout saves. The store is held by reference
 * and may be written from the destructor, so it must outlive the window.
 */
#include "runner/main_app_window.h"

#include "ui/app/preference_store.h"
#include "ui/app/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <cstdlib>

namespace quorindal {

namespace {

std::optional<QRect> availableArea(const QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  return screen->availableGeometry();
}

}  // namespace

MainAppWindow::MainAppWindow(PreferenceStore& store, QWidget* parent) : QMainWindow(parent), store_(store) {
  setWindowTitle(QStringLiteral("Quorindal"));
  setObjectName(QStringLiteral("main-window"));
  const std::optional<QRect> available = availableArea(this);
  // Lowered on a smaller screen: Qt would otherwise keep the window larger than the screen.
  setMinimumSize(minimumWindowSize(available));
  // Stays empty when nothing is kept or the text does not parse; firstWindowFrame() gets it either
  // way, and the kept frame is used as it stands only when that gives no other.
  QRect current;
  if (const std::optional<QVariant> saved = store_.value(kFrameKey)) current = parseFrame(saved->toString());
  if (const std::optional<QRect> first = firstWindowFrame(available, current)) {
    setGeometry(*first);
  } else {
    setGeometry(current);
  }
  // Each move or resize restarts the 300 ms, so a drag with an event every 16 ms is written once,
  // 300 ms after its last event.
  saveSoon_.setSingleShot(true);
  saveSoon_.setInterval(300);
  connect(&saveSoon_, &QTimer::timeout, this, &MainAppWindow::saveFrame);
}

MainAppWindow::~MainAppWindow() {
  // A change made less than 300 ms ago would otherwise be lost with the timer.
  if (saveSoon_.isActive()) saveFrame();
}

void MainAppWindow::saveFrame() {
  saveSoon_.stop();
  // While the window is maximised or full screen, this keeps the frame it returns to, not the one
  // filling the screen.
  const QRect frame = normalGeometry().isValid() ? normalGeometry() : geometry();
  store_.setValue(kFrameKey,
                  QStringLiteral("%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
}

QRect MainAppWindow::parseFrame(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 4) return {};
  int values[4] = {};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) return {};
  }
  // A frame far beyond any screen is no frame.
  constexpr int kLimit = 100000;
  // Negative positions are valid: "-1920,0,1280,800" lies on a screen left of the main one and
  // passes, while a width of 0 is refused.
  if (values[2] <= 0 || values[3] <= 0 || values[2] > kLimit || values[3] > kLimit || std::abs(values[0]) > kLimit ||
      std::abs(values[1]) > kLimit) {
    return {};
  }
  return {values[0], values[1], values[2], values[3]};
}

void MainAppWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // Geometry set while the window is hidden, as in the constructor, is not the user's choice and
  // starts no save.
  if (isVisible()) saveSoon_.start();
}

void MainAppWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (isVisible()) saveSoon_.start();
}

}  // namespace quorindal
