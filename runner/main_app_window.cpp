#include "runner/main_app_window.h"

#include "ui/app/preference_store.h"
#include "ui/app/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>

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
  bool restored = false;
  if (const std::optional<QVariant> saved = store_.value(kFrameKey)) {
    restored = restoreGeometry(QByteArray::fromBase64(saved->toString().toLatin1()));
  }
  const QRect current = restored ? geometry() : QRect();
  if (const std::optional<QRect> first = firstWindowFrame(available, current)) setGeometry(*first);
  saveSoon_.setSingleShot(true);
  saveSoon_.setInterval(300);
  connect(&saveSoon_, &QTimer::timeout, this, &MainAppWindow::saveFrame);
}

MainAppWindow::~MainAppWindow() {
  if (saveSoon_.isActive()) saveFrame();
}

void MainAppWindow::saveFrame() {
  saveSoon_.stop();
  store_.setValue(kFrameKey, QString::fromLatin1(saveGeometry().toBase64()));
}

void MainAppWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (isVisible()) saveSoon_.start();
}

void MainAppWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (isVisible()) saveSoon_.start();
}

}  // namespace quorindal
