#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace quorindal {

class VoText;

// The 360-pixel detail panel beside an inventory list: header with titles, actions and a
// close button, a body that scrolls on its own, an optional footer.
class VoInspector : public QWidget {
  Q_OBJECT

 public:
  VoInspector(const QString& title, const std::optional<QString>& subtitle, QWidget* body,
              std::function<void()> onClose = {}, const QList<QWidget*>& actions = {}, QWidget* footer = nullptr,
              QWidget* parent = nullptr);

  // An editor's title and subtitle change once its record is stored.
  void setTitle(const QString& title);
  void setSubtitle(const std::optional<QString>& subtitle);
  QString title() const;

  QScrollArea* bodyScroll() const { return scroll_; }
  QWidget* footer() const { return footer_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VoText* title_;
  VoText* subtitle_;
  QScrollArea* scroll_;
  QWidget* footer_ = nullptr;
};

// A labelled control of a form, with an optional hint under it.
class VoField : public QWidget {
  Q_OBJECT

 public:
  VoField(const QString& label, QWidget* control, const std::optional<QString>& hint = std::nullopt,
          QWidget* parent = nullptr);
  void setLabel(const QString& label);

 private:
  VoText* label_;
};

// A read-only key and value; a selectable value shows in full and can be copied.
class VoKeyValue : public QWidget {
  Q_OBJECT

 public:
  VoKeyValue(const QString& label, const QString& value, bool mono = false, bool selectable = false,
             QWidget* parent = nullptr);
  QWidget* valueView() const { return value_; }
  QString valueText() const;
  void setLabel(const QString& label);
  void setValue(const QString& value);

 private:
  VoText* key_;
  QWidget* value_;
};

// A section heading with an optional trailing control.
class VoSectionTitle : public QWidget {
  Q_OBJECT

 public:
  explicit VoSectionTitle(const QString& title, QWidget* trailing = nullptr, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const;

 private:
  VoText* title_;
};

// The end of an editor: delete, unsaved note, cancel and save.
class VoEditorFooter : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    QString saveLabel;
    QString cancelLabel;
    std::function<void()> onSave;
    std::function<void()> onCancel;
    std::optional<QString> deleteLabel;
    std::function<void()> onDelete;
    bool dirty = false;
    QString dirtyNote;
  };
  explicit VoEditorFooter(const Options& options, QWidget* parent = nullptr);
};

// Content with its actions beside it, or under it below the breakpoint.
class VoActionRow : public QWidget {
  Q_OBJECT

 public:
  VoActionRow(QWidget* leading, const QList<QWidget*>& actions, int breakpoint = 440,
              Qt::Alignment crossAxisAlignment = Qt::AlignVCenter, QWidget* parent = nullptr);

  bool isStacked() const { return stacked_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(int width, bool apply, int* height) const;

  QWidget* leading_;
  QList<QWidget*> actions_;
  int breakpoint_;
  Qt::Alignment cross_;
  mutable bool stacked_ = false;
};

}  // namespace quorindal
