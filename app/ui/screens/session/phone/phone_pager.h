#pragma once

// The narrow layout's full-screen session view: a header for the current session, its
// reconnect or failure banner, one swipeable page per open session, the compose bar in
// composition mode and the key bar. Swiping to a page makes its session the current one; the
// compose bar (and its text) and the key bar (and its armed modifiers) stay across a swipe.

#include "core/lifetime.h"
#include "ssh/manager/session_manager.h"
#include "ui/app/device_settings.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QTimer;
class QVariantAnimation;
class QVBoxLayout;

namespace quorindal {

class ComposeBar;
class FilesSheetHost;
class PhoneKeyBar;
class ReconnectBanner;
class ShellIconView;
class SignalLine;
class TerminalPane;
class VoBanner;
class VoBadge;
class VoIconButton;
class VoText;

// The position of the first session with `current`'s id, 0 when it is not in the list.
int phonePageIndexOf(const TerminalSessions& sessions, const TerminalSessionPtr& current);

// The pages side by side; a horizontal drag moves them and settles on the nearest page.
class PhonePageStrip : public QWidget {
  Q_OBJECT

 public:
  explicit PhonePageStrip(QWidget* parent = nullptr);

  void setPages(const QList<QWidget*>& pages);
  QList<QWidget*> pages() const { return pages_; }
  int currentPage() const { return current_; }
  // Jumps to a page without animation and without reporting it.
  void jumpTo(int page);
  // Watches the drags that begin on `widget` (a page's terminal) too.
  void watch(QWidget* widget);
  bool isDragging() const { return dragging_; }

 Q_SIGNALS:
  // The user settled on another page.
  void settled(int page);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool press(QPoint global);
  bool move(QPoint global);
  bool release();
  void place();
  void animateTo(int page);

  QList<QWidget*> pages_;
  int current_ = 0;
  qreal offset_ = 0;  // pixels the pages are dragged by, positive towards the next page
  bool pressed_ = false;
  bool dragging_ = false;
  QPoint start_;
  QVariantAnimation* settle_;
};

class PhonePager : public QWidget {
  Q_OBJECT

 public:
  PhonePager(TerminalSessions sessions, TerminalSessionPtr current, QWidget* parent = nullptr);
  ~PhonePager() override;

  // The open sessions changed, or another one became current.
  void setSessions(TerminalSessions sessions, TerminalSessionPtr current);
  const TerminalSessionPtr& current() const { return current_; }
  TerminalInputMode inputMode() const { return mode_; }

  PhonePageStrip* strip() const { return strip_; }
  TerminalPane* paneOf(const QString& sessionId) const;
  ComposeBar* composeBar() const { return compose_; }
  PhoneKeyBar* keyBar() const { return keyBar_; }
  VoIconButton* moreButton() const { return more_; }
  QWidget* header() const { return header_; }

  // The session sheet of the current session.
  void openSessionSheet();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildHeader();
  void syncPages();
  void showCurrent();
  void applyLink();
  void applyPersistence();
  void applyAlsoOpenOn();
  void applyMode(TerminalInputMode mode);
  void setInputMode(TerminalInputMode mode);
  void restyle();

  TerminalSessions sessions_;
  TerminalSessionPtr current_;
  TerminalInputMode mode_ = TerminalInputMode::composition;
  QList<QMetaObject::Connection> currentConnections_;
  QHash<QString, QPointer<QWidget>> pages_;
  QWidget* header_ = nullptr;
  VoText* title_ = nullptr;
  VoText* endpoint_ = nullptr;
  QHBoxLayout* titleRow_ = nullptr;
  VoBadge* persistence_ = nullptr;
  ShellIconView* devices_ = nullptr;
  SignalLine* signal_ = nullptr;
  VoText* linkText_ = nullptr;
  VoIconButton* more_ = nullptr;
  QVBoxLayout* banners_ = nullptr;
  QPointer<ReconnectBanner> reconnect_;
  VoBanner* failed_ = nullptr;
  PhonePageStrip* strip_ = nullptr;
  ComposeBar* compose_ = nullptr;
  PhoneKeyBar* keyBar_ = nullptr;
  QTimer* countdown_ = nullptr;
  // The files pane of the current session, in a sheet while the files panel is open.
  FilesSheetHost* filesSheet_ = nullptr;
  QPoint tapAt_;
  Lifetime life_;
};

}  // namespace quorindal
