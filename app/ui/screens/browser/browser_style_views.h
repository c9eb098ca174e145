#pragma once

// The editing tabs of the inspector's details: the rules that style the selected element, its
// box model, its grid or flex layout, the page's fonts and its animations. Each change goes to
// the page through the tab's WebInspector, which then reads the element again: the rules, box
// and layout views are built anew from those details, nothing is changed here beforehand.

#include "core/lifetime.h"
#include "web/inspector/web_inspector.h"

#include <QScrollArea>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace quorindal {

class VoSegmentedBase;
class WebPage;

// A vertical list of a details tab on the tools' surface colour.
class BrowserDetailsList : public QScrollArea {
  Q_OBJECT

 public:
  BrowserDetailsList(const QString& name, QWidget* parent);

 protected:
  QVBoxLayout* column() const { return column_; }
  // Empties the list, keeping the keyboard focus on the control of the same name when it comes back.
  void clear();
  void restoreFocus();

 private:
  QVBoxLayout* column_ = nullptr;
  QString focused_;
};

// The rule cards of the element: its inline style first, then the matched and inherited rules.
class BrowserRulesView : public BrowserDetailsList {
  Q_OBJECT

 public:
  BrowserRulesView(std::shared_ptr<WebPage> page, ElementDetailsPtr details, QWidget* parent);
  // "inline" for the element's own style, else the rule's path joined with ".".
  static QString ruleId(const CssRule& rule);

 private:
  QWidget* card(const CssRule& rule, const QMap<QString, QString>& variables);
  QWidget* declaration(const CssRule& rule, const CssDeclaration& declaration, const QMap<QString, QString>& variables,
                       QWidget* parent);

  std::shared_ptr<WebPage> page_;
  ElementDetailsPtr details_;
};

// The nested margin, border, padding and content boxes, each number editable, and the
// positioning properties.
class BrowserBoxView : public BrowserDetailsList {
  Q_OBJECT

 public:
  BrowserBoxView(std::shared_ptr<WebPage> page, ElementDetailsPtr details, QWidget* parent);
  // A whole number without decimals, any other with one: 12, 0, 7.5.
  static QString number(double value);

 private:
  QWidget* layer(int index, QWidget* inner, QWidget* parent);
  QWidget* edit(const QString& property, const QString& text, double value, bool strong, QWidget* parent);

  std::shared_ptr<WebPage> page_;
  ElementDetailsPtr details_;
};

// The element's display and, for a grid or flex container, its main properties as choices.
class BrowserLayoutView : public BrowserDetailsList {
  Q_OBJECT

 public:
  BrowserLayoutView(std::shared_ptr<WebPage> page, ElementDetailsPtr details, QWidget* parent);
  // The choices of a line: the current value first when the list lacks it.
  static QStringList choices(const QString& current, QStringList listed);

 private:
  void line(const QString& property, const QStringList& listed);

  std::shared_ptr<WebPage> page_;
  ElementDetailsPtr details_;
  Lifetime life_;
};

// The element's font stack and metrics, and the fonts the page uses (read when shown and on Reload).
class BrowserFontsView : public BrowserDetailsList {
  Q_OBJECT

 public:
  BrowserFontsView(std::shared_ptr<WebPage> page, QWidget* parent);
  void setDetails(ElementDetailsPtr details);
  QCoro::Task<void> load();
  const std::optional<QList<FontInfo>>& pageFonts() const { return fonts_; }

 private:
  void build();

  std::shared_ptr<WebPage> page_;
  ElementDetailsPtr details_;
  std::optional<QList<FontInfo>> fonts_;
  Lifetime life_;
};

// The page's animations with pause, play, restart and a speed for all of them or one.
class BrowserAnimationsView : public BrowserDetailsList {
  Q_OBJECT

 public:
  BrowserAnimationsView(std::shared_ptr<WebPage> page, QWidget* parent);
  QCoro::Task<void> load();
  QCoro::Task<void> control(QString action, std::optional<int> index, std::optional<double> value);
  void chooseRate(double rate);
  const std::optional<QList<PageAnimation>>& animations() const { return animations_; }
  double rate() const { return rate_; }

 private:
  void build();

  std::shared_ptr<WebPage> page_;
  std::optional<QList<PageAnimation>> animations_;
  double rate_ = 1.0;
  Lifetime life_;
};

}  // namespace quorindal
