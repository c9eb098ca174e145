/*
 * Supplies the fallback decider, a coroutine that completes with false without looking at its
 * prompt.
 */
#include "ssh/session/host_key_prompt.h"

namespace quorindal {
namespace {

QCoro::Task<bool> refuse(HostKeyPrompt) { co_return false; }

}  // namespace

HostKeyDecider refusingHostKeyDecider() { return &refuse; }

}  // namespace quorindal
