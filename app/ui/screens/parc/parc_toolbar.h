#pragma once

// The bar every section of the hosts-and-keys screen puts on top of its list: a search field,
// a summary or the selection's controls, and the section's actions at the right. Below 640
// pixels it is compact: the search field takes the width, the summary goes, only the extra
// actions and the last action stay, and a leading control that leaves the field too little room
// goes on a row of its own above.

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;
class QLineEdit;
class QSpacerItem;

namespace quorindal {

class VoButton;
class VoIconButton;
class VoText;

// The filter field: it only reports its text; what the text filters is the section's business.
class SearchField : public QWidget {
  Q_OBJECT

 public:
  explicit SearchField(std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);
  QLineEdit* editor() const { return editor_; }
  VoIconButton* clearButton() const { return clear_; }
  bool showsPlaceholder() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  std::function<void(const QString&)> onChanged_;
  QLineEdit* editor_;
  VoIconButton* clear_;
  VoText* placeholder_;
};

class ParcToolbar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCompactBelow = 640;
  static constexpr int kSearchWidth = 240;
  static constexpr int kSearchMinWidth = 120;

  struct Options {
    std::function<void(const QString&)> onQuery;
    QString summary;
    QList<QWidget*> actions;       // at the right end; compact keeps only the last
    QList<QWidget*> extraActions;  // always shown, before the actions
    QWidget* leading = nullptr;    // before the search field
    int selectionCount = 0;
    std::function<void()> onDeleteSelection;
    std::function<void()> onClearSelection;
  };

  explicit ParcToolbar(Options options, QWidget* parent = nullptr);

  void setSummary(const QString& summary);
  void setSelectionCount(int count);

  bool isCompact() const { return compact_; }
  SearchField* search() const { return search_; }
  VoText* summaryView() const { return summary_; }
  VoText* selectionView() const { return selection_; }
  VoButton* deleteSelectionButton() const { return deleteSelection_; }
  VoButton* deselectButton() const { return deselect_; }
  // The trailing controls shown now, left to right.
  QList<QWidget*> shownTrailing() const;

  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange();
  bool leadingGoesAbove() const;
  int leadingWidth() const;
  int compactRowWidth() const;

  Options options_;
  bool compact_ = false;
  bool arranged_ = false;
  bool leadingAbove_ = false;
  QVBoxLayout* column_;
  QHBoxLayout* row_;
  QSpacerItem* leadingGap_ = nullptr;
  SearchField* search_;
  VoText* summary_;
  VoText* selection_;
  VoButton* deleteSelection_ = nullptr;
  VoButton* deselect_;
  QSpacerItem* push_;
};

}  // namespace quorindal
