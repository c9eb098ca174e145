#include "ui/widgets/vo_strength_meter.h"

#include "l10n/localization_scope.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/widget_texts.h"

#include <QPainter>

namespace quorindal {

namespace {
constexpr int kWordBox = 52;
constexpr int kGap = 4;
}  // namespace

int strengthSegments(const QString& password) { return password.isEmpty() ? 0 : int(estimateStrength(password)) + 1; }

QString strengthWord(const AppLocalizations& t, PasswordStrength strength) {
  switch (strength) {
    case PasswordStrength::weak:
      return t.text(widget_texts::strengthWeak);
    case PasswordStrength::fair:
      return t.text(widget_texts::strengthFair);
    case PasswordStrength::good:
      return t.text(widget_texts::strengthGood);
    case PasswordStrength::strong:
      return t.text(widget_texts::strengthStrong);
  }
  return {};
}

VoStrengthMeter::VoStrengthMeter(const QString& password, QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  voWatch(this);
  password_ = password;
  followLanguage(this, [this](const AppLocalizations&) { setPassword(password_); });
}

void VoStrengthMeter::setPassword(const QString& password) {
  password_ = password;
  // Labelled with the word even for an empty password, where it reads "Weak".
  setAccessibleName(strengthWord(AppLocalizations::inEffect(this), estimateStrength(password_)));
  setAccessibleDescription(accessibleValue());
  update();
}

QString VoStrengthMeter::word() const {
  return password_.isEmpty() ? QString() : strengthWord(AppLocalizations::inEffect(this), estimateStrength(password_));
}

QSize VoStrengthMeter::sizeHint() const { return {240, int(voLineHeight(Vo::of(this).type.smallMuted()))}; }

void VoStrengthMeter::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  const qreal barWidth = std::max(0, width() - 12 - kWordBox);
  const qreal segment = std::max<qreal>(0, (barWidth - 3 * kGap) / 4);
  const qreal y = (height() - 3) / 2.0;
  const int count = filled();
  for (int i = 0; i < 4; ++i) {
    voDrawBox(painter, QRectF(i * (segment + kGap), y, segment, 3), 2, i < count ? vo.colors.ink : vo.colors.line);
  }
  voDrawLine(painter, QRectF(width() - kWordBox, 0, kWordBox, height()), word(), vo.type.smallMuted(), Qt::AlignRight);
}

}  // namespace quorindal
