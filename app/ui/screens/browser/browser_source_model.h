#pragma once

// The Source tool without a window: the page's HTML as it holds it now, cut into lines for the
// list (the first 300,000 characters), and a search that marks and steps through lines.

#include <QString>
#include <QStringList>

#include <optional>

namespace quorindal {

inline constexpr int kSourceShownChars = 300000;

// The HTML's first 300,000 characters (and a last line "…" when cut), split at line breaks.
QStringList sourceLines(const QString& html);

class SourceModel {
 public:
  // None until the first load ended.
  void setHtml(std::optional<QString> html);
  const std::optional<QString>& html() const { return html_; }
  const QStringList& lines() const { return lines_; }

  // Marks the lines holding `text` (any case); the first becomes the current one.
  void find(const QString& text);
  void step(int by);
  const QList<int>& hits() const { return hits_; }
  int current() const { return current_; }
  std::optional<int> currentLine() const;
  bool matches(int line) const;
  // "2/5"; empty without hits.
  QString counter() const;

 private:
  std::optional<QString> html_;
  QStringList lines_{QString()};
  QString needle_;
  QList<int> hits_;
  int current_ = -1;
};

}  // namespace quorindal
