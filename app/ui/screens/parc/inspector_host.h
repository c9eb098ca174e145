#pragma once

// Where the hosts-and-keys sections open their editors and inspectors, by the window's width:
// inline in the screen's 360-pixel side panel (wide), in a 420-pixel sheet from the right
// (medium), or as a page over the whole window (narrow).

#include "ui/shell/width_class.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

namespace quorindal {

class InspectorHost {
 public:
  // Puts a view into the screen's side panel, or empties it with null; the panel takes the view.
  using ShowInline = std::function<void(QWidget* view)>;

  static constexpr int kInlineWidth = 360;
  static constexpr int kSheetWidth = 420;

  InspectorHost() = default;
  InspectorHost(WidthClass widthClass, ShowInline showInline)
      : widthClass_(widthClass), showInline_(std::move(showInline)) {}

  WidthClass widthClass() const { return widthClass_; }

  // Wide: into the side panel, at once. Medium: a right sheet, until it closes. Narrow: a full
  // page, until it closes. The host takes `view`.
  QCoro::Task<void> show(QWidget* context, QWidget* view) const;
  // Wide: empties the side panel. Otherwise closes the topmost sheet or page of the window, if any.
  void close(QWidget* context) const;
  // Empties the side panel; nothing in the other classes (the object shown there went away).
  void showInline(QWidget* view) const;

 private:
  WidthClass widthClass_ = WidthClass::wide;
  ShowInline showInline_;
};

// The page of the narrow class: the view on the theme's surface colour.
class FullPage : public QWidget {
  Q_OBJECT

 public:
  explicit FullPage(QWidget* view, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorindal
