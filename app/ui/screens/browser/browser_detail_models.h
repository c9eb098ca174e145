#pragma once

// The inspector's computed, accessibility, listener and variables tabs without a window: which
// rows they show for the selected element and, for the variables, where a change goes.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "web/inspector/web_inspector.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace quorindal {

// The computed properties with a value whose name, or lower-cased value, holds the trimmed and
// lower-cased filter, sorted by name in character-code order.
TextPairs computedRows(const TextPairs& computed, const QString& filter);
// "name: value;", what a click on a computed row copies.
QString computedCopyText(const std::pair<QString, QString>& row);

// The accessibility facts as shown: the page's warning apart, then the non-empty facts with
// role, name, focusable, tabindex, contrast and lang first and the others after by name.
struct A11yFacts {
  QString warning;
  TextPairs lines;
  bool operator==(const A11yFacts&) const = default;
};
A11yFacts a11yFacts(const TextPairs& a11y);

// The custom properties of the selected element or of the whole page, with a filter. The page's
// list is read when the model is made and after each change; the element's comes with its details.
class VariablesModel {
 public:
  // Without a selected element the model starts on the page's variables.
  VariablesModel(WebInspector& inspector, ElementDetailsPtr details);
  ~VariablesModel() { life_.end(); }
  VariablesModel(const VariablesModel&) = delete;
  VariablesModel& operator=(const VariablesModel&) = delete;

  Notifier<bool> pageScope{false};
  Notifier<QString> filter;
  // Absent until the page has answered once.
  Notifier<std::optional<QList<CssVariable>>> pageVariables;

  void setDetails(ElementDetailsPtr details);
  const ElementDetailsPtr& details() const { return details_; }
  QList<CssVariable> shown() const;
  // The element a change goes to; none means the document's root element.
  std::optional<QString> target() const;

  QCoro::Task<void> load();
  // Sets the property on the target; `reload` reads the page's list afterwards.
  QCoro::Task<void> set(QString name, QString value, bool reload = true);
  // A new property: "--" is put in front of a name that lacks it.
  QCoro::Task<void> add(QString name, QString value);
  static QString customName(const QString& name);

 private:
  WebInspector& inspector_;
  ElementDetailsPtr details_;
  Lifetime life_;
};

}  // namespace quorindal
