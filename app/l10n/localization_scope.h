#pragma once

#include "l10n/app_localizations.h"

#include <QObject>

#include <functional>

class QWidget;

namespace quorindal {

// Carries the catalogue in effect down a widget tree. Lives as a child of the widget it scopes
// (the root installs one); AppLocalizations::of of any descendant answers with its catalogue.
// Switching the language runs the followLanguage reactions of the whole subtree again.
class LocalizationScope : public QObject {
  Q_OBJECT
 public:
  // Installs the scope of `widget`, or gives the existing one `localizations`.
  static LocalizationScope* install(QWidget* widget, const AppLocalizations& localizations);
  // The scope on `widget` or its nearest ancestor, or null.
  static const LocalizationScope* nearest(const QWidget* widget);

  const AppLocalizations& localizations() const { return *localizations_; }
  // Switches the language; when it differs, the subtree's followers show it and changed() is
  // emitted.
  void setLocalizations(const AppLocalizations& localizations);

 Q_SIGNALS:
  void changed();

 private:
  LocalizationScope(QWidget* widget, const AppLocalizations& localizations);
  QWidget* widget_;
  const AppLocalizations* localizations_;
};

// Shows a widget's texts in the language in effect for it: `apply` runs now and again whenever
// that language changes (the scope switches, or the widget is placed under another scope; a
// widget built before it is placed is caught up at its polish or show), and once when the widget
// first gets under a scope. `apply` sets the texts of
// the widgets that exist, in place. Ends with the widget.
//
//   followLanguage(this, [this](const AppLocalizations& t) { copy_->setLabel(t.text(widget_texts::copy)); });
void followLanguage(QWidget* widget, std::function<void(const AppLocalizations&)> apply);

// What followLanguage leaves on a widget (a child of it); scopes find them in their subtree.
class LanguageFollower : public QObject {
  Q_OBJECT
 public:
  LanguageFollower(QWidget* widget, std::function<void(const AppLocalizations&)> apply);
  // Runs the reaction when the catalogue in effect for the widget is another than it showed.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* widget_;
  std::function<void(const AppLocalizations&)> apply_;
  const AppLocalizations* shown_ = nullptr;
  bool scoped_ = false;  // it has been under a scope
};

}  // namespace quorindal
