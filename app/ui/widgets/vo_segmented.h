#pragma once

#include "ui/widgets/vo_interactive.h"

#include <QList>

#include <optional>
#include <vector>

namespace quorindal {

// The drawing of a boxed choice; VoSegmented<T> adds the typed values.
class VoSegmentedBase : public QWidget {
  Q_OBJECT

 public:
  VoSegmentedBase(QStringList labels, QWidget* parent = nullptr);

  // Relabels the segments (one per value); a language change.
  void setLabels(const QStringList& labels);
  void setSegmentsEnabled(std::optional<QList<bool>> enabled);
  void setTooltips(const QList<std::optional<QString>>& tooltips);
  VoInteractive* segment(int i) const { return segments_.value(i); }
  bool isSegmentEnabled(int i) const;
  int selectedIndex() const;
  QColor segmentFill(int i) const;
  QColor segmentText(int i) const;

  // Too narrow for its words side by side, the segments stack, one row each, rather than cut them.
  bool isStacked() const { return stacked_; }
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  virtual int valueIndex() const = 0;
  virtual bool hasOnChanged() const = 0;
  virtual void choose(int i) = 0;
  void refresh();
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList labels_;
  std::optional<QList<bool>> enabled_;
  QList<VoInteractive*> segments_;
  bool stacked_ = false;

  int sideBySideWidth() const;
  int rowHeight() const;
  void place();
};

// A boxed choice between a few values; controlled (onChanged, also for the selected one).
template <typename T>
class VoSegmented : public VoSegmentedBase {
 public:
  VoSegmented(std::vector<T> values, T value, QStringList labels, std::function<void(const T&)> onChanged = {},
              QWidget* parent = nullptr)
      : VoSegmentedBase(std::move(labels), parent),
        values_(std::move(values)),
        value_(std::move(value)),
        onChanged_(std::move(onChanged)) {
    refresh();
  }

  void setValue(T value) {
    value_ = std::move(value);
    refresh();
  }
  void setOnChanged(std::function<void(const T&)> onChanged) {
    onChanged_ = std::move(onChanged);
    refresh();
  }

 protected:
  int valueIndex() const override {
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (values_[i] == value_) return int(i);
    }
    return -1;
  }
  bool hasOnChanged() const override { return bool(onChanged_); }
  void choose(int i) override {
    if (onChanged_) onChanged_(values_[std::size_t(i)]);
  }

 private:
  std::vector<T> values_;
  T value_;
  std::function<void(const T&)> onChanged_;
};

}  // namespace quorindal
