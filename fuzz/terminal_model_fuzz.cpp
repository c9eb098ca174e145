// libFuzzer target: anything a host prints, fed to TerminalModel::write as the bytes it is
// (so its UTF-8 decoding sees every malformed form and characters cut between writes). The
// first bytes choose the size and how the input is cut into writes; then the model is read
// back the ways a view reads it. An input that takes longer than 100 ms of CPU per KiB is a failure too.
#include "ssh/terminal/terminal_model.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void run(const uint8_t* data, size_t size) {
  using namespace quorindal;
  const int columns = 1 + data[0] % 120;
  const int rows = 1 + data[1] % 40;
  const size_t cut = 1 + data[2] % 64;  // bytes per write
  data += 3;
  size -= 3;
  if (size == 0) return;

  TerminalModel model(terminalWordSeparators(), columns, rows);
  model.setScrollbackLimit(200);
  QString replies;
  model.setOutputHandler([&](const QString& text) { replies += text; });
  quint64 epoch = 0;
  for (size_t at = 0; at < size; at += cut) {
    const size_t length = std::min(cut, size - at);
    model.write(QByteArrayView(reinterpret_cast<const char*>(data + at), qsizetype(length)));
    // Now and then the view changes size or takes a picture.
    const uint8_t choice = data[at];
    if (choice == 0xFE) model.resize(1 + data[(at + 1) % size] % 120, 1 + data[(at + 2) % size] % 40);
    if (choice == 0xFD) epoch = model.snapshot(epoch).epoch;
    // And now and then text of the engine's own comes between, as UTF-16 (any unit, lone
    // surrogates too).
    if (choice == 0xFC && length >= 2) {
      std::u16string units(length / 2, u'\0');
      std::memcpy(units.data(), data + at, units.size() * sizeof(char16_t));
      model.write(QStringView(units));
    }
  }
  (void)model.snapshot(0);
  const qint64 first = model.firstLine();
  const qint64 last = first + model.lineCount() - 1;
  (void)model.textBetween({first, 0}, {last, model.columns()});
  for (qint64 line = first; line <= last; line += 7) {
    (void)model.wordAt({line, int(line % (model.columns() + 4)) - 2});
    (void)model.runs(line);
  }
  model.keyPress(Qt::Key_Up, Qt::NoModifier, {});
  model.paste(QStringLiteral("pasted\n"));
  model.mouseButton(1, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const double kiB = std::max(1.0, double(size - 3) / 1024.0);
  double start = cpuSeconds();
  run(data, size);
  double perKiB = (cpuSeconds() - start) / kiB;
  // A slow run is timed twice more before it counts: the sanitizer's own housekeeping can
  // land in any one run.
  for (int again = 0; again < 2 && perKiB > 0.1; ++again) {
    start = cpuSeconds();
    run(data, size);
    perKiB = std::min(perKiB, (cpuSeconds() - start) / kiB);
  }
  if (perKiB > 0.1) {
    std::fprintf(stderr, "slow input: %.0f ms per KiB\n", perKiB * 1000);
    std::abort();
  }
  return 0;
}
