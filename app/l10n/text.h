#pragma once

// The texts of the application, each in English and in French under a stable key. This is the one
// message catalogue: every text a screen, a control or the engine shows is a `Text` (or a
// `CountedText` for a text with a count), and AppLocalizations (l10n/app_localizations.h) gives it
// in the language in effect.
//
// Each area keeps its texts in its own pair of files, `<area>_texts.h` and `<area>_texts.cpp`, in
// its own folder, under a key prefix of its own ("hosts.", "shell.", "widgets." …): engineers adding
// screens at the same time never edit the same file. A text is defined once, at namespace scope,
// and registers itself; the catalogue test then checks every key of every area.
//
//   // ui/screens/hosts/hosts_texts.h
//   namespace quorindal::hosts_texts {
//   extern const Text title;
//   extern const Text removed;
//   extern const CountedText count;
//   }  // namespace quorindal::hosts_texts
//
//   // ui/screens/hosts/hosts_texts.cpp
//   namespace quorindal::hosts_texts {
//   const Text title{"hosts.title", "Hosts", "Hôtes"};
//   const Text removed{"hosts.removed", "{name} removed", "{name} supprimé"};
//   const CountedText count{"hosts.count", {.zero = "No host", .one = "{count} host", .other = "{count} hosts"},
//                           {.one = "{count} hôte", .other = "{count} hôtes"}};
//   }  // namespace quorindal::hosts_texts
//
//   // in the screen (see followLanguage in l10n/localization_scope.h)
//   followLanguage(this, [this](const AppLocalizations& t) {
//     title_->setText(t.text(hosts_texts::title));
//     count_->setText(t.count(hosts_texts::count, hosts_.size()));
//   });
//   toast(AppLocalizations::of(this).text(hosts_texts::removed, {{"name", host.label()}}));
//
// Placeholders are `{name}`; both languages of a text use the same ones (a counted text may leave
// {count} out of a form, "No host"). Texts are read at run time only, never by another static
// initializer. Text from outside (host names, server messages) goes in through placeholders and is
// still shown as plain text.

#include <QList>
#include <QString>

namespace quorindal {

// A text in both languages.
struct Text {
  Text(const char* key, const char* english, const char* french);
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  const char* key;
  const char* english;
  const char* french;
};

// The wordings of a counted text in one language: `other` is the general form; the others are
// used when present (see l10n/plural_rules.h).
struct CountedForms {
  const char* zero = nullptr;
  const char* one = nullptr;
  const char* many = nullptr;
  const char* other = nullptr;
};

// A text with a count, in both languages; "{count}" stands for the count.
struct CountedText {
  CountedText(const char* key, CountedForms english, CountedForms french);
  CountedText(const CountedText&) = delete;
  CountedText& operator=(const CountedText&) = delete;

  const char* key;
  CountedForms english;
  CountedForms french;
};

// One key of the catalogue as the checks see it: the wordings of each language (one for a text,
// the present forms for a counted one; a missing language has none or empty ones).
struct CatalogueEntry {
  QString key;
  QStringList english;
  QStringList french;
};

// Every registered text and counted text of the application.
QList<CatalogueEntry> catalogueEntries();

// What is wrong with `entries`: a key used twice, a language without its text, or placeholders
// that differ between the two languages. One line per fault; empty when all is well.
QStringList catalogueProblems(const QList<CatalogueEntry>& entries);

// The `{name}` placeholders of a wording.
QStringList placeholdersOf(const QString& text);

}  // namespace quorindal
