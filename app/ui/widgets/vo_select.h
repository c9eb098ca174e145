#pragma once

#include "core/lifetime.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_menu.h"

#include <QPointer>

namespace quorindal {

// The drawing and opening of a select; VoSelect<T> adds the typed items.
class VoSelectBase : public VoInteractive {
  Q_OBJECT

 public:
  explicit VoSelectBase(QWidget* parent = nullptr);

  void setPlaceholder(const std::optional<QString>& placeholder);
  void setEnabledSelect(bool on);
  void setSmall(bool on);
  void setMono(bool on);

  // What the control shows: the chosen item's label, else the placeholder, else nothing.
  QString displayText() const;
  bool showsChoice() const { return chosenRow() >= 0; }
  bool isSelectEnabled() const { return enabled_; }
  QColor textColor() const;
  QColor borderColor() const;

  QSize sizeHint() const override;

 protected:
  virtual std::vector<VoMenuRow> menuRows() const = 0;
  virtual int chosenRow() const = 0;
  virtual void chooseRow(int row) = 0;
  void refresh();

  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  QCoro::Task<void> open();

  std::optional<QString> placeholder_;
  bool enabled_ = true;
  bool small_ = false;
  bool mono_ = false;
  Lifetime life_;  // the last member, so that it ends before the others go
};

// A drop-down of form values. Controlled: it shows `value` and reports choices through
// onChanged; the owner sets the new value.
template <typename T>
class VoSelect : public VoSelectBase {
 public:
  explicit VoSelect(QWidget* parent = nullptr) : VoSelectBase(parent) { refresh(); }

  void setItems(std::vector<VoMenuItem<T>> items) {
    items_ = std::move(items);
    refresh();
  }
  void setValue(std::optional<T> value) {
    value_ = std::move(value);
    refresh();
  }
  void setOnChanged(std::function<void(const T&)> onChanged) { onChanged_ = std::move(onChanged); }
  const std::optional<T>& value() const { return value_; }

 protected:
  std::vector<VoMenuRow> menuRows() const override {
    std::vector<VoMenuRow> rows;
    for (const auto& item : items_) rows.push_back(voMenuRowOf(std::optional<VoMenuItem<T>>(item)));
    return rows;
  }
  int chosenRow() const override {
    if (!value_) return -1;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].value == *value_) return int(i);
    }
    return -1;
  }
  void chooseRow(int row) override {
    if (onChanged_ && row >= 0 && std::size_t(row) < items_.size()) onChanged_(items_[std::size_t(row)].value);
  }

 private:
  std::vector<VoMenuItem<T>> items_;
  std::optional<T> value_;
  std::function<void(const T&)> onChanged_;
};

}  // namespace quorindal
