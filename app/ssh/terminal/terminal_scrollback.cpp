#include "ssh/terminal/terminal_scrollback.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorindal {
namespace {

// Code units that cannot come from the host (the parser turns them into U+FFFD).
constexpr char16_t kTail = 0xFFFF;  // the right half of the wide character before
constexpr char16_t kMark = 0xFFFE;  // a combining mark of the cell before follows

constexpr size_t kBlockSize = 64 * 1024;

// The last four bytes of a narrow cell of the default look: no underline, no attribute,
// width 1, not protected.
constexpr quint32 kPlainRest = 1u << 16;
constexpr quint32 kWideRest = 2u << 16;  // the same for the left half of a wide character
static_assert(offsetof(TerminalCell, style) == 4 && offsetof(TerminalCell, width) == 14 &&
              offsetof(TerminalCell, protectedCell) == 15 && sizeof(TerminalCell) == 16);

// A packed line: this header, its runs, then its code units (all 2-byte aligned).
struct Header {
  quint16 cells;
  quint16 units;
  quint16 runs;  // 0: every cell has the default look
  quint16 wrapped;
};

// A row's looks as the screen knows them are written as they are.
using Run = TerminalLookRun;

const Header& headerOf(const std::byte* record) { return *reinterpret_cast<const Header*>(record); }
const Run* runsOf(const std::byte* record) { return reinterpret_cast<const Run*>(record + sizeof(Header)); }
const char16_t* unitsOf(const std::byte* record) {
  return reinterpret_cast<const char16_t*>(record + sizeof(Header) + headerOf(record).runs * sizeof(Run));
}
size_t sizeOf(const Header& header) {
  return sizeof(Header) + header.runs * sizeof(Run) + header.units * sizeof(char16_t);
}

// The code units of cells that hold narrow characters below the surrogates (and blanks): the
// low half of each code point. The bulk of what a flood of output keeps, so eight cells at a
// time where vector registers serve, the last eight overlapping those before.
Q_ALWAYS_INLINE void writeNarrowUnits(const TerminalCell* cells, int count, char16_t* out) {
#if defined(__SSE2__)
  if (count >= 8) {
    // Interleaving the first words of two cells, then of two such pairs, then of two such
    // quadruples gathers the first words of eight cells.
    const auto firstWords = [cells](int first) {
      const auto* const in = reinterpret_cast<const __m128i*>(cells + first);
      return _mm_unpacklo_epi16(_mm_loadu_si128(in), _mm_loadu_si128(in + 1));
    };
    const auto eight = [&](int first) {
      const __m128i low = _mm_unpacklo_epi32(firstWords(first), firstWords(first + 2));
      const __m128i high = _mm_unpacklo_epi32(firstWords(first + 4), firstWords(first + 6));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + first), _mm_unpacklo_epi64(low, high));
    };
    for (int c = 0; c + 8 < count; c += 8) eight(c);
    eight(count - 8);
    return;
  }
#endif
  for (int c = 0; c < count; ++c) out[c] = char16_t(cells[c].codepoint);
}

// Where the line that starts at `p` ends: its CR, which comes before `end`.
const char* carriageReturnAt(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (const auto mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, carriageReturn)))) {
      return p + std::countr_zero(mask);
    }
  }
#endif
  while (*p != '\r') ++p;
  return p;
}

// Room a record of text may be written past its end with (the widening stores whole pieces
// of sixteen units); the next record overwrites it.
constexpr size_t kTextOverrun = 32;

}  // namespace

// Packs a line into its buffers in one pass; the record is then copied into place. The
// buffers are kept from line to line.
struct TerminalScrollback::Packer {
  std::vector<Run> runs;
  std::vector<char16_t> units;
  std::vector<std::pair<int, std::u32string>> marks;
  Header header{};

  // False for a line with nothing to keep (empty and not wrapped).
  bool pack(const TerminalLine& line) {
    const auto& cells = line.cells;
    int end = line.width();
    while (end > 0 && cells[size_t(end - 1)].isPlainBlank()) --end;
    runs.clear();
    if (end == 0 && !line.wrapped) return false;

    size_t bound = size_t(end) * 2;  // a cell takes at most two units, its marks aside
    marks.clear();
    if (!line.marks.empty()) {
      marks = line.marks;
      std::sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& mark : marks) bound += mark.second.size() * 3;
    }
    if (units.size() < bound) units.resize(bound);
    char16_t* const first = units.data();
    char16_t* out = first;
    if (marks.empty()) {
      // Narrow characters in any look, the usual line, then wide ones in the default look.
      if (packNarrowStyled(cells.data(), end, first)) {
        header = Header{quint16(end), quint16(end), quint16(runs.size()), quint16(line.wrapped)};
        return true;
      }
      if (const std::optional<int> plain = packPlain(cells.data(), end, first)) {
        runs.clear();
        header = Header{quint16(end), quint16(*plain), 0, quint16(line.wrapped)};
        return true;
      }
    }
    const auto put = [&out](char32_t c) {
      if (c >= 0x10000) {
        *out++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
        *out++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        *out++ = char16_t(c);
      }
    };
    runs.clear();  // what a fast path above began
    auto mark = marks.begin();
    bool styled = false;
    const TerminalCell* previous = nullptr;
    for (int c = 0; c < end; ++c) {
      const TerminalCell& cell = cells[size_t(c)];
      if (!previous || !(previous->style == cell.style) || previous->protectedCell != cell.protectedCell) {
        styled = styled || !cell.style.isDefault() || cell.protectedCell;
        runs.push_back(Run{quint16(c), cell.style, cell.protectedCell});
      }
      previous = &cell;
      const char32_t codepoint = cell.codepoint;
      if (codepoint < 0xD800 && cell.width == 1) {
        *out++ = char16_t(codepoint);  // a narrow character or a blank: the common case
      } else if (cell.isWideTail()) {
        const bool afterHead = c > 0 && cells[size_t(c - 1)].width == 2 && !cells[size_t(c - 1)].isWideTail();
        *out++ = afterHead ? kTail : char16_t(0);
        continue;
      } else if (cell.width == 2 && (c + 1 >= line.width() || !cells[size_t(c) + 1].isWideTail())) {
        *out++ = 0;  // torn from its other half
        continue;
      } else {
        put(codepoint);
      }
      if (mark == marks.end() || codepoint == 0) continue;
      while (mark != marks.end() && mark->first < c) ++mark;
      for (; mark != marks.end() && mark->first == c; ++mark) {
        for (const char32_t m : mark->second) {
          *out++ = kMark;
          put(m);
        }
      }
    }
    if (!styled) runs.clear();
    header = Header{quint16(end), quint16(out - first), quint16(runs.size()), quint16(line.wrapped)};
    return true;
  }
  // Writes the code units and the runs of cells that are all narrow and below the surrogates,
  // in any look (coloured output, a full-screen program's rows); false when a cell is of
  // another kind. A cell whose look is the one before's (compared as words) costs a store,
  // and the code points are checked all together at the end. Where vector registers serve,
  // eight cells at a time: their looks compared with the cells before at once, a run started
  // at each change.
  bool packNarrowStyled(const TerminalCell* cells, int count, char16_t* out) {
    runs.clear();
    int c = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i previous = zero;  // the cell before (none before the first: no look is all zero)
    // The high halves of the code points, and the low halves past U+D7FF: all zero when every
    // code point is below the surrogates.
    __m128i highHalves = zero;
    __m128i pastSurrogates = zero;
    const __m128i lastBelowSurrogates = _mm_set1_epi16(qint16(0xD7FF));
    for (; c + 8 <= count; c += 8) {
      const auto* const in = reinterpret_cast<const __m128i*>(cells + c);
      __m128i cell[8];
      __m128i same[8];  // by word: equal to the cell before's
#pragma GCC unroll 8
      for (int i = 0; i < 8; ++i) {
        cell[i] = _mm_loadu_si128(in + i);
        same[i] = _mm_cmpeq_epi32(cell[i], i == 0 ? previous : cell[i - 1]);
      }
      previous = cell[7];
      // Four bits a cell, the first for its code point.
      const auto bits = [&same](int first) {
        return quint32(_mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(same[first], same[first + 1]),
                                                         _mm_packs_epi32(same[first + 2], same[first + 3]))));
      };
      for (quint32 changed = ~(bits(0) | bits(4) << 16) & 0xEEEEEEEE; changed != 0;) {
        const int i = std::countr_zero(changed) / 4;
        if (!startRun(cells[c + i], c + i)) return false;
        changed &= ~(0xFu << (i * 4));
      }
      // Interleaving the first words of two cells, then of two such pairs, then of two such
      // quadruples gathers the code points' halves of eight cells.
      const __m128i low =
          _mm_unpacklo_epi32(_mm_unpacklo_epi16(cell[0], cell[1]), _mm_unpacklo_epi16(cell[2], cell[3]));
      const __m128i high =
          _mm_unpacklo_epi32(_mm_unpacklo_epi16(cell[4], cell[5]), _mm_unpacklo_epi16(cell[6], cell[7]));
      const __m128i lowHalves = _mm_unpacklo_epi64(low, high);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), lowHalves);
      highHalves = _mm_or_si128(highHalves, _mm_unpackhi_epi64(low, high));
      pastSurrogates = _mm_or_si128(pastSurrogates, _mm_subs_epu16(lowHalves, lastBelowSurrogates));
    }
    const __m128i outside = _mm_or_si128(highHalves, pastSurrogates);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(outside, zero)) != 0xFFFF) return false;
#endif
    quint64 lookHead = 0;  // the current run's look: the style's first four bytes ...
    quint64 lookTail = 0;  // ... and the rest with the width and the protection (never 0)
    if (c > 0) {
      std::memcpy(&lookHead, reinterpret_cast<const char*>(&cells[c - 1]) + 4, 4);
      std::memcpy(&lookTail, reinterpret_cast<const char*>(&cells[c - 1]) + 8, sizeof lookTail);
    }
    quint64 above = 0;  // bits from 16 on: a code point from the surrogates on
    for (; c < count; ++c) {
      quint64 head;
      quint64 tail;
      std::memcpy(&head, &cells[c], sizeof head);
      std::memcpy(&tail, reinterpret_cast<const char*>(&cells[c]) + sizeof head, sizeof tail);
      above |= (head & 0xFFFFFFFF) + (0x10000 - 0xD800);
      out[c] = char16_t(head);
      if (head >> 32 != lookHead || tail != lookTail) {
        if (!startRun(cells[c], c)) return false;
        lookHead = head >> 32;
        lookTail = tail;
      }
    }
    if (above >> 16 != 0) return false;
    if (runs.size() == 1 && runs.front().style.isDefault() && !runs.front().protectedCell) runs.clear();
    return true;
  }
  // A run from a narrow cell on; false for a cell of another width.
  bool startRun(const TerminalCell& cell, int column) {
    if (cell.width != 1) return false;
    runs.push_back(Run{quint16(column), cell.style, cell.protectedCell});
    return true;
  }
  // Writes the code units of cells that all have the default look, narrow and wide characters
  // alike; none when one has another look or a wide character is torn. Returns the count.
  static std::optional<int> packPlain(const TerminalCell* cells, int count, char16_t* out) {
    char16_t* const first = out;
    for (int c = 0; c < count; ++c) {
      // Everything after the character: a default style, width 1 or 2, not protected.
      quint64 look;
      quint32 rest;
      std::memcpy(&look, reinterpret_cast<const char*>(&cells[c]) + 4, sizeof look);
      std::memcpy(&rest, reinterpret_cast<const char*>(&cells[c]) + 12, sizeof rest);
      if (look != 0) return std::nullopt;
      const char32_t codepoint = cells[c].codepoint;
      if (rest == kPlainRest) {
        if (codepoint < 0xD800) {
          *out++ = char16_t(codepoint);
          continue;
        }
        if (codepoint != TerminalCell::kWideTail || c == 0 || cells[c - 1].width != 2) return std::nullopt;
        *out++ = kTail;
        continue;
      }
      if (rest != kWideRest || c + 1 >= count || !cells[c + 1].isWideTail() || codepoint >= 0x110000)
        return std::nullopt;
      if (codepoint >= 0x10000) {
        *out++ = char16_t(0xD800 + ((codepoint - 0x10000) >> 10));
        *out++ = char16_t(0xDC00 + ((codepoint - 0x10000) & 0x3FF));
      } else {
        *out++ = char16_t(codepoint);
      }
    }
    return int(out - first);
  }
  size_t size() const { return sizeOf(header); }
  void write(std::byte* out) const {
    std::memcpy(out, &header, sizeof header);
    if (header.runs > 0) std::memcpy(out + sizeof(Header), runs.data(), header.runs * sizeof(Run));
    if (header.units > 0) {
      std::memcpy(out + sizeof(Header) + header.runs * sizeof(Run), units.data(), header.units * sizeof(char16_t));
    }
  }
};

void TerminalScrollback::Records::grow(size_t limit) {
  size_t capacity = std::max<size_t>(slots_.size() * 2, 64);
  if (slots_.size() < limit) capacity = std::min(capacity, limit);
  std::vector<const std::byte*> slots(capacity);
  for (size_t i = 0; i < size_; ++i) slots[i] = (*this)[i];
  slots_ = std::move(slots);
  capacity_ = capacity;
  first_ = 0;
}

void TerminalScrollback::Records::clear() {
  slots_ = {};
  capacity_ = 0;
  first_ = 0;
  size_ = 0;
}

TerminalScrollback::TerminalScrollback(int limit) : packer_(std::make_unique<Packer>()), limit_(limit) {}

TerminalScrollback::~TerminalScrollback() = default;

std::unique_ptr<std::byte[]> TerminalScrollback::pack(const TerminalLine& line) {
  Packer packer;
  if (!packer.pack(line)) return {};
  auto record = std::make_unique_for_overwrite<std::byte[]>(packer.size());
  packer.write(record.get());
  return record;
}

TerminalLine TerminalScrollback::expand(const std::byte* record) {
  TerminalLine line;
  if (!record) return line;
  const Header& h = headerOf(record);
  line.wrapped = h.wrapped != 0;
  line.cells.resize(h.cells);
  const char16_t* u = unitsOf(record);
  const auto codepointAt = [&](int& i) -> char32_t {
    const char32_t c = u[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < h.units) return 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
    return c;
  };
  int column = 0;
  for (int i = 0; i < h.units; ++i) {
    if (u[i] == kMark) {
      if (++i >= h.units) break;
      const char32_t mark = codepointAt(i);
      if (column == 0) continue;
      if (!line.marks.empty() && line.marks.back().first == column - 1) {
        line.marks.back().second += mark;
      } else {
        line.marks.emplace_back(column - 1, std::u32string(1, mark));
      }
      continue;
    }
    if (column >= h.cells) break;
    TerminalCell& cell = line.cells[size_t(column)];
    if (u[i] == kTail) {
      cell.codepoint = TerminalCell::kWideTail;
      if (column > 0) line.cells[size_t(column - 1)].width = 2;
    } else {
      cell.codepoint = codepointAt(i);
    }
    ++column;
  }
  const Run* run = runsOf(record);
  for (int r = 0; r < h.runs; ++r) {
    const int end = r + 1 < h.runs ? run[r + 1].column : h.cells;
    for (int c = run[r].column; c < end; ++c) {
      line.cells[size_t(c)].style = run[r].style;
      line.cells[size_t(c)].protectedCell = run[r].protectedCell;
    }
  }
  return line;
}

QString TerminalScrollback::text(const std::byte* record) {
  if (!record) return {};
  const Header& h = headerOf(record);
  const char16_t* u = unitsOf(record);
  QString text(qsizetype(h.units), Qt::Uninitialized);
  QChar* out = text.data();
  qsizetype length = 0;
  qsizetype kept = 0;  // the length up to the last cell that is not blank
  for (int i = 0; i < h.units; ++i) {
    const char16_t c = u[i];
    if (c == kTail || c == kMark) continue;
    out[length++] = c == 0 ? QLatin1Char(' ') : QChar(c);
    if (c != 0 && c != u' ') kept = length;
  }
  text.truncate(kept);
  return text;
}

bool TerminalScrollback::wrapped(int index) const {
  const std::byte* record = lines_[size_t(index)];
  return record && headerOf(record).wrapped != 0;
}

TerminalScrollback::Block* TerminalScrollback::addBlock(size_t size) {
  Block block;
  if (spare_.bytes && spare_.capacity >= size) {
    block = std::move(spare_);
    spare_ = {};
  } else {
    block.capacity = std::max(kBlockSize, size);
    block.bytes = std::make_unique_for_overwrite<std::byte[]>(block.capacity);
  }
  block.used = 0;
  block.lines = 0;
  // A deque keeps its elements in place as it grows at either end.
  newest_ = &blocks_.emplace_back(std::move(block));
  return newest_;
}

// Room for one more line: the oldest goes when the scrollback is full. False with a limit of
// 0, where the line goes at once.
bool TerminalScrollback::makeRoom() {
  if (lines_.size() < size_t(limit_)) return true;
  if (limit_ == 0) {
    ++dropped_;
    return false;
  }
  dropOldest();
  return true;
}

void TerminalScrollback::push(const TerminalLine& line) {
  if (makeRoom()) lines_.push_back(place(line), size_t(limit_));
}

// The line's record in the newest block; none for an empty line.
const std::byte* TerminalScrollback::place(const TerminalLine& line) {
  if ((line.plainText || line.plainLook) && line.marks.empty()) {
    // A row of the default look, what a flood of output scrolls off: packed in place, without
    // the packer's pass over each cell's look.
    const TerminalCell* const cells = line.cells.data();
    int end = line.width();
    while (end > 0 && cells[end - 1].codepoint == 0) --end;
    if (end == 0 && !line.wrapped) return nullptr;
    return line.plainText ? placeNarrow(cells, end, line.wrapped) : placeWide(cells, end, line.wrapped);
  }
  if (line.looksKnown && line.marks.empty() && !line.looks.empty()) return placeLooks(line);
  if (!packer_->pack(line)) return nullptr;
  std::byte* record = reserve(packer_->size());
  packer_->write(record);
  return record;
}

// Narrow characters below the surrogates only: a unit per cell.
std::byte* TerminalScrollback::placeNarrow(const TerminalCell* cells, int count, bool wrapped) {
  const Header header{quint16(count), quint16(count), 0, quint16(wrapped)};
  std::byte* record = reserve(sizeOf(header));
  std::memcpy(record, &header, sizeof header);
  writeNarrowUnits(cells, count, reinterpret_cast<char16_t*>(record + sizeof header));
  return record;
}

// Narrow characters below the surrogates in the looks the screen kept for the row (coloured
// output): a unit per cell, and the looks as they are.
std::byte* TerminalScrollback::placeLooks(const TerminalLine& line) {
  const TerminalCell* const cells = line.cells.data();
  int end = line.width();
  while (end > 0 && cells[end - 1].isPlainBlank()) --end;
  if (end == 0 && !line.wrapped) return nullptr;
  const TerminalLookRun* const looks = line.looks.data();
  auto count = int(line.looks.size());
  while (count > 0 && looks[count - 1].column >= end) --count;
  std::byte* record = nullptr;
  writeNarrowUnits(cells, end, placeLookedRecord(end, line.wrapped, looks, count, record));
  return record;
}

// A record of `length` narrow units in these looks: its header and looks written, the place of
// its units returned. The cells before the first look have the default one: a run of their own
// when there are any. Inlined into both: a flood of coloured lines goes through it line by line.
[[gnu::always_inline]] char16_t* TerminalScrollback::placeLookedRecord(int length, bool wrapped,
                                                                       const TerminalLookRun* looks, int count,
                                                                       std::byte*& record) {
  const int leading = count > 0 && looks[0].column > 0 ? 1 : 0;
  const Header header{quint16(length), quint16(length), quint16(leading + count), quint16(wrapped)};
  record = reserve(sizeOf(header));
  std::memcpy(record, &header, sizeof header);
  std::byte* out = record + sizeof header;
  if (leading > 0) {
    const Run plain{0, TerminalStyle{}, false};
    std::memcpy(out, &plain, sizeof plain);
    out += sizeof(Run);
  }
  if (count > 0) std::memcpy(out, looks, size_t(count) * sizeof(Run));
  return reinterpret_cast<char16_t*>(out + size_t(count) * sizeof(Run));
}

// The record placeLooks would make of a row holding the text in these looks.
void TerminalScrollback::pushText(const char16_t* units, int length, const TerminalLookRun* looks, int count) {
  // Full, the usual case in a flood: the line takes the slot of the oldest, which goes.
  const bool replacing = lines_.full() && lines_.size() == size_t(limit_);
  if (replacing) {
    if (const std::byte* const oldest = lines_.front(); oldest && --blocks_.front().lines == 0) releaseOldestBlock();
    ++dropped_;
  } else if (!makeRoom()) {
    return;
  }
  std::byte* record = nullptr;
  if (length > 0) {
    std::memcpy(placeLookedRecord(length, false, looks, count, record), units, size_t(length) * sizeof(char16_t));
  }
  if (replacing) {
    lines_.replaceOldest(record);
  } else {
    lines_.push_back(record, size_t(limit_));
  }
}

// Wide characters too (CJK and emoji output): written in room for the most units, the rest
// given back. A blank, a narrow character or a wide one's left half below U+10000 is its low
// half, and so is a wide character's tail (kWideTail's low half is kTail): where vector
// registers serve, eight cells at a time unless one holds a character past U+FFFF.
std::byte* TerminalScrollback::placeWide(const TerminalCell* cells, int count, bool wrapped) {
  static_assert(char16_t(TerminalCell::kWideTail) == kTail && TerminalCell::kWideTail >> 16 == 0xFFFF);
  std::byte* record = reserve(sizeof(Header) + size_t(count) * 2 * sizeof(char16_t));
  auto* const first = reinterpret_cast<char16_t*>(record + sizeof(Header));
  char16_t* out = first;
  const auto put = [&out](char32_t codepoint) {
    if (codepoint < 0x10000 || codepoint == TerminalCell::kWideTail) {
      *out++ = char16_t(codepoint);
    } else {
      *out++ = char16_t(0xD800 + ((codepoint - 0x10000) >> 10));
      *out++ = char16_t(0xDC00 + ((codepoint - 0x10000) & 0x3FF));
    }
  };
  int c = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_cmpeq_epi8(zero, zero);
  // The first words of two cells, then of two such pairs, then of two such quadruples.
  const auto halves = [cells](int at) {
    const auto* const in = reinterpret_cast<const __m128i*>(cells + at);
    return _mm_unpacklo_epi16(_mm_loadu_si128(in), _mm_loadu_si128(in + 1));
  };
  for (; c + 8 <= count; c += 8) {
    const __m128i low = _mm_unpacklo_epi32(halves(c), halves(c + 2));
    const __m128i high = _mm_unpacklo_epi32(halves(c + 4), halves(c + 6));
    const __m128i highHalves = _mm_unpackhi_epi64(low, high);
    const __m128i inPlane = _mm_or_si128(_mm_cmpeq_epi16(highHalves, zero), _mm_cmpeq_epi16(highHalves, ones));
    if (_mm_movemask_epi8(inPlane) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi64(low, high));
      out += 8;
    } else {
      for (int i = c; i < c + 8; ++i) put(cells[i].codepoint);
    }
  }
#endif
  for (; c < count; ++c) put(cells[c].codepoint);
  const Header header{quint16(count), quint16(out - first), 0, quint16(wrapped)};
  std::memcpy(record, &header, sizeof header);
  newest_->used -= size_t(count) * 2 * sizeof(char16_t) - header.units * sizeof(char16_t);
  return record;
}

// A line of printable ASCII as its record: sixteen characters at a time while the text goes
// on for as many bytes (past the line: the units written past it are overwritten).
Q_ALWAYS_INLINE std::byte* TerminalScrollback::placeText(const char* text, int length, const char* end) {
  const Header header{quint16(length), quint16(length), 0, 0};
  const size_t size = sizeOf(header);
  Block* block = newest_;
  if (!block || block->capacity - block->used < size + kTextOverrun) block = addBlock(size + kTextOverrun);
  std::byte* const record = block->bytes.get() + block->used;
  block->used += size;
  ++block->lines;
  std::memcpy(record, &header, sizeof header);
  auto* const out = reinterpret_cast<char16_t*>(record + sizeof header);
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i < length && end - (text + i) >= 16; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
  }
#endif
  for (; i < length; ++i) out[i] = char16_t(static_cast<unsigned char>(text[i]));
  return record;
}

// A flood of short lines goes through here: each line's steps are made here, in one loop.
const char* TerminalScrollback::pushTextLines(const char* p, const char* const end, qsizetype count, char32_t& last) {
  const char* lastEnd = nullptr;
  // Lines are added until the scrollback is full ...
  for (; count > 0 && !(lines_.full() && lines_.size() == size_t(limit_)); --count) {
    const char* const lineEnd = carriageReturnAt(p, end);
    const int length = int(lineEnd - p);
    if (makeRoom()) lines_.push_back(length > 0 ? placeText(p, length, end) : nullptr, size_t(limit_));
    if (length > 0) lastEnd = lineEnd;
    p = lineEnd + 2;
  }
  // ... then each takes the slot of the oldest, which goes: the usual case.
  dropped_ += count;
  for (; count > 0; --count) {
    const char* const lineEnd = carriageReturnAt(p, end);
    const int length = int(lineEnd - p);
    if (const std::byte* const oldest = lines_.front(); oldest && --blocks_.front().lines == 0) releaseOldestBlock();
    lines_.replaceOldest(length > 0 ? placeText(p, length, end) : nullptr);
    if (length > 0) lastEnd = lineEnd;
    p = lineEnd + 2;
  }
  if (lastEnd) last = char32_t(static_cast<unsigned char>(lastEnd[-1]));
  return p;
}

// Every line of the oldest block went: it is kept for reuse.
void TerminalScrollback::releaseOldestBlock() {
  Block& oldest = blocks_.front();
  if (!spare_.bytes || oldest.capacity > spare_.capacity) spare_ = std::move(oldest);
  if (newest_ == &oldest) newest_ = nullptr;
  blocks_.pop_front();
}

void TerminalScrollback::setLimit(int limit) {
  limit_ = std::max(limit, 0);
  while (int(lines_.size()) > limit_) dropOldest();
  if (lines_.empty()) {
    lines_.clear();
    blocks_.clear();
    newest_ = nullptr;
    spare_ = {};
  }
}

TerminalLine TerminalScrollback::takeNewest() {
  const std::byte* record = lines_.back();
  TerminalLine line = expand(record);
  lines_.pop_back();
  if (record) {
    newest_->used = size_t(record - newest_->bytes.get());
    if (--newest_->lines == 0) {
      blocks_.pop_back();
      newest_ = blocks_.empty() ? nullptr : &blocks_.back();
    }
  }
  return line;
}

size_t TerminalScrollback::heapSize() const {
  size_t total = lines_.capacity() * sizeof(const std::byte*) + spare_.capacity;
  for (const Block& block : blocks_) total += block.capacity;
  return total;
}

}  // namespace quorindal
