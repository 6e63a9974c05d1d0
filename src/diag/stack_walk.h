// Walks the stack of a thread stopped by a signal, from the signal's
// context, with libunwind (loaded privately, so its own _Unwind_ functions do
// not stand in for the C++ runtime's).
#pragma once

#include <cstdint>

namespace tarn::crash {

struct StackFrame {
  uintptr_t pc = 0;
  uintptr_t sp = 0;
};

// Loads the unwinder; call outside any signal handler. False when the host
// has no libunwind (the walk then gives only the faulting frame).
bool LoadStackWalker();

// Fills up to 'limit' frames, innermost first, from a signal's context
// (a ucontext_t); returns how many. Signal safe once the walker is loaded.
int WalkSignalStack(void* signalContext, StackFrame* frames, int limit);

}  // namespace tarn::crash
