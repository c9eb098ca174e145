#pragma once

// Files dragged from the desktop onto a terminal: a local terminal gets their paths on its
// command line, quoted for the shell; a remote one takes nothing and says why while hovered.

#include <QStringList>
#include <QWidget>

#include <memory>

namespace quorindal {

class TerminalSession;
class VoDropHint;

// POSIX single quotes around the path, each quote inside written as '\''.
QString shellQuotePath(const QString& path);

class TerminalDropTarget : public QWidget {
  Q_OBJECT

 public:
  TerminalDropTarget(std::shared_ptr<TerminalSession> session, QWidget* child, QWidget* parent = nullptr);

  // The quoted paths joined by one space, with one space after; blank paths are left out.
  static QString lineFor(const QStringList& paths);
  static QString quote(const QString& path) { return shellQuotePath(path); }

  bool hovering() const { return hovering_; }
  QWidget* hint() const;
  double hintOpacity() const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setHovering(bool on);

  std::shared_ptr<TerminalSession> session_;
  QWidget* child_;
  VoDropHint* hint_;
  bool hovering_ = false;
};

}  // namespace quorindal
