#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorindal {

// The language a text file is written in, as the editor names it.
struct DetectedLanguage {
  QString id;     // "plaintext", "bash", "json" …
  QString label;  // shown to the user; the id itself when it has no label

  bool isPlainText() const { return id == QLatin1String("plaintext"); }
  bool operator==(const DetectedLanguage&) const = default;
};

// Decides a file's language from its name and, when the text is known, its first lines.
// Pure: static operations over constant tables.
class LanguageDetection {
 public:
  // `path` may be a full path or a bare name; `head` is the start of the text. An interpreter
  // line, a modeline or markup in the head wins over the name. Never fails.
  static DetectedLanguage detect(const QString& path, const std::optional<QString>& head = std::nullopt);
  // The language of an id with its label.
  static DetectedLanguage of(const QString& id);
  // The languages the user can choose, in menu order.
  static const QList<DetectedLanguage>& catalogue();
};

}  // namespace quorindal
