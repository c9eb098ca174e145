#include "l10n/text.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace quorindal {

namespace {

// Filled by the texts' constructors while the library loads; read-only afterwards.
struct Registry {
  std::vector<const Text*> texts;
  std::vector<const CountedText*> counted;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

QStringList formsOf(const CountedForms& forms) {
  QStringList list;
  for (const char* form : {forms.zero, forms.one, forms.many}) {
    if (form) list << QString::fromUtf8(form);
  }
  list << QString::fromUtf8(forms.other ? forms.other : "");  // the general form is never optional
  return list;
}

QStringList wording(const char* text) { return text ? QStringList{QString::fromUtf8(text)} : QStringList{}; }

QSet<QString> placeholderSet(const QStringList& wordings) {
  QSet<QString> names;
  for (const QString& text : wordings) {
    for (const QString& name : placeholdersOf(text)) names.insert(name);
  }
  return names;
}

bool complete(const QStringList& wordings) {
  if (wordings.isEmpty()) return false;
  for (const QString& text : wordings) {
    if (text.trimmed().isEmpty()) return false;
  }
  return true;
}

}  // namespace

Text::Text(const char* key, const char* english, const char* french) : key(key), english(english), french(french) {
  registry().texts.push_back(this);
}

CountedText::CountedText(const char* key, CountedForms english, CountedForms french)
    : key(key), english(english), french(french) {
  registry().counted.push_back(this);
}

QList<CatalogueEntry> catalogueEntries() {
  QList<CatalogueEntry> entries;
  for (const Text* text : registry().texts) {
    entries.append({QString::fromUtf8(text->key), wording(text->english), wording(text->french)});
  }
  for (const CountedText* text : registry().counted) {
    entries.append({QString::fromUtf8(text->key), formsOf(text->english), formsOf(text->french)});
  }
  return entries;
}

QStringList placeholdersOf(const QString& text) {
  static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
  QStringList names;
  for (auto it = placeholder.globalMatch(text); it.hasNext();) names << it.next().captured(1);
  return names;
}

QStringList catalogueProblems(const QList<CatalogueEntry>& entries) {
  QStringList problems;
  QHash<QString, int> uses;
  for (const CatalogueEntry& entry : entries) {
    if (entry.key.trimmed().isEmpty()) problems << QStringLiteral("a text without a key");
    if (++uses[entry.key] == 2) problems << entry.key + QStringLiteral(": the key is used twice");
    if (!complete(entry.english)) problems << entry.key + QStringLiteral(": no English text");
    if (!complete(entry.french)) problems << entry.key + QStringLiteral(": no French text");
    const QSet<QString> english = placeholderSet(entry.english);
    const QSet<QString> french = placeholderSet(entry.french);
    if (english != french) {
      QStringList en(english.cbegin(), english.cend());
      QStringList fr(french.cbegin(), french.cend());
      en.sort();
      fr.sort();
      problems << entry.key + QStringLiteral(": placeholders differ (English {") + en.join(QStringLiteral("}, {")) +
                      QStringLiteral("}, French {") + fr.join(QStringLiteral("}, {")) + QStringLiteral("})");
    }
  }
  return problems;
}

}  // namespace quorindal
