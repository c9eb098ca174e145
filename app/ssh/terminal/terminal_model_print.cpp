// Printing: characters into cells, wrapping at the right edge, combining marks, the C0 and C1
// controls, and the moves of the cursor that printing and the basic controls make.
#include "ssh/terminal/terminal_char_width.h"
#include "ssh/terminal/terminal_model.h"
#include "ssh/terminal/terminal_utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorindal {
namespace {

constexpr int kMaxMarksPerCell = 5;

// The DEC special graphics set for 0x5F-0x7E: line drawing and a few symbols.
constexpr char32_t kLineDrawing[] = {
    0x00A0, 0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, 0x2424, 0x240B,
    0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C,
    0x2524, 0x2534, 0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7,
};

// A character of printText's fast path: decoded and measured; width 0 or less for what that
// path leaves to the general one.
struct FastCharacter {
  char32_t codepoint;
  int length;
  int width;
};

// The character at `p`, with four bytes at hand. Three-byte characters (most of CJK) are
// checked and decoded from one load of four bytes, their width read from the table at once
// (they are all below U+10000); the rest goes through the general decoding. A malformed byte,
// a noncharacter or a control is left to the general path, which knows what to make of it.
inline FastCharacter readFastCharacter(const char* p) {
  quint32 word;
  std::memcpy(&word, p, sizeof word);
  const quint32 lead = word & 0xFF;
  if (lead < 0x80) return {lead, 1, lead >= 0x20 && lead != 0x7F ? 1 : -1};
  // Little-endian: the lead byte lowest. 1110xxxx 10xxxxxx 10xxxxxx.
  if ((word & 0xC0C0F0) == 0x8080E0) {
    const char32_t codepoint = (word & 0x0F) << 12 | (word & 0x3F00) >> 2 | (word & 0x3F0000) >> 16;
    const bool wellFormed = codepoint >= 0x800 && (codepoint < 0xD800 || codepoint >= 0xE000);
    if (!wellFormed || codepoint >= 0xFFFE) return {codepoint, 3, -1};
    return {codepoint, 3, terminalTabledCharWidth(codepoint)};
  }
  const terminal_utf8::Decoded decoded = terminal_utf8::decodeMultiByte(reinterpret_cast<const unsigned char*>(p));
  if (decoded.codepoint < 0xA0 || decoded.codepoint == terminal_utf8::kReplacement) return {0, 1, -1};
  return {decoded.codepoint, decoded.length, terminalCharWidth(decoded.codepoint)};
}

// Room the widening of printable ASCII may write past a line's code units: whole pieces of 16.
constexpr int kWidenOverrun = 16;

// The end of the run of printable ASCII (0x20-0x7E) from `p` on (what asciiRunEnd finds), its
// code units written to `out` as it is read, sixteen at a time while the input goes on for as
// many bytes: up to kWidenOverrun units past the run, never past `room` + kWidenOverrun. A run
// longer than `room` is read no further than `room` + 1 characters.
inline const char* widenAsciiRun(const char* p, const char* const end, char16_t* const out, int room) {
  const char* const start = p;
#if defined(__SSE2__)
  const __m128i belowSpace = _mm_set1_epi8(0x1F);
  const __m128i delete_ = _mm_set1_epi8(0x7F);
  const __m128i zero = _mm_setzero_si128();
  for (; end - p >= 16 && p - start <= room; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (p - start)), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (p - start) + 8), _mm_unpackhi_epi8(bytes, zero));
    // Signed compares: bytes from 0x80 on are negative and fail the first one.
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(bytes, belowSpace), _mm_cmplt_epi8(bytes, delete_));
    const auto mask = unsigned(_mm_movemask_epi8(printable));
    if (mask != 0xFFFF) return p + std::countr_one(mask);
  }
#endif
  for (; p < end && *p >= 0x20 && *p < 0x7F && p - start <= room; ++p) out[p - start] = char16_t(*p);
  return p;
}

// A plain SGR sequence from `p` on (the byte after ESC [): digits and ';' up to its 'm',
// whole in the input, read into `sequence` as the parser reads it (shortControlSequence).
// Null for anything else, which the parser is left to read.
inline const char* readGraphicRendition(const char* p, const char* const end, TerminalSequence& sequence) {
  int count = 0;
  p = readPlainParameters(p, end, sequence.values.data(), count);
  if (!p || *p != 'm') return nullptr;
  sequence.size = count;
  return p + 1;
}

}  // namespace

// Host output goes through the parser to the operations here (printing and the C0 and C1
// controls, the bulk of it, called directly) and to those of terminal_model_controls.cpp.
void TerminalModel::write(QByteArrayView bytes) {
  if (bytes.isEmpty()) return;
  unstagedEnd_ = 0;
  parser_.feed(bytes);
  afterInput();
}

qsizetype TerminalModel::write(QByteArrayView bytes, qint64 cells) {
  if (bytes.isEmpty()) return 0;
  workLeft_ = cells;
  unstagedEnd_ = 0;
  const qsizetype taken = parser_.feed(bytes);
  workLeft_ = std::numeric_limits<qint64>::max();
  afterInput();
  return taken;
}

void TerminalModel::write(QStringView text) {
  if (text.isEmpty()) return;
  unstagedEnd_ = 0;
  parser_.feed(text);
  afterInput();
}

void TerminalModel::execute(char32_t control) {
  switch (control) {
    case 0x07:
      pendingBells_ = 1;  // a burst of bells rings once
      break;
    case 0x08:
      if (cursorColumn_ > leftEdge()) --cursorColumn_;
      pendingWrap_ = false;
      touch();
      break;
    case 0x09:
      tab(1);
      break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
      lineFeed();
      if (inputModes_.newlineMode) carriageReturn();
      break;
    case 0x0D:
      carriageReturn();
      break;
    case 0x0E:
      shift_ = 1;
      break;
    case 0x0F:
      shift_ = 0;
      break;
    case 0x84:  // IND
      lineFeed();
      break;
    case 0x85:  // NEL
      carriageReturn();
      lineFeed();
      break;
    case 0x88:  // HTS
      tabStops_[size_t(cursorColumn_)] = true;
      break;
    case 0x8D:  // RI
      reverseIndex();
      break;
    case 0x8E:  // SS2
      singleShift_ = 2;
      break;
    case 0x8F:  // SS3
      singleShift_ = 3;
      break;
    default:
      break;
  }
}

char32_t TerminalModel::translate(char32_t codepoint) const {
  if (codepoint < 0x20 || codepoint > 0x7E) return codepoint;
  const Charset set = charsets_[size_t(singleShift_ >= 0 ? singleShift_ : shift_)];
  if (set == Charset::lineDrawing && codepoint >= 0x5F) return kLineDrawing[codepoint - 0x5F];
  if (set == Charset::british && codepoint == U'#') return 0x00A3;
  return codepoint;
}

// Colourful output prints short runs between its SGR sequences, most appended to the cursor's
// row (or over its cells) short of its edge: those are written here with few registers at
// hand, the rest by printAsciiRun.
void TerminalModel::printAscii(const char* text, qsizetype length) {
  const int from = cursorColumn_;
  if (!pendingWrap_ && !insertMode_ && singleShift_ < 0 && charsets_[size_t(shift_)] == Charset::ascii &&
      from + length < rightEdge()) {
    TerminalScreen& current = screen();
    TerminalLine& line = current.editAppending(cursorRow_, plainPen_);
    const int width = line.width();
    const auto to = int(from + length);
    TerminalCell* out = nullptr;
    if (from == width) {
      if (line.cells.capacity() >= size_t(to)) {
        out = line.cells.growWithin(size_t(length));
        TerminalScreen::noteLook(line, from, pen_, protectedPen_, plainPen_);
      }
    } else if (to <= width && line.marks.empty()) {
      // Over cells already written (a full-screen program's redraw), when it cuts no wide
      // character in half.
      TerminalCell* const cells = line.cells.data();
      if (!cells[from].isWideTail() && (to == width || !cells[to].isWideTail())) {
        out = cells + from;
        line.looksKnown = false;
      }
    }
    if (out) {
      penBits_.store(out, text, length);
      cursorColumn_ = to;
      lastPrinted_ = text[length - 1];
      touch();
      return;
    }
  }
  printAsciiRun(text, length);
}

void TerminalModel::printAsciiRun(const char* text, qsizetype length) {
  if (charsets_[size_t(shift_)] != Charset::ascii || singleShift_ >= 0 || insertMode_) {
    for (qsizetype i = 0; i < length; ++i) {
      const char32_t c = text[i];
      print(&c, 1);
    }
    return;
  }
  TerminalScreen& current = screen();
  const TerminalCellBits pen = penBits_;
  // Plain text keeps a row of plain text known as such.
  const bool plainPen = plainPen_;
  const char* p = text;
  const char* const end = text + length;
  while (p < end) {
    if (pendingWrap_) {
      if (autowrap_) {
        wrapLine();
      } else {
        p = end - 1;  // the last column takes each character in turn: only the last stays
        pendingWrap_ = false;
      }
    }
    const int edge = rightEdge();
    const int from = cursorColumn_;
    const int take = int(std::min<qsizetype>(end - p, edge - from));
    const int to = from + take;
    TerminalLine& line = current.editAppending(cursorRow_, plainPen);
    TerminalCell* out;
    if (from == line.width()) {
      // Writing on from the row's last cell (the usual case): the cells are appended.
      line.cells.reserve(size_t(columns_));
      out = line.cells.grow(size_t(take));
      TerminalScreen::noteLook(line, from, pen_, protectedPen_, plainPen_);
    } else {
      line.looksKnown = false;
      TerminalScreen::materialize(line, to);
      TerminalScreen::clearCutWideHalves(line, from, to, TerminalCell{});
      if (!line.marks.empty()) TerminalScreen::eraseMarks(line, from, to);
      out = line.cells.data() + from;
    }
    pen.store(out, p, take);
    p += take;
    if (to >= edge) {
      cursorColumn_ = edge - 1;
      pendingWrap_ = true;
    } else {
      cursorColumn_ = to;
    }
  }
  lastPrinted_ = end[-1];
  touch();
}

// A flood of short lines at the bottom of the plain primary screen, taken together: of a
// screenful and more, the lines that would scroll off before the last one is written go
// straight to the scrollback and only the last screenful is written into cells; fewer lines
// are written and scrolled in turn without the parser. What is kept, shown and stamped is
// what the lines one by one would leave.
const char* TerminalModel::printWholeLines(const char* p, const char* const end) {
  if (pendingWrap_ || top_ != 0 || bottom_ != rows_ || sideMargins_ || insertMode_ || protectedPen_ ||
      !pen_.isDefault() || singleShift_ >= 0 || charsets_[size_t(shift_)] != Charset::ascii) {
    return p;
  }
  const TerminalLine& cursorRow = primary_.row(cursorRow_);
  if (cursorRow.width() != 0 || cursorRow.wrapped || !cursorRow.plainText || !cursorRow.marks.empty()) return p;
  // Whole lines that fit the width (a longer one would wrap), each ended by CR LF.
  qsizetype lines = 0;
  const char* taken = p;
  const char* run = p;
  for (;;) {
    run = TerminalParserBase::asciiRunEnd(taken, end);
    if (run - taken > columns_ || end - run < 2 || run[0] != '\r' || run[1] != '\n') break;
    taken = run + 2;
    ++lines;
  }
  if (lines == 0) {
    // The first line goes on after its text (coloured output): the lines may go as such, or
    // else the text is printed here, as the parser would print it next, instead of being read
    // again.
    if (run != end && *run == 0x1B && run - p <= columns_) {
      if (const char* const coloured = printColouredLines(p, end); coloured != p) return coloured;
    }
    if (run != p) printAscii(p, run - p);
    return run;
  }
  const TerminalCellBits pen(pen_, false);
  const char* line = p;
  if (lines < rows_) {
    for (qsizetype i = 0; i < lines; ++i) {
      const char* const run = TerminalParserBase::asciiRunEnd(line, end);
      if (run != line) {
        TerminalLine& row = primary_.editPlain(cursorRow_);
        row.cells.reserve(size_t(columns_));
        pen.store(row.cells.grow(size_t(run - line)), line, run - line);
        lastPrinted_ = run[-1];
      }
      primary_.scrollWholeScreenUp(&scrollback_);
      line = run + 2;
    }
    touch();
    return taken;
  }
  // The rows above the cursor leave first, then the lines that scroll off in turn.
  for (int r = 0; r < rows_ - 1; ++r) scrollback_.push(primary_.row(r));
  line = scrollback_.pushTextLines(line, end, lines - (rows_ - 1), lastPrinted_);
  // The last lines stay on the screen above the cursor's row, which stays empty.
  for (int r = 0; r < rows_ - 1; ++r) {
    const char* const run = TerminalParserBase::asciiRunEnd(line, end);
    TerminalLine& row = primary_.clearedRow(r);
    if (run != line) {
      row.cells.reserve(size_t(columns_));
      pen.store(row.cells.grow(size_t(run - line)), line, run - line);
      lastPrinted_ = run[-1];
    }
    line = run + 2;
  }
  primary_.clearedRow(rows_ - 1);
  touch();
  return taken;
}

// Lines of printable ASCII in looks changed by SGR sequences between their pieces (coloured
// output: `ls --color`, compilers, logs), each ended by CR LF at the bottom of the plain primary
// screen, its cursor at the start of an empty row. A line that a screenful of such lines
// follows would only be written into cells to be scrolled off with them: it goes straight to
// the scrollback as the row would have, its pen applied as the parser would apply it. The rows
// above the cursor leave first; the last screenful less one line is left to the parser,
// written from the top of the emptied screen so that it ends at its bottom without scrolling,
// as the lines one by one would leave it. Lines are read a screenful ahead, and what is read
// past the lines taken (the pen, the last character) is set back as it was before them.
//
// A line is taken only when nothing in it can differ from the general path: no control but
// its CR LF, no sequence but a plain SGR one, no wrap (no longer than the width), and the pen
// at its line feed without a colour, which would paint the new bottom row (a look without one,
// bold say, goes on to the next line as it would).
const char* TerminalModel::stageColouredLines(const char* const p, const char* const end) {
  const auto at = quintptr(p);
  if (quintptr(end) == unstagedEnd_ && at >= unstagedFrom_ && at <= unstagedTo_) return p;
  const int rows = rows_;
  const size_t stride = size_t(columns_) + kWidenOverrun;
  if (staged_.size() != size_t(rows)) staged_.resize(size_t(rows));
  if (stagedUnits_.size() != stride * size_t(rows)) stagedUnits_.resize(stride * size_t(rows));
  TerminalSequence& sgr = stagedSequence_;
  sgr.final = U'm';
  qsizetype staged = 0;
  qsizetype taken = 0;
  size_t slot = 0;  // of the next line read, and of the oldest line read that is not taken
  const char* next = p;
  for (;;) {
    next = stageLine(next, end, staged_[slot], stagedUnits_.data() + slot * stride, sgr);
    if (!next) break;
    ++staged;
    if (++slot == size_t(rows)) slot = 0;
    if (staged < rows) continue;
    // A screenful less one line follows the line read a screenful ago: it leaves.
    if (taken == 0) {
      for (int r = 0; r < rows - 1; ++r) scrollback_.push(primary_.row(r));
    }
    const StagedLine& leaving = staged_[slot];
    scrollback_.pushText(stagedUnits_.data() + slot * stride, leaving.length, leaving.looks.data(),
                         int(leaving.looks.size()));
    ++taken;
  }
  // The parser goes on from the first line not taken, with what was before it.
  const StagedLine& first = staged_[size_t(taken % rows)];
  pen_ = first.pen;
  penChanged();
  lastPrinted_ = first.lastPrinted;
  if (taken == 0) {
    unstagedFrom_ = at;
    unstagedTo_ = quintptr(staged_[slot].start);
    unstagedEnd_ = quintptr(end);
    // A first line it cannot take, whole in the input (a full-screen program's, say): the next
    // few are likely of its kind, and go by before it tries again.
    if (staged == 0 && std::memchr(p, '\n', size_t(end - p)) != nullptr) linesBeforeStaging_ = kLinesBeforeStaging;
    return p;
  }
  for (int r = 0; r < rows; ++r) primary_.clearedRow(r);
  cursorRow_ = 0;
  touch();
  return first.start;
}

// Reads one line for stageColouredLines into `line` (its code units into `units`), the pen
// changed by its SGR sequences as the parser would change it. Returns where the next line
// starts; null for a line it cannot take, the pen then changed by what was read of it.
const char* TerminalModel::stageLine(const char* p, const char* const end, StagedLine& line, char16_t* const units,
                                     TerminalSequence& sgr) {
  line.start = p;
  line.pen = pen_;
  line.lastPrinted = lastPrinted_;
  line.looks.clear();
  int column = 0;
  for (;;) {
    const char* const run = widenAsciiRun(p, end, units + column, columns_ - column);
    if (run != p) {
      const auto length = int(run - p);
      if (length > columns_ - column) return nullptr;  // it would wrap
      // What noteLook keeps of a row's looks.
      if (line.looks.empty() ? !plainPen_ : !(line.looks.back().style == pen_)) {
        line.looks.push_back(TerminalLookRun{quint16(column), pen_, false});
      }
      column += length;
      lastPrinted_ = char32_t(static_cast<unsigned char>(run[-1]));
      p = run;
    }
    if (end - p < 2) return nullptr;
    if (p[0] == '\r') {
      if (p[1] != '\n' || !pen_.foreground.isDefault() || !pen_.background.isDefault()) return nullptr;
      line.length = column;
      return p + 2;
    }
    if (p[0] != 0x1B || p[1] != '[') return nullptr;
    p = readGraphicRendition(p + 2, end, sgr);
    if (!p) return nullptr;
    if (sgr.size == 0 || (sgr.size == 1 && sgr.values[0] <= 0)) {
      // The reset that ends most coloured pieces, at once: the pen's cell bits are made again
      // when stageColouredLines sets the pen back.
      pen_ = {};
      plainPen_ = true;  // the pen is not protected here
    } else {
      selectGraphicRendition(sgr);
    }
  }
}

// Non-ASCII output (CJK, emoji, accented text), each character decoded from the bytes,
// measured and stored in one loop with the model's state in registers, instead of decoded into
// a run first and read again by print. Appending to the cursor's row goes at once; a character
// at the edge (and the wrap before the next one) goes through printCell, which is all the
// general path would do with it. It stops at what needs more (a control, a combining mark, a
// character cut by the end, a malformed byte, a C1 control) and leaves that to the parser.
const char* TerminalModel::printText(const char* p, const char* const end) {
  if (insertMode_ || singleShift_ >= 0 || charsets_[size_t(shift_)] != Charset::ascii) return p;
  // The last bytes go the general way: the reading takes four at once.
  while (end - p >= 4) {
    p = appendText(p, end);
    if (end - p < 4) break;
    const FastCharacter next = readFastCharacter(p);
    if (next.width <= 0) break;
    lastPrinted_ = next.codepoint;
    printCell(next.codepoint, next.width);
    p += next.length;
  }
  return p;
}

// The characters of printText that fit in the cursor's row, appended to it. Returns where it
// stopped: at a character that does not fit or is not for the fast path.
const char* TerminalModel::appendText(const char* p, const char* const end) {
  if (pendingWrap_) return p;
  const int start = cursorColumn_;
  if (start != std::as_const(screen()).row(cursorRow_).width()) return p;
  const int edge = rightEdge();
  // The row is written once a first character fits.
  const FastCharacter first = readFastCharacter(p);
  if (first.width <= 0 || start + first.width >= edge) return p;
  TerminalLine& line = plainPen_ ? screen().editPlainLook(cursorRow_) : screen().edit(cursorRow_);
  line.cells.reserve(size_t(columns_));
  // Within the reserved room: the row's size is set once the run is written. A character
  // fits while a cell is left before the edge.
  TerminalCell* const row = line.cells.data();
  TerminalCell* out = row + start;
  TerminalCell* const room = row + edge - 1;
  const TerminalCellBits pen(pen_, protectedPen_);
  const std::uint8_t* const widths = terminal_width::kFirstPlanes.data();
  const char* const stop = end - 4;
  while (p <= stop) {
    quint32 word;
    std::memcpy(&word, p, sizeof word);
    // Little-endian: the lead byte lowest. 1110xxxx 10xxxxxx 10xxxxxx, most of CJK.
    if ((word & 0xC0C0F0) == 0x8080E0) {
      const char32_t codepoint = (word & 0x0F) << 12 | (word & 0x3F00) >> 2 | (word & 0x3F0000) >> 16;
      // U+0800 to U+D7FF at once; past the surrogates, up to the noncharacters.
      if (codepoint - 0x800 >= 0xD800 - 0x800 && (codepoint < 0xE000 || codepoint >= 0xFFFE)) break;
      const int width = (widths[codepoint >> 2] >> ((codepoint & 3) * 2)) & 3;
      if (width == 2) {
        if (room - out < 2) break;
        pen.storeWide(out, codepoint);
        out += 2;
      } else {
        if (width == 0 || out == room) break;
        pen.store(out++, codepoint);
      }
      p += 3;
    } else if ((word & 0x80) == 0) {
      const char32_t codepoint = word & 0xFF;
      if (codepoint - 0x20 >= 0x7F - 0x20 || out == room) break;  // a control, or the edge
      pen.store(out++, codepoint);
      ++p;
    } else {
      // 11110xxx 10xxxxxx 10xxxxxx 10xxxxxx: emoji are of the tabled planes, read at once.
      const char32_t astral =
          (word & 0x07) << 18 | (word & 0x3F00) << 4 | (word & 0x3F0000) >> 10 | (word >> 24 & 0x3F);
      const bool tabledAstral =
          (word & 0xC0C0C0F8) == 0x808080F0 && astral - 0x10000 < terminal_width::kTabled - 0x10000;
      const FastCharacter other = tabledAstral
                                      ? FastCharacter{astral, 4, (widths[astral >> 2] >> ((astral & 3) * 2)) & 3}
                                      : readFastCharacter(p);
      if (other.width <= 0 || room - out < other.width) break;
      if (other.width == 2) {
        pen.storeWide(out, other.codepoint);
      } else {
        pen.store(out, other.codepoint);
      }
      out += other.width;
      p += other.length;
    }
  }
  const auto count = int(out - (row + start));
  if (count == 0) return p;
  line.cells.grow(size_t(count));
  cursorColumn_ = start + count;
  const TerminalCell* const last = out[-1].isWideTail() ? out - 2 : out - 1;
  lastPrinted_ = last->codepoint;
  touch();
  return p;
}

void TerminalModel::print(const char32_t* codepoints, qsizetype count) {
  const TerminalCellBits pen = penBits_;
  const bool plainPen = plainPen_;
  qsizetype i = 0;
  while (i < count) {
    // Appending to the row without reaching its edge, the usual case, is done in one loop
    // with the model's state in registers; the rest goes one character at a time below.
    if (!pendingWrap_ && !insertMode_ && singleShift_ < 0 && charsets_[size_t(shift_)] == Charset::ascii) {
      const int edge = rightEdge();
      const int firstWidth = terminalCharWidth(codepoints[i]);
      int column = cursorColumn_;
      if (firstWidth != 0 && column + firstWidth < edge && column == std::as_const(screen()).row(cursorRow_).width()) {
        TerminalLine& line = plainPen ? screen().editPlainLook(cursorRow_) : screen().edit(cursorRow_);
        line.cells.reserve(size_t(columns_));
        // Within the reserved room: the row's size is set once the run is written.
        TerminalCell* out = line.cells.data() + column;
        char32_t last = 0;
        for (; i < count; ++i) {
          const char32_t codepoint = codepoints[i];
          const int width = terminalCharWidth(codepoint);
          if (width == 0 || column + width >= edge) break;
          pen.store(out, codepoint, quint8(width));
          if (width == 2) pen.store(out + 1, TerminalCell::kWideTail);
          out += width;
          column += width;
          last = codepoint;
        }
        line.cells.grow(size_t(column - cursorColumn_));
        cursorColumn_ = column;
        if (last != 0) lastPrinted_ = last;
        if (i == count) break;
      }
    }
    char32_t codepoint = codepoints[i++];
    if (codepoint < 0x80 || singleShift_ >= 0) {
      codepoint = translate(codepoint);
      singleShift_ = -1;
    }
    const int width = terminalCharWidth(codepoint);
    if (width == 0) {
      combine(codepoint);
      continue;
    }
    lastPrinted_ = codepoint;
    printCell(codepoint, width);
  }
  touch();
}

void TerminalModel::printCell(char32_t codepoint, int width) {
  if (pendingWrap_ && autowrap_) wrapLine();
  pendingWrap_ = false;
  if (width == 2) {
    if (rightEdge() - leftEdge() < 2) return;  // it can never fit
    if (cursorColumn_ + 1 >= rightEdge()) {
      // No room for both halves: the character goes to the next line, or nowhere (as xterm
      // does) when lines do not wrap; it never takes the cells before it.
      if (!autowrap_) return;
      wrapLine();
    }
  }
  const int edge = rightEdge();
  if (insertMode_) {
    spend(edge - cursorColumn_);
    screen().scroll(cursorRow_, cursorRow_ + 1, cursorColumn_, edge, 0, -width, blank(), nullptr);
  }
  // What it cuts of a wide character is blanked to the default look below.
  TerminalLine& line =
      pen_.isDefault() && !protectedPen_ ? screen().editPlainLook(cursorRow_) : screen().edit(cursorRow_);
  const int from = cursorColumn_;
  const int to = from + width;
  TerminalCell cell = penCell();
  cell.codepoint = codepoint;
  cell.width = quint8(width);
  TerminalCell tail = cell;
  tail.codepoint = TerminalCell::kWideTail;
  tail.width = 1;
  if (from == line.width()) {
    line.cells.reserve(size_t(columns_));
    line.cells.push_back(cell);
    if (width == 2) line.cells.push_back(tail);
  } else {
    TerminalScreen::materialize(line, to);
    TerminalScreen::clearCutWideHalves(line, from, to, TerminalCell{});
    if (!line.marks.empty()) TerminalScreen::eraseMarks(line, from, to);
    line.cells[size_t(from)] = cell;
    if (width == 2) line.cells[size_t(from) + 1] = tail;
  }
  if (to >= edge) {
    cursorColumn_ = edge - 1;
    pendingWrap_ = true;
  } else {
    cursorColumn_ = to;
  }
  touch();
}

void TerminalModel::combine(char32_t mark) {
  int column = pendingWrap_ ? cursorColumn_ : cursorColumn_ - 1;
  if (column < 0) return;  // nothing before it to join
  TerminalLine& line = screen().edit(cursorRow_);
  if (column >= line.width()) return;
  if (column > 0 && line.cells[size_t(column)].isWideTail()) --column;
  if (line.cells[size_t(column)].codepoint == 0) return;
  for (auto& [at, marks] : line.marks) {
    if (at != column) continue;
    if (int(marks.size()) < kMaxMarksPerCell) marks += mark;
    touch();
    return;
  }
  line.marks.emplace_back(column, std::u32string(1, mark));
  touch();
}

void TerminalModel::wrapLine() {
  const int left = sideMargins_ && cursorColumn_ >= left_ && cursorColumn_ < right_ ? left_ : 0;
  screen().setWrapped(cursorRow_);
  lineFeed();
  cursorColumn_ = left;
}

void TerminalModel::lineFeed() {
  pendingWrap_ = false;
  if (cursorRow_ == bottom_ - 1) {
    scrollUp(1);
  } else if (cursorRow_ < rows_ - 1) {
    ++cursorRow_;
  }
  touch();
}

void TerminalModel::reverseIndex() {
  pendingWrap_ = false;
  if (cursorRow_ == top_) {
    scrollDown(1);
  } else if (cursorRow_ > 0) {
    --cursorRow_;
  }
  touch();
}

void TerminalModel::carriageReturn() {
  pendingWrap_ = false;
  cursorColumn_ = leftEdge();
  touch();
}

void TerminalModel::moveCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 0, rows_ - 1);
  cursorColumn_ = std::clamp(column, 0, columns_ - 1);
  pendingWrap_ = false;
  touch();
}

void TerminalModel::moveCursorRelative(int rows, int columns) {
  int row = cursorRow_ + rows;
  if (rows < 0) row = std::max(row, cursorRow_ >= top_ ? top_ : 0);
  if (rows > 0) row = std::min(row, cursorRow_ < bottom_ ? bottom_ - 1 : rows_ - 1);
  int column = cursorColumn_ + columns;
  if (columns < 0) column = std::max(column, leftEdge());
  if (columns > 0) column = std::min(column, rightEdge() - 1);
  moveCursor(row, column);
}

void TerminalModel::setCursorPosition(int row, int column) {
  if (originMode_) {
    row = std::clamp(row + top_, top_, bottom_ - 1);
    if (sideMargins_) column = std::clamp(column + left_, left_, right_ - 1);
  }
  moveCursor(row, column);
}

void TerminalModel::tab(int count) {
  int column = cursorColumn_;
  const int last = rightEdge() - 1;
  while (count-- > 0 && column < last) {
    ++column;
    while (column < last && !tabStops_[size_t(column)]) ++column;
  }
  cursorColumn_ = column;
  touch();
}

void TerminalModel::backTab(int count) {
  int column = cursorColumn_;
  const int first = leftEdge();
  while (count-- > 0 && column > first) {
    --column;
    while (column > first && !tabStops_[size_t(column)]) --column;
  }
  cursorColumn_ = column;
  pendingWrap_ = false;
  touch();
}

void TerminalModel::scrollUp(int count) {
  if (count == 1 && top_ == 0 && bottom_ == rows_ && !sideMargins_ && blank().isPlainBlank()) {
    // The whole screen by one row, what a flood of output does line after line.
    if (altScreen_) {
      alternate_->scrollWholeScreenUp(nullptr);
    } else {
      primary_.scrollWholeScreenUp(&scrollback_);
    }
    touch();
    return;
  }
  const int left = sideMargins_ ? left_ : 0;
  const int right = sideMargins_ ? right_ : columns_;
  spend(qint64(bottom_ - top_) * (right - left));
  TerminalScreen::ScrolledOff keep;
  // Only the primary screen keeps what leaves its top, and only whole rows.
  if (!altScreen_ && top_ == 0 && left == 0 && right == columns_) {
    keep = [this](TerminalLine& row) { keepScrolledRow(row); };
  }
  screen().scroll(top_, bottom_, left, right, std::min(count, bottom_ - top_), 0, blank(), keep);
  touch();
}

void TerminalModel::scrollDown(int count) {
  const int left = sideMargins_ ? left_ : 0;
  const int right = sideMargins_ ? right_ : columns_;
  spend(qint64(bottom_ - top_) * (right - left));
  screen().scroll(top_, bottom_, left, right, -std::min(count, bottom_ - top_), 0, blank(), nullptr);
  touch();
}

void TerminalModel::repeatLast(int count) {
  // Nothing printed yet: nothing to repeat (and nothing to spin on).
  if (lastPrinted_ == 0) return;
  const int width = terminalCharWidth(lastPrinted_);
  if (width == 0) return;
  count = std::min(count, columns_ * rows_);
  spend(qint64(count) * width);
  const char32_t codepoint = lastPrinted_;
  while (count > 0) {
    // The character that reaches the edge, and the wrap before the next one, go the general
    // way; the ones before it in the row are written at once, as a fill.
    printCell(codepoint, width);
    if (--count == 0 || insertMode_) continue;  // in insert mode each one moves the rest of the row
    const int room = (rightEdge() - 1 - cursorColumn_) / width;
    if (room > 0) {
      const int taken = std::min(count, room);
      fillRepeated(codepoint, width, taken);
      count -= taken;
    } else if (!autowrap_) {
      // Lines that do not wrap: the last column takes each character in turn (a wide one
      // finds no room), and two more leave what any more would.
      for (int i = std::min(count, 2); i > 0; --i) printCell(codepoint, width);
      return;
    }
  }
}

// `count` times the character from the cursor on, every one short of the edge.
void TerminalModel::fillRepeated(char32_t codepoint, int width, int count) {
  TerminalLine& line =
      pen_.isDefault() && !protectedPen_ ? screen().editPlainLook(cursorRow_) : screen().edit(cursorRow_);
  const int from = cursorColumn_;
  const int to = from + count * width;
  TerminalScreen::materialize(line, to);
  TerminalScreen::clearCutWideHalves(line, from, to, TerminalCell{});
  if (!line.marks.empty()) TerminalScreen::eraseMarks(line, from, to);
  if (width == 1) {
    TerminalCell cell = penCell();
    cell.codepoint = codepoint;
    TerminalScreen::fill(line, from, to, cell);
  } else {
    const TerminalCellBits pen(pen_, protectedPen_);
    for (TerminalCell* out = line.cells.data() + from; out != line.cells.data() + to; out += 2) {
      pen.storeWide(out, codepoint);
    }
  }
  cursorColumn_ = to;
  touch();
}

}  // namespace quorindal
