/*
 * Quits decided here end in terminateNow(), which runs the terminate callback at most once. One
 * that may wait sets pending_ and asks through the channel; the answer returns to
 * replyToApplicationShouldTerminate() and counts only while pending_ is set. One that may not wait
 * takes the same route under a time limit.
 */
#include "runner/app_delegate.h"

#include "runner/desktop_channel.h"

#include <QTimer>

namespace quorindal {

TerminateReply shouldTerminate(const DesktopChannel* channel) {
  if (!channel || !channel->isReady() || channel->quitConfirmed()) return TerminateReply::now;
  return TerminateReply::later;
}

AppDelegate::AppDelegate(QWidget* window, std::function<void()> terminate, QObject* parent)
    : QObject(parent), window_(window), terminate_(std::move(terminate)) {}

void AppDelegate::terminateNow() {
  if (terminated_) return;
  terminated_ = true;
  pending_ = false;
  if (terminate_) terminate_();
}

void AppDelegate::applicationShouldTerminate() {
  if (shouldTerminate(channel_) == TerminateReply::now) {
    terminateNow();
    return;
  }
  // One question at a time: a second system quit waits for the same answer.
  if (pending_) return;
  // Set before the question goes out: the channel and the reply below both drop an answer while
  // nothing is pending.
  pending_ = true;
  channel_->sendQuitRequested();
}

void AppDelegate::replyToApplicationShouldTerminate(bool quit) {
  if (!pending_) return;
  pending_ = false;
  if (quit) terminateNow();
}

void AppDelegate::terminateWithoutAsking() {
  if (terminated_) return;
  if (shouldTerminate(channel_) == TerminateReply::now || !confirmWithoutAsking_) {
    terminateNow();
    return;
  }
  // The library answers "replyQuit" true once offline; whatever it does, the program ends.
  pending_ = true;
  // Started before the confirmation, so a missing answer or a no still ends the program after 2300
  // ms; after an earlier yes, terminated_ makes this call do nothing.
  QTimer::singleShot(kForcedQuitLimit, this, [this] { terminateNow(); });
  confirmWithoutAsking_();
}

bool AppDelegate::applicationShouldHandleReopen() {
  if (!window_) return false;
  const bool shown = window_->isVisible() && !window_->isMinimized();
  if (shown) {
    window_->raise();
    return false;
  }
  mainWindowFront();
  if (channel_) channel_->sendReopen();
  return true;
}

void AppDelegate::mainWindowFront() {
  if (!window_) return;
  // Clears only the minimised bit, so a maximised window comes back maximised.
  if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

}  // namespace quorindal
