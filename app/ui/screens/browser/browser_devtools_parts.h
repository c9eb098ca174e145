#pragma once

// What the developer tools' views share: the tool row at their top, and the copy that ends in
// a "Copied" toast.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace quorindal {

class VoTextField;

// A row 36 pixels high: the leading controls, an optional filter field, then the trailing
// controls at the right end.
class DevToolsToolBar : public QWidget {
 public:
  DevToolsToolBar(QList<QWidget*> leading, std::function<void(const QString&)> onFilter, int filterWidth,
                  QList<QWidget*> trailing, QWidget* parent);
  VoTextField* filter() const { return filter_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VoTextField* filter_ = nullptr;
};

// Puts `text` on the clipboard as plain text, then says "Copied" while `context` is shown.
void devToolsCopy(QWidget* context, const QString& text);

}  // namespace quorindal
