#include "ui/widgets/vo_segmented.h"

#include "ui/widgets/vo_paint.h"

#include <QPainter>

#include <cmath>

namespace quorindal {

namespace {

class Segment : public VoInteractive {
 public:
  Segment(VoSegmentedBase* owner, int index, QString label)
      : VoInteractive(owner), owner_(owner), index_(index), label_(std::move(label)) {
    setFocusRingRadius(4);
    setSemanticLabel(label_);
  }

  void setLabel(const QString& label) {
    label_ = label;
    setSemanticLabel(label_);
    update();
  }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState&) override {
    voDrawBox(painter, QRectF(rect()), 4, owner_->segmentFill(index_));
    voDrawLine(painter, QRectF(rect()).adjusted(8, 0, -8, 0), label_,
               vo().type.smallStrong().withColor(owner_->segmentText(index_)), Qt::AlignHCenter);
  }

 private:
  VoSegmentedBase* owner_;
  int index_;
  QString label_;
};

}  // namespace

void VoSegmentedBase::setLabels(const QStringList& labels) {
  labels_ = labels;
  for (int i = 0; i < segments_.size() && i < labels_.size(); ++i)
    static_cast<Segment*>(segments_[i])->setLabel(labels_[i]);
  updateGeometry();
  place();  // new words may no longer fit side by side, or fit again
}

VoSegmentedBase::VoSegmentedBase(QStringList labels, QWidget* parent) : QWidget(parent), labels_(std::move(labels)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  for (int i = 0; i < labels_.size(); ++i) {
    auto* segment = new Segment(this, i, labels_[i]);
    segment->setObjectName(QString("segment-%1").arg(i));
    segments_ << segment;
  }
  voWatch(this, [this] {
    updateGeometry();
    place();
  });
}

void VoSegmentedBase::setSegmentsEnabled(std::optional<QList<bool>> enabled) {
  enabled_ = std::move(enabled);
  refresh();
}

void VoSegmentedBase::setTooltips(const QList<std::optional<QString>>& tooltips) {
  for (int i = 0; i < segments_.size() && i < tooltips.size(); ++i) {
    segments_[i]->setTooltip(tooltips[i].value_or(QString()));
  }
}

bool VoSegmentedBase::isSegmentEnabled(int i) const {
  return hasOnChanged() && (!enabled_ || i >= enabled_->size() || (*enabled_)[i]);
}

int VoSegmentedBase::selectedIndex() const { return valueIndex(); }

QColor VoSegmentedBase::segmentFill(int i) const {
  const VoColors c = Vo::of(this).colors;
  const bool enabled = isSegmentEnabled(i);
  if (i == valueIndex()) return enabled ? c.accent : voWithAlpha(c.accent, 0.4);
  if (enabled && segments_[i]->interactionState().hovered) return c.hover();
  return Qt::transparent;
}

QColor VoSegmentedBase::segmentText(int i) const {
  const VoColors c = Vo::of(this).colors;
  if (i == valueIndex()) return c.onAccent;
  return isSegmentEnabled(i) ? c.ink : voWithAlpha(c.inkMuted, 0.55);
}

void VoSegmentedBase::refresh() {
  for (int i = 0; i < segments_.size(); ++i) {
    if (isSegmentEnabled(i)) {
      segments_[i]->setOnTap([this, i] { choose(i); });
    } else {
      segments_[i]->setOnTap({});
    }
    segments_[i]->setSelected(i == valueIndex());
    segments_[i]->update();
  }
  update();
}

int VoSegmentedBase::sideBySideWidth() const {
  const Vo vo = Vo::of(this);
  qreal widest = 0;
  for (const QString& label : labels_) widest = std::max(widest, voTextWidth(label, vo.type.smallStrong()));
  return int(std::ceil(widest + 16)) * int(labels_.size()) + 6;
}

int VoSegmentedBase::rowHeight() const { return Vo::of(this).space.controlSmall() - 2; }

int VoSegmentedBase::heightForWidth(int width) const {
  const int rows = width < sideBySideWidth() ? int(std::max<qsizetype>(labels_.size(), 1)) : 1;
  return rows * rowHeight() + 6;
}

QSize VoSegmentedBase::sizeHint() const {
  // The height is that of the rows it shows now, so that a layout keeps a stacked one whole.
  const int rows = stacked_ ? int(std::max<qsizetype>(labels_.size(), 1)) : 1;
  return {sideBySideWidth(), rows * rowHeight() + 6};
}

void VoSegmentedBase::resizeEvent(QResizeEvent*) { place(); }

void VoSegmentedBase::place() {
  if (!testAttribute(Qt::WA_Resized)) return;  // no width given yet
  const bool stacked = width() < sideBySideWidth();
  if (stacked != stacked_) {
    stacked_ = stacked;
    updateGeometry();
  }
  const int count = int(segments_.size());
  if (count == 0) return;
  if (stacked_) {
    const int row = (height() - 6) / count;
    for (int i = 0; i < count; ++i) segments_[i]->setGeometry(3, 3 + row * i, width() - 6, row);
    return;
  }
  const int inner = width() - 6;
  for (int i = 0; i < count; ++i) {
    const int x0 = 3 + inner * i / count;
    const int x1 = 3 + inner * (i + 1) / count;
    segments_[i]->setGeometry(x0, 3, x1 - x0, height() - 6);
  }
}

void VoSegmentedBase::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  voDrawBox(painter, QRectF(rect()), VoRadius::control, QColor(), Vo::of(this).colors.lineStrong(), 1);
}

}  // namespace quorindal
