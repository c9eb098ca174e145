// The terminal model's own cost on realistic output, beside a bare libvterm parse of the same
// bytes in the same run: plain text (this repository's sources, as `cat` prints them), `seq`,
// an SGR-heavy stream (16, 256 and true colours), CJK and emoji, full-screen programs' redraws
// (vim, less, top and tmux, recorded) and a coloured listing. Each at 80×24 and 200×50, from
// bytes (in the batcher's 256 Ki pieces, decoded by the model as it parses) to the model's
// screens and its 10,000-line scrollback. Also the memory a full scrollback of short lines takes.
#include "ssh/terminal/terminal_model.h"

#include <QDirIterator>
#include <QFile>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <vterm.h>
#include <cstring>

namespace {

using namespace quorindal;

constexpr qsizetype kStreamBytes = 8 * 1024 * 1024;

// Repeats `piece` up to the stream size.
QByteArray repeated(const QByteArray& piece) {
  QByteArray stream;
  stream.reserve(kStreamBytes + piece.size());
  while (stream.size() < kStreamBytes) stream += piece;
  return stream;
}

QByteArray plainText() {
  QByteArray text;
  QDirIterator files(QStringLiteral(QUORINDAL_SOURCE_DIR "/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                     QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext() && text.size() < kStreamBytes) {
    QFile file(files.next());
    if (file.open(QIODevice::ReadOnly)) text += file.readAll();
  }
  text.replace("\n", "\r\n");  // the terminal's line discipline adds the CR
  return repeated(text);
}

QByteArray seqOutput() {
  QByteArray text;
  for (int i = 1; text.size() < kStreamBytes; ++i) text += QByteArray::number(i) + "\r\n";
  return text;
}

QByteArray sgrHeavy() {
  QByteArray text;
  for (int i = 0; text.size() < kStreamBytes; ++i) {
    text += "\x1b[0;1;3" + QByteArray::number(i % 8) + "mbold " + QByteArray::number(i) + "\x1b[0m ";
    text += "\x1b[38;5;" + QByteArray::number(i % 256) + "mcolour-" + QByteArray::number(i % 256) + "\x1b[39m ";
    for (int c = 0; c < 12; ++c) {
      text += "\x1b[38;2;" + QByteArray::number((i * 7 + c * 20) % 256) + ';' + QByteArray::number((c * 33) % 256) +
              ";200;48;2;10;" + QByteArray::number(c * 10) + ";30m" + char('a' + c) + char('a' + c);
    }
    text += "\x1b[0m \x1b[4;9;7mdone\x1b[24;29;27m\r\n";
  }
  return text;
}

QByteArray cjkAndEmoji() {
  const QByteArray line = QString::fromUtf8(
                              "日本語のログ: 処理が完了しました ✓ 中文输出示例，包含标点。 한국어 문장입니다 "
                              "😀🚀✅🔥 emoji ok 👍🏽\r\n")
                              .toUtf8();
  return repeated(line);
}

QByteArray recordedRedraws() {
  QByteArray text;
  for (const char* name : {"vim-80x24.vt", "less-80x24.vt", "top-100x30.vt", "tmux-80x24.vt"}) {
    QFile file(QStringLiteral(QUORINDAL_SOURCE_DIR "/tests/ssh/terminal/streams/") + QLatin1String(name));
    if (file.open(QIODevice::ReadOnly)) text += file.readAll();
  }
  return repeated(text);
}

// A long listing as `ls -l --color` prints it: short lines with a coloured name in each (what
// terminal_pane_bench's flood is made of).
QByteArray colouredListing() {
  return repeated("drwxr-xr-x  2 user staff  4096 Dec 14 15:26 \x1b[1;34mbuild-output-directory\x1b[0m  ok\r\n");
}

const QByteArray& stream(int which) {
  static const QByteArray streams[] = {plainText(),   seqOutput(),       sgrHeavy(),
                                       cjkAndEmoji(), recordedRedraws(), colouredListing()};
  return streams[which];
}

const char* const kNames[] = {"plain", "seq", "sgr", "cjk_emoji", "redraws", "listing"};

// Bytes to screens, written in the batcher's 256 Ki pieces.
void BM_Model(benchmark::State& state) {
  const QByteArray& bytes = stream(int(state.range(0)));
  state.SetLabel(kNames[state.range(0)]);
  constexpr qsizetype kPiece = 256 * 1024;
  for (auto _ : state) {
    TerminalModel model(terminalWordSeparators(), int(state.range(1)), int(state.range(2)));
    for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
      model.write(QByteArrayView(bytes).sliced(at, std::min(kPiece, bytes.size() - at)));
    }
    benchmark::DoNotOptimize(model.lineCount());
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
  state.counters["stream_bytes"] = double(bytes.size());
}

// libvterm gets the bytes as a pseudo-terminal hands them over (its state breaks on one
// write of several MiB).
void writeInReads(VTerm* vterm, const QByteArray& bytes) {
  constexpr qsizetype kRead = 4096;
  for (qsizetype at = 0; at < bytes.size(); at += kRead) {
    vterm_input_write(vterm, bytes.constData() + at, size_t(std::min(kRead, bytes.size() - at)));
  }
}

// libvterm's parser alone, with parser callbacks that do nothing: it only splits the bytes
// into text and sequences (the text is not even decoded).
int text(const char*, size_t, void*) { return 1; }
int control(unsigned char, void*) { return 1; }
int escape(const char*, size_t, void*) { return 1; }
int csi(const char*, const long[], int, const char*, char, void*) { return 1; }
int osc(const char*, size_t, void*) { return 1; }
int dcs(const char*, size_t, void*) { return 1; }
int resize(int, int, void*) { return 1; }

void BM_LibvtermParse(benchmark::State& state) {
  const QByteArray& bytes = stream(int(state.range(0)));
  state.SetLabel(kNames[state.range(0)]);
  static const VTermParserCallbacks callbacks = {&text, &control, &escape, &csi, &osc, &dcs, &resize};
  for (auto _ : state) {
    VTerm* vterm = vterm_new(int(state.range(2)), int(state.range(1)));
    vterm_set_utf8(vterm, 1);
    vterm_parser_set_callbacks(vterm, &callbacks, nullptr);
    writeInReads(vterm, bytes);
    vterm_free(vterm);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

// libvterm's parser and state (decoding, character widths, the cursor, modes, the pen), with
// state callbacks that keep nothing: what an emulator built on libvterm pays before it
// stores a single cell.
void BM_LibvtermState(benchmark::State& state) {
  const QByteArray& bytes = stream(int(state.range(0)));
  state.SetLabel(kNames[state.range(0)]);
  static const VTermStateCallbacks callbacks = {
      [](VTermGlyphInfo*, VTermPos, void*) { return 1; },
      [](VTermPos, VTermPos, int, void*) { return 1; },
      [](VTermRect, int, int, void*) { return 1; },
      [](VTermRect, VTermRect, void*) { return 1; },
      [](VTermRect, int, void*) { return 1; },
      [](void*) { return 1; },
      [](VTermAttr, VTermValue*, void*) { return 1; },
      [](VTermProp, VTermValue*, void*) { return 1; },
      [](void*) { return 1; },
      [](int, int, VTermPos*, void*) { return 1; },
      [](int, const VTermLineInfo*, const VTermLineInfo*, void*) { return 1; },
  };
  for (auto _ : state) {
    VTerm* vterm = vterm_new(int(state.range(2)), int(state.range(1)));
    vterm_set_utf8(vterm, 1);
    VTermState* terminalState = vterm_obtain_state(vterm);
    vterm_state_set_callbacks(terminalState, &callbacks, nullptr);
    vterm_state_reset(terminalState, 1);
    writeInReads(vterm, bytes);
    vterm_free(vterm);
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void sizes(benchmark::internal::Benchmark* bench) {
  for (int s = 0; s < 6; ++s) {
    bench->Args({s, 80, 24});
    bench->Args({s, 200, 50});
  }
}
BENCHMARK(BM_Model)->Apply(sizes)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibvtermParse)->Apply(sizes)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibvtermState)->Apply(sizes)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// Sequences of a few bytes that fill the screen: the screen alignment (ESC # 8), a character
// repeated a screenful of times (REP), and the screen erased in colour, the cheapest of them.
// Each 64 KiB of them at 200×50 and 400×120; the counter is the time per cell written.
void BM_ScreenFilling(benchmark::State& state) {
  static const char* const kPieces[] = {"\x1b#8", "a\x1b[65535b", "\x1b[41m\x1b[2J"};
  static const char* const kLabels[] = {"alignment", "repeat", "colour_erase"};
  const QByteArray bytes = QByteArray(kPieces[state.range(0)]).repeated(int(65536 / strlen(kPieces[state.range(0)])));
  state.SetLabel(kLabels[state.range(0)]);
  const int columns = int(state.range(1));
  const int rows = int(state.range(2));
  TerminalModel model(terminalWordSeparators(), columns, rows);
  for (auto _ : state) model.write(bytes);
  const double cells = double(bytes.size()) / double(strlen(kPieces[state.range(0)])) * columns * rows;
  state.counters["ns_per_cell"] = benchmark::Counter(cells * double(state.iterations()) * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ScreenFilling)
    ->ArgsProduct({{0, 1, 2}, {200}, {50}})
    ->ArgsProduct({{0, 1, 2}, {400}, {120}})
    ->Unit(benchmark::kMillisecond);

// The heap a full scrollback of 10,000 lines of 40 characters takes at 200 columns.
void BM_ScrollbackMemory(benchmark::State& state) {
  QString text;
  for (int i = 0; i < 10000 + 50; ++i) {
    text += QStringLiteral("%1 \x1b[32mok\x1b[0m some output of forty chars").arg(i, 6, 10, QLatin1Char('0'));
    text += QStringLiteral("\r\n");
  }
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    auto model = std::make_unique<TerminalModel>(terminalWordSeparators(), 200, 50);
    model->write(text);
    const size_t after = mallinfo2().uordblks;
    state.counters["scrollback_lines"] = model->scrollbackLineCount();
    state.counters["heap_MiB"] = double(after - before) / (1024.0 * 1024.0);
  }
}
BENCHMARK(BM_ScrollbackMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
