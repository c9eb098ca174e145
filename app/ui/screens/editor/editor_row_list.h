#pragma once

// The lists of the editor sidebar (sources, servers, favourites): captions, section headers,
// notes and rows of an icon, a title and a muted monospaced second line. Shown again from a
// new list of specs, the rows are kept by key, so focus and hover stay.

#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_interactive.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace quorindal {

struct EditorRowSpec {
  enum class Kind { caption, header, note, row };
  Kind kind = Kind::row;
  QString key;  // the row's object name
  VoIcon icon;
  QString title;
  std::optional<QString> subtitle;
  std::optional<QColor> dot;  // a header's group colour
  bool muted = false;
  std::function<void()> onTap;
  std::function<void(QPoint globalPos)> onMenu;  // at the bottom centre of the row
};

class EditorSourceRow : public VoInteractive {
  Q_OBJECT

 public:
  explicit EditorSourceRow(QWidget* parent);
  void setSpec(const EditorRowSpec& spec);
  const EditorRowSpec& spec() const { return spec_; }
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  EditorRowSpec spec_;
};

class EditorRowList : public QWidget {
  Q_OBJECT

 public:
  explicit EditorRowList(QWidget* parent);
  void setRows(const QList<EditorRowSpec>& specs);
  EditorSourceRow* row(const QString& key) const { return rows_.value(key); }
  // The rows in the order shown.
  QList<EditorSourceRow*> rows() const;

 private:
  QVBoxLayout* layout_ = nullptr;
  QHash<QString, QPointer<EditorSourceRow>> rows_;
};

}  // namespace quorindal
