#pragma once

// The find bar over the top right of a tab's text: the search field, match case and regular
// expression, the match count, previous / next / close, and in replace mode a second row with
// the replacement and Replace / Replace all. Holds nothing: it shows the tab's find controller.

#include <QWidget>

namespace quorindal {

class EditorFindController;
class VoButton;
class VoIconButton;
class VoText;
class VoTextField;
class FindToggle;

class EditorFindPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 460;

  EditorFindPanel(EditorFindController& controller, QWidget* parent);

  // The view is read-only: replace mode shows the find row only.
  void setReadOnly(bool on);
  // 0 × 0 while find is closed; else 42 high, or 76 with the replace row.
  QSize preferredSize() const;
  void focusFind();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void apply();

  EditorFindController& controller_;
  bool readOnly_ = false;
  VoTextField* find_ = nullptr;
  FindToggle* matchCase_ = nullptr;
  FindToggle* regex_ = nullptr;
  VoText* count_ = nullptr;
  VoIconButton* previous_ = nullptr;
  VoIconButton* next_ = nullptr;
  VoIconButton* close_ = nullptr;
  QWidget* replaceRow_ = nullptr;
  VoTextField* replace_ = nullptr;
  VoButton* replaceOne_ = nullptr;
  VoButton* replaceAll_ = nullptr;
};

}  // namespace quorindal
