/*
 * Loads three libunwind functions with dlopen and dlsym before any crash, then uses them from the
 * signal handler to walk the faulting thread's stack. The loaded functions are kept in a
 * file-level struct. If the library could not be loaded, or the unwinder cannot start, the walk
 * returns only the frame taken from the signal's context.
 */
#include "diag/stack_walk.h"

#include <dlfcn.h>
#include <ucontext.h>

#define UNW_LOCAL_ONLY
#include <libunwind.h>

namespace tarn::crash {

namespace {

// Two levels, so the argument is expanded before it is turned into text: a function name that
// libunwind's header defines as a macro is looked up under its expansion.
#define TARN_NAME_OF(fn) TARN_NAME_TEXT(fn)
#define TARN_NAME_TEXT(fn) #fn

using InitLocal2 = int (*)(unw_cursor_t*, unw_context_t*, int);
using Step = int (*)(unw_cursor_t*);
using GetReg = int (*)(unw_cursor_t*, unw_regnum_t, unw_word_t*);

struct Unwinder {
  InitLocal2 initLocal2 = nullptr;
  Step step = nullptr;
  GetReg getReg = nullptr;
};
Unwinder unwinder;

// The interrupted code's instruction and stack pointers; zeros on a
// processor this file does not know.
StackFrame ContextFrame(const ucontext_t* context) {
  StackFrame frame;
#if defined(__x86_64__)
  frame.pc = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
  frame.sp = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  frame.pc = static_cast<uintptr_t>(context->uc_mcontext.pc);
  frame.sp = static_cast<uintptr_t>(context->uc_mcontext.sp);
#else
  (void)context;
#endif
  return frame;
}

}  // namespace

bool LoadStackWalker() {
  // Already loaded: the library is not opened again.
  if (unwinder.initLocal2) return true;
  void* library = dlopen("libunwind.so.8", RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  Unwinder loaded;
  loaded.initLocal2 = reinterpret_cast<InitLocal2>(dlsym(library, TARN_NAME_OF(unw_init_local2)));
  loaded.step = reinterpret_cast<Step>(dlsym(library, TARN_NAME_OF(unw_step)));
  loaded.getReg = reinterpret_cast<GetReg>(dlsym(library, TARN_NAME_OF(unw_get_reg)));
  if (!loaded.initLocal2 || !loaded.step || !loaded.getReg) return false;
  // Set only once all three functions are found, so the handler never sees a partly filled
  // unwinder.
  unwinder = loaded;  // the library stays loaded for the life of the process
  return true;
}

int WalkSignalStack(void* signalContext, StackFrame* frames, int limit) {
  auto* context = static_cast<ucontext_t*>(signalContext);
  if (limit <= 0 || !context) return 0;
  // The context's own frame, kept as the result whenever the unwinder is missing or fails.
  frames[0] = ContextFrame(context);
  if (!unwinder.initLocal2) return 1;
  unw_cursor_t cursor;
  // On this host libunwind's context is the signal's ucontext_t.
  if (unwinder.initLocal2(&cursor, context, UNW_INIT_SIGNAL_FRAME) != 0) return 1;
  // Counting from zero, so the first unwound frame overwrites frames[0].
  int count = 0;
  do {
    unw_word_t pc = 0, sp = 0;
    // A failed read or a zero pc ends the walk.
    if (unwinder.getReg(&cursor, UNW_REG_IP, &pc) != 0 || pc == 0) break;
    unwinder.getReg(&cursor, UNW_REG_SP, &sp);
    frames[count].pc = static_cast<uintptr_t>(pc);
    frames[count].sp = static_cast<uintptr_t>(sp);
    ++count;
  } while (count < limit && unwinder.step(&cursor) > 0);
  // When the very first read fails, count is 0 but frames[0] still holds the context's frame, so 1
  // is returned.
  return count > 0 ? count : 1;
}

}  // namespace tarn::crash
