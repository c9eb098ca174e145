#include "core/after_first_frame.h"

#include <QPointer>

#include <utility>
#include <vector>

namespace quorindal {
namespace {

struct Held {
  QPointer<QObject> context;
  std::function<void()> work;
};

struct State {
  bool holding = false;
  std::vector<Held> held;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void afterFirstFrame(QObject* context, std::function<void()> work) {
  if (!state().holding) {
    work();
    return;
  }
  state().held.push_back({context, std::move(work)});
}

void holdUntilFirstFrame() { state().holding = true; }

void firstFrameShown() {
  State& s = state();
  s.holding = false;
  // Taken out first: a piece of work may hand in more, which then runs at once.
  std::vector<Held> held = std::exchange(s.held, {});
  for (Held& each : held) {
    if (each.context) each.work();
  }
}

bool holdingUntilFirstFrame() { return state().holding; }

}  // namespace quorindal
