#pragma once

// The path bar's crumbs: one per folder of the path, a chevron between two; entries of the pane
// dropped on a crumb move to its folder.

#include "ui/widgets/vo_interactive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorindal {

class FilesCrumb : public VoInteractive {
 public:
  FilesCrumb(const QString& path, const QString& label, bool current, QWidget* parent);

  std::function<bool(const QStringList&)> accepts;
  std::function<void(QStringList)> onMove;
  QByteArray dragOrigin;  // the pane's own drags only
  bool isCurrent() const { return current_; }
  bool isHovered() const { return dropHover_; }
  QString label() const { return label_; }

  QSize sizeHint() const override;

 protected:
  VoTextStyle style(const Vo& vo) const;
  void paintContent(QPainter& painter, const VoInteractionState& state) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QString path_;
  QString label_;
  bool current_;
  bool dropHover_ = false;
};

class FilesCrumbChevron : public QWidget {
 public:
  explicit FilesCrumbChevron(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace quorindal
