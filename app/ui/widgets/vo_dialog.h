#pragma once

#include "l10n/follow_text.h"
#include "ui/widgets/vo_route_result.h"

#include <QString>

#include <functional>

namespace quorindal {

// Builds a modal's content; the content closes its modal with route.pop(value).
using VoRouteBuilder = std::function<QWidget*(VoModalRoute& route)>;

struct VoDialogOptions {
  bool dismissible = true;  // a barrier click (or Escape) closes the dialog
  int maxWidth = 480;
};

// Opens a centred dialog in the window of `context`; null when there is no window.
VoModalRoute* openVoDialog(QWidget* context, const VoRouteBuilder& builder, VoDialogOptions options = {});

// The dialog's place in a window: 16 pixels of margin, at most maxWidth wide and at most the
// window height minus 48 high (never negative), centred.
QRect voDialogRect(QSize window, int maxWidth, int contentHeight);

// A centred dialog; completes with the popped value, or none when dismissed.
template <typename T>
QCoro::Task<std::optional<T>> showVoDialog(QWidget* context, VoRouteBuilder builder, VoDialogOptions options = {}) {
  return voTypedRouteResult<T>(openVoDialog(context, builder, options));
}

// The texts of a confirmation, each said again in a new language while it is open.
struct VoConfirmTexts {
  Words cancel;
  Words confirm;
  Words title;
  std::optional<Words> body = std::nullopt;
};

// Yes/no confirmation: true only when the confirm button was pressed.
QCoro::Task<bool> confirmVo(QWidget* context, VoConfirmTexts texts, bool danger = true);

}  // namespace quorindal
