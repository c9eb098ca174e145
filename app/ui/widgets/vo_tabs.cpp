#include "ui/widgets/vo_tabs.h"

#include "ui/widgets/vo_paint.h"

#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace quorindal {

namespace {

class TabButton : public VoInteractive {
 public:
  TabButton(VoTabs* strip, const VoTab& spec, int position, bool compact)
      : VoInteractive(strip), strip_(strip), spec_(spec), position_(position), compact_(compact) {
    setFocusRingRadius(0);
    setSemanticLabel(spec.label);
    if (spec.iconBuilder) setTooltip(spec.label);
  }

  VoTextStyle style(bool selected) const {
    const Vo v = vo();
    const int size = compact_ ? v.type.sizeSm() : v.type.sizeBase();
    return v.type.ui(size, std::nullopt, selected ? 600 : 500);
  }

  int preferredWidth() const {
    const int pad = compact_ ? 8 : 12;
    const int content = spec_.iconBuilder ? 16 : int(std::ceil(voTextWidth(spec_.label, style(true))));
    return content + 2 * pad;
  }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const Vo v = vo();
    const bool selected = strip_->index() == position_;
    const QColor color = selected || state.hovered ? v.colors.ink : v.colors.inkMuted;
    const int pad = compact_ ? 8 : 12;
    if (spec_.iconBuilder) {
      spec_.iconBuilder(painter, QRectF((width() - 16) / 2.0, (height() - 16) / 2.0, 16, 16), color);
    } else {
      voDrawLine(painter, QRectF(pad, 0, width() - 2 * pad, height()), spec_.label, style(selected).withColor(color),
                 Qt::AlignHCenter);
    }
    if (selected) painter.fillRect(QRect(0, height() - 2, width(), 2), v.colors.ink);
  }

 private:
  VoTabs* strip_;
  VoTab spec_;
  int position_;
  bool compact_;
};

}  // namespace

VoTabs::VoTabs(QList<VoTab> tabs, int index, std::function<void(int)> onSelect, bool compact, QWidget* parent)
    : QWidget(parent), specs_(std::move(tabs)), index_(index), onSelect_(std::move(onSelect)), compact_(compact) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  for (int i = 0; i < specs_.size(); ++i) {
    auto* button = new TabButton(this, specs_[i], i, compact_);
    button->setObjectName(QString("tab-%1").arg(i));
    button->setOnTap([this, i] {
      if (onSelect_) onSelect_(i);
    });
    button->setSelected(i == index_);
    button->setOnKey([this, i](QKeyEvent* event) {
      if (event->isAutoRepeat()) return VoKeyResult::ignored;
      const int last = int(tabs_.size()) - 1;
      if (event->key() == Qt::Key_Right && i < last) {
        if (onSelect_) onSelect_(i + 1);
        tabs_[i + 1]->setFocus(Qt::TabFocusReason);
        return VoKeyResult::handled;
      }
      if (event->key() == Qt::Key_Left && i > 0) {
        if (onSelect_) onSelect_(i - 1);
        tabs_[i - 1]->setFocus(Qt::BacktabFocusReason);
        return VoKeyResult::handled;
      }
      return VoKeyResult::ignored;
    });
    tabs_ << button;
  }
  voWatch(this, [this] { relayout(); });
  relayout();
}

void VoTabs::setIndex(int index) {
  index_ = index;
  for (int i = 0; i < tabs_.size(); ++i) tabs_[i]->setSelected(i == index_);
  update();
  for (auto* t : tabs_) t->update();
}

QSize VoTabs::sizeHint() const {
  int width = 0;
  for (auto* t : tabs_) width += static_cast<TabButton*>(t)->preferredWidth();
  return {width, Vo::of(this).space.topBar()};
}

void VoTabs::relayout() {
  const int height = Vo::of(this).space.topBar();
  int x = 0;
  for (auto* t : tabs_) {
    const int w = static_cast<TabButton*>(t)->preferredWidth();
    t->setGeometry(x, 0, w, height);
    x += w;
  }
  updateGeometry();
}

bool VoTabs::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

}  // namespace quorindal
