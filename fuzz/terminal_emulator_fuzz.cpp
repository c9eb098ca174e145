// libFuzzer target: anything a host prints, given to a TerminalEmulator as a link gives it
// (chunks from the reader, the engine's own notes between them), while the view resizes it,
// takes pictures of it and flushes it as the UI thread does. The first bytes choose the size
// and how the input is cut. Failures besides the sanitizers' findings:
// - more than 100 ms of CPU per KiB of input (the process's, so the parser's thread counts);
// - a flush or a snapshot holding the calling thread (the UI thread) more than 250 ms: a
//   frame and a slice, with room for the sanitizers and a busy machine (a wait was seconds).
#include "ssh/terminal/terminal_emulator.h"
#include "ssh/terminal/terminal_model.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLongestWait = std::chrono::milliseconds(250);
constexpr double kLongestSecondsPerKiB = 0.1;

// Times a call on the calling thread; a long one is a failure.
template <typename Call>
auto timed(const char* what, Call&& call) {
  const auto start = Clock::now();
  auto result = call();
  const auto took = Clock::now() - start;
  if (took > kLongestWait) {
    std::fprintf(stderr, "%s held the caller %lld ms\n", what,
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    std::abort();
  }
  return result;
}

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void run(const uint8_t* data, size_t size) {
  using namespace quorindal;
  const int columns = 1 + data[0] % 250;
  const int rows = 1 + data[1] % 80;
  const size_t cut = 1 + data[2] % 64;  // bytes per chunk
  data += 3;
  size -= 3;

  TerminalEmulator emulator(columns, rows);
  emulator.setOutputHandler([](const QString&) {});
  quint64 epoch = 0;
  for (size_t at = 0; at < size; at += cut) {
    const size_t length = std::min(cut, size - at);
    emulator.add(QByteArrayView(reinterpret_cast<const char*>(data + at), qsizetype(length)));
    const uint8_t choice = data[at];
    if (choice == 0xFE) emulator.resize(1 + data[(at + 1) % size] % 250, 1 + data[(at + 2) % size] % 80);
    if (choice == 0xFD) epoch = timed("a snapshot", [&] { return emulator.snapshot(epoch).epoch; });
    if (choice == 0xFC) emulator.addText(QStringLiteral("[note]"));
    if (choice == 0xFB) timed("a flush", [&] { return emulator.flush(); });
  }
  timed("the last flush", [&] { return emulator.dispose(); });
  // What the parser still has to do goes on while the view looks, a frame at a time.
  while (!emulator.hasParsedAll()) {
    epoch = timed("a snapshot", [&] { return emulator.snapshot(epoch).epoch; });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  (void)emulator.screenText();
  // Replies and signals queued for this thread.
  QCoreApplication::processEvents();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const double kiB = std::max(1.0, double(size - 3) / 1024.0);
  const double start = cpuSeconds();
  run(data, size);
  const double perKiB = (cpuSeconds() - start) / kiB;
  if (perKiB > kLongestSecondsPerKiB) {
    std::fprintf(stderr, "slow input: %.0f ms per KiB\n", perKiB * 1000);
    std::abort();
  }
  return 0;
}
