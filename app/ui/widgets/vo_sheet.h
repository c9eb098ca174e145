#pragma once

#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_interactive.h"

#include <QList>

namespace quorindal {

class VoText;

enum class VoSheetSide { right, bottom };

struct VoSheetOptions {
  VoSheetSide side = VoSheetSide::right;
  int width = 400;  // right sheets only
};

// Width of a right sheet in a window `windowWidth` wide: `width` raised to at least 280, then
// cut to leave 24 pixels of barrier. On windows narrower than 304 the cut wins, so the sheet
// always fits (never negative).
int voRightSheetWidth(int width, int windowWidth);
// Height of a bottom sheet: its content's height, at most 92 % of the window.
int voBottomSheetHeight(int contentHeight, int windowHeight);

// Opens a sheet in the window of `context`; null when there is no window.
VoModalRoute* openVoSheet(QWidget* context, const VoRouteBuilder& builder, VoSheetOptions options = {});

// A sheet from the right edge or the bottom; completes with the popped value, or none.
template <typename T>
QCoro::Task<std::optional<T>> showVoSheet(QWidget* context, VoRouteBuilder builder, VoSheetOptions options = {}) {
  return voTypedRouteResult<T>(openVoSheet(context, builder, options));
}

// The title bar at the top of sheets and dialogs.
class VoSheetHeader : public QWidget {
  Q_OBJECT

 public:
  VoSheetHeader(const QString& title, const std::optional<QString>& subtitle = std::nullopt,
                std::function<void()> onClose = {}, const QList<QWidget*>& actions = {}, QWidget* parent = nullptr);

  // Another language: the title and the subtitle (of a header made with one).
  void setTitle(const QString& title);
  void setSubtitle(const QString& subtitle);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VoText* title_ = nullptr;
  VoText* subtitle_ = nullptr;
};

}  // namespace quorindal
