#include "ui/widgets/vo_inspector.h"

#include "l10n/localization_scope.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/widget_texts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace quorindal {

namespace {

constexpr int kInspectorWidth = 360;

// Outside text (host names, fingerprints): plain text only, selectable and copyable, wrapped at
// word boundaries or, within one long token such as a fingerprint, anywhere, so it shows whole
// and never widens the panel.
class SelectableValue : public QTextEdit {
 public:
  explicit SelectableValue(const QString& text) {
    setPlainText(text);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMinimumWidth(0);
    document()->setDocumentMargin(0);
    fitHeight();
  }
  void fitHeight() {
    const int height = int(std::ceil(document()->size().height()));
    if (height > 0 && height != this->height()) setFixedHeight(height);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QTextEdit::resizeEvent(event);
    fitHeight();
  }
  void changeEvent(QEvent* event) override {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitHeight();
  }
};

// The header bar: fixed height by density, a bottom hairline.
class InspectorHeader : public VoSurface {
 public:
  InspectorHeader() {
    setFill([](const VoColors& c) { return c.surface; });
    setBorder([](const VoColors& c) { return c.line; }, VoSurface::bottom);
    voWatch(this, [this] { setFixedHeight(Vo::of(this).space.topBar()); });
    setFixedHeight(Vo::of(this).space.topBar());
  }
};

}  // namespace

VoInspector::VoInspector(const QString& title, const std::optional<QString>& subtitle, QWidget* body,
                         std::function<void()> onClose, const QList<QWidget*>& actions, QWidget* footer,
                         QWidget* parent)
    : QWidget(parent), footer_(footer) {
  setFixedWidth(kInspectorWidth);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(1, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new InspectorHeader;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 0, 8, 1);
  row->setSpacing(0);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  titles->addStretch();
  title_ = new VoText(title, [](const Vo& v) { return v.type.bodyStrong().withWeight(600); });
  title_->setObjectName("inspector-title");
  titles->addWidget(title_);
  subtitle_ = new VoText(subtitle.value_or(QString()),
                         [](const Vo& v) { return v.type.mono(v.type.sizeSm(), v.colors.inkMuted); });
  subtitle_->setObjectName("inspector-subtitle");
  titles->addWidget(subtitle_);
  titles->addStretch();
  row->addLayout(titles, 1);
  for (QWidget* action : actions) row->addWidget(action);
  auto* close = new VoIconButton(VoGlyph::close, QString(), std::move(onClose));
  followLanguage(close, [close](const AppLocalizations& t) { close->setTip(t.text(widget_texts::close)); });
  close->setObjectName("inspector-close");
  close->setSide(Vo::of(this).touch() ? 40 : 28);
  row->addWidget(close);
  column->addWidget(header);
  // Once in the header: shown before it has a parent, it would be made a window of its own.
  subtitle_->setVisible(subtitle.has_value());

  scroll_ = new QScrollArea;
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  voClearScrollBackground(scroll_);
  auto* padded = new QWidget;
  auto* inner = new QVBoxLayout(padded);
  inner->setContentsMargins(16, 16, 16, 24);
  inner->addWidget(body);
  inner->addStretch();
  scroll_->setWidget(padded);
  padded->setAutoFillBackground(false);  // the panel draws its own surface
  column->addWidget(scroll_, 1);

  if (footer_) {
    auto* bar = new VoSurface;
    bar->setFill([](const VoColors& c) { return c.surface; });
    bar->setBorder([](const VoColors& c) { return c.line; }, VoSurface::top);
    auto* footerLayout = new QVBoxLayout(bar);
    footerLayout->setContentsMargins(16, 12, 16, 12);
    footerLayout->addWidget(footer_);
    column->addWidget(bar);
  }
  voWatch(this);
}

QSize VoInspector::sizeHint() const { return {kInspectorWidth, 480}; }

void VoInspector::setTitle(const QString& title) { title_->setText(title); }

void VoInspector::setSubtitle(const std::optional<QString>& subtitle) {
  subtitle_->setText(subtitle.value_or(QString()));
  subtitle_->setVisible(subtitle.has_value());
}

QString VoInspector::title() const { return title_->text(); }

void VoInspector::paintEvent(QPaintEvent*) {
  const VoColors c = Vo::of(this).colors;
  QPainter painter(this);
  painter.fillRect(rect(), c.surface);
  painter.fillRect(QRect(0, 0, 1, height()), c.line);
}

VoField::VoField(const QString& label, QWidget* control, const std::optional<QString>& hint, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);
  label_ = new VoText(label, [](const Vo& v) { return v.type.label(); });
  column->addWidget(label_);
  column->addSpacing(6);
  column->addWidget(control);
  if (hint) {
    column->addSpacing(4);
    auto* text = new VoText(*hint, [](const Vo& v) { return v.type.smallMuted(); });
    text->setMaxLines(0);
    column->addWidget(text);
  }
}

void VoField::setLabel(const QString& label) { label_->setText(label); }

VoKeyValue::VoKeyValue(const QString& label, const QString& value, bool mono, bool selectable, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 12);
  row->setSpacing(0);
  key_ = new VoText(label, [](const Vo& v) { return v.type.label(); });
  key_->setFixedWidth(112);
  key_->setContentsMargins(0, 1, 0, 0);
  row->addWidget(key_, 0, Qt::AlignTop);
  auto styleOf = [mono](const Vo& v) { return mono ? v.type.mono(v.type.sizeSm()) : v.type.ui(v.type.sizeBase()); };
  if (selectable) {
    auto* text = new SelectableValue(value);
    voBindStockText(text, styleOf);
    value_ = text;
  } else {
    auto* text = new VoText(value, styleOf);
    text->setMaxLines(3);
    value_ = text;
  }
  row->addWidget(value_, 1, Qt::AlignTop);
}

void VoKeyValue::setLabel(const QString& label) { key_->setText(label); }

QString VoKeyValue::valueText() const {
  if (auto* selectable = qobject_cast<QTextEdit*>(value_)) return selectable->toPlainText();
  return static_cast<VoText*>(value_)->text();
}

void VoKeyValue::setValue(const QString& value) {
  if (auto* selectable = qobject_cast<QTextEdit*>(value_)) {
    selectable->setPlainText(value);
    static_cast<SelectableValue*>(selectable)->fitHeight();
  }
  if (auto* text = qobject_cast<VoText*>(value_)) text->setText(value);
}

VoSectionTitle::VoSectionTitle(const QString& title, QWidget* trailing, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 24, 0, 10);
  title_ = new VoText(title, [](const Vo& v) { return v.type.bodyStrong().withWeight(600); });
  row->addWidget(title_, 1);
  if (trailing) row->addWidget(trailing);
}

void VoSectionTitle::setTitle(const QString& title) { title_->setText(title); }

QString VoSectionTitle::title() const { return title_->text(); }

VoEditorFooter::VoEditorFooter(const Options& options, QWidget* parent) : QWidget(parent) {
  auto* flow = new VoFlowLayout(this, 8, Qt::AlignRight);
  const bool small = !Vo::of(this).touch();
  auto button = [small](const QString& label, std::function<void()> action, VoButtonVariant variant, const char* key) {
    auto* b = new VoButton(label, std::move(action), variant);
    b->setSmall(small);
    b->setObjectName(key);
    return b;
  };
  if (options.deleteLabel) {
    flow->addWidget(button(*options.deleteLabel, options.onDelete, VoButtonVariant::danger, "editor-delete"));
    auto* gap = new QWidget;
    gap->setObjectName("editor-delete-gap");
    gap->setFixedSize(16 - 8, 1);
    flow->addWidget(gap);
  }
  if (options.dirty) {
    auto* note = new VoText(options.dirtyNote, [](const Vo& v) { return v.type.smallMuted(); });
    note->setObjectName("editor-dirty");
    flow->addWidget(note);
  }
  flow->addWidget(button(options.cancelLabel, options.onCancel, VoButtonVariant::ghost, "editor-cancel"));
  flow->addWidget(button(options.saveLabel, options.onSave, VoButtonVariant::primary, "editor-save"));
}

VoActionRow::VoActionRow(QWidget* leading, const QList<QWidget*>& actions, int breakpoint,
                         Qt::Alignment crossAxisAlignment, QWidget* parent)
    : QWidget(parent), leading_(leading), actions_(actions), breakpoint_(breakpoint), cross_(crossAxisAlignment) {
  leading_->setParent(this);
  for (QWidget* action : actions_) action->setParent(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

namespace {
// The size a layout would give the widget (its hint bounded by its minimum and maximum).
QSize hintOf(QWidget* w) { return QWidgetItem(w).sizeHint(); }
int heightAt(QWidget* w, int width) { return w->hasHeightForWidth() ? w->heightForWidth(width) : hintOf(w).height(); }
}  // namespace

void VoActionRow::arrange(int width, bool apply, int* height) const {
  stacked_ = width < breakpoint_;
  if (stacked_) {
    const int leadingHeight = heightAt(leading_, width);
    if (apply) leading_->setGeometry(0, 0, width, leadingHeight);
    int y = leadingHeight;
    if (!actions_.isEmpty()) {
      y += 8;
      // Actions wrap in runs aligned to the end, 8 pixels apart.
      QList<QList<QWidget*>> runs(1);
      int runWidth = 0;
      for (QWidget* action : actions_) {
        const int w = hintOf(action).width();
        if (!runs.last().isEmpty() && runWidth + 8 + w > width) {
          runs.append(QList<QWidget*>());
          runWidth = 0;
        }
        runWidth += (runs.last().isEmpty() ? 0 : 8) + w;
        runs.last() << action;
      }
      for (const auto& run : runs) {
        int total = 0, runHeight = 0;
        for (QWidget* a : run) {
          total += (total ? 8 : 0) + hintOf(a).width();
          runHeight = std::max(runHeight, hintOf(a).height());
        }
        int x = width - total;
        for (QWidget* a : run) {
          if (apply) a->setGeometry(x, y, hintOf(a).width(), hintOf(a).height());
          x += hintOf(a).width() + 8;
        }
        y += runHeight + 8;
      }
      y -= 8;
    }
    *height = y;
    return;
  }
  int actionsWidth = 0, rowHeight = 0;
  for (int i = 0; i < actions_.size(); ++i) {
    actionsWidth += (i == 0 ? 12 : 8) + hintOf(actions_[i]).width();
    rowHeight = std::max(rowHeight, hintOf(actions_[i]).height());
  }
  const int leadingWidth = std::max(0, width - actionsWidth);
  const int leadingHeight = heightAt(leading_, leadingWidth);
  rowHeight = std::max(rowHeight, leadingHeight);
  auto top = [&](int h) {
    if (cross_.testFlag(Qt::AlignTop)) return 0;
    if (cross_.testFlag(Qt::AlignBottom)) return rowHeight - h;
    return (rowHeight - h) / 2;
  };
  if (apply) {
    leading_->setGeometry(0, top(leadingHeight), leadingWidth, leadingHeight);
    int x = leadingWidth;
    for (int i = 0; i < actions_.size(); ++i) {
      x += i == 0 ? 12 : 8;
      const QSize hint = hintOf(actions_[i]);
      actions_[i]->setGeometry(x, top(hint.height()), hint.width(), hint.height());
      x += hint.width();
    }
  }
  *height = rowHeight;
}

int VoActionRow::heightForWidth(int width) const {
  int height = 0;
  arrange(width, false, &height);
  return height;
}

QSize VoActionRow::sizeHint() const { return {breakpoint_, heightForWidth(breakpoint_)}; }

void VoActionRow::resizeEvent(QResizeEvent*) {
  int height = 0;
  arrange(width(), true, &height);
}

}  // namespace quorindal
