/*
 * Describes the file list's columns as data: an id, a title, a function for the cell's text, a
 * width and a function for the sort key. Text and key are separate functions, so a column can show
 * a short form and still sort by the full value.
 */
#include "ui/screens/files/files_columns.h"

#include "core/file_name_text.h"
#include "ui/screens/files/files_texts.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_dense_list.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace quorindal {

QString filesModifiedText(const QDateTime& modified) { return shortDateTime(modified.toLocalTime()); }

int filesModifiedColumnWidth(const Vo& vo) {
  // The whole date and time in the list's monospaced cell text, whatever the family and density.
  const QFontMetricsF metrics(vo.type.mono(vo.type.sizeSm()).font());
  // In a monospaced font the zeros stand for any digits, so "31/12 23:59" has the same width.
  const int text = int(std::ceil(metrics.horizontalAdvance(QStringLiteral("00/00 00:00"))));
  // With characters 7 pixels wide the eleven take 77 and the minimum of 86 applies; with 8 they
  // take 88 and the column gets 89, each plus the gap.
  return std::max(86, text + 1) + VoDenseListBase::kCellGap;
}

std::vector<VoColumn<FileItem>> filesColumns(const AppLocalizations& t, const Vo& vo) {
  const auto muted = [](const QString& text) { return VoCellText{text, true, true}; };
  std::vector<VoColumn<FileItem>> columns;
  // The cell shows the name through shownFileName, but sorting uses the name itself in lower case,
  // so "B" comes after "a".
  columns.push_back({"name", t.text(files_texts::name),
                     [](const FileItem& e) {
                       return VoCellText{shownFileName(e.name), true, false};
                     },
                     std::nullopt, 5, [](const FileItem& e) { return std::optional<VoSortKey>(e.name.toLower()); }});
  // The cell function keeps a pointer to the localizations, so `t` must outlive the columns. A
  // folder's cell is blank, yet it still sorts by its size value.
  columns.push_back({"size", t.text(files_texts::size),
                     [muted, t = &t](const FileItem& e) { return muted(e.isDir ? QString() : humanSize(*t, e.size)); },
                     68, 1, [](const FileItem& e) { return std::optional<VoSortKey>(e.size); }, true});
  columns.push_back({"mode", t.text(files_texts::mode), [muted](const FileItem& e) { return muted(e.modeText); }, 92, 1,
                     [](const FileItem& e) { return std::optional<VoSortKey>(e.modeText); }, false, 420});
  columns.push_back({"owner", t.text(files_texts::owner), [muted](const FileItem& e) { return muted(e.ownerText()); },
                     84, 1, [](const FileItem& e) { return std::optional<VoSortKey>(e.ownerText()); }, false, 520});
  // Sorts by the moment in milliseconds, since the shown text leaves out the year.
  columns.push_back(
      {"mod", t.text(files_texts::modified),
       [muted](const FileItem& e) { return muted(filesModifiedText(e.modified)); }, filesModifiedColumnWidth(vo), 1,
       [](const FileItem& e) { return std::optional<VoSortKey>(e.modified.toMSecsSinceEpoch()); }, false, 380});
  return columns;
}

}  // namespace quorindal
