// The fatal-signal handler: dump, reporter, then the signal again with the
// handlers that were there before, so the process ends as crashed.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "diag/crash.h"
#include "diag/crash_dump.h"
#include "diag/crash_state.h"
#include "diag/stack_walk.h"

namespace tarn {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr size_t kAltStackBytes = 256 * 1024;
// A handler that has not ended after this long (a lock held by the crashed
// code, a walk that loops) is ended by the alarm's default action.
constexpr unsigned kHandlerSeconds = 10;

struct sigaction previousActions[kSignalCount];
stack_t previousAltStack;
void* altStack = nullptr;
bool installed = false;
volatile sig_atomic_t handlerDepth = 0;
volatile int dumpFd = -1;

void RestorePreviousHandlers() {
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &previousActions[i], nullptr);
}

void Say(const char* text) { (void)!write(STDERR_FILENO, text, strlen(text)); }

// Writes crash.dmp when logging is on and the handler is armed; the dump
// path was fixed before the crash.
void WriteDump(int signalNumber, siginfo_t* info, void* context) {
  crash::State& state = crash::Shared();
  if (!state.setup.createLog || !state.armed) return;
  state.armed = 0;
  int fd = open(state.dumpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_SYNC, 0600);
  if (fd < 0) return;
  dumpFd = fd;
  Say("writing crash dump\n");
  crash::WriteCrashDump(fd, signalNumber, info, context, "EngineMain");
  dumpFd = -1;
  close(fd);
  state.dumpWritten = 1;
}

// A fault while the handler runs (the walk met a stack too damaged to read):
// the dump so far is kept with a note, the reporter still starts, and the
// process ends.
void FaultInsideHandler(int signalNumber) {
  if (handlerDepth == 2) {
    int fd = dumpFd;
    if (fd >= 0) {
      const char note[] = "stack walk ended by a fault inside the crash handler\nend of dump\n";
      (void)!write(fd, note, sizeof note - 1);
      close(fd);
      dumpFd = -1;
      crash::Shared().dumpWritten = 1;
    }
    crash::StartReporterOnce(crash::Shared().dumpWritten != 0);
  }
  RestorePreviousHandlers();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
  _exit(128 + signalNumber);
}

void OnFatalSignal(int signalNumber, siginfo_t* info, void* context) {
  if (++handlerDepth > 1) FaultInsideHandler(signalNumber);
  alarm(kHandlerSeconds);
  WriteDump(signalNumber, info, context);
  crash::StartReporterOnce(crash::Shared().dumpWritten != 0);
  RestorePreviousHandlers();
  // Delivered at once (this handler does not block its signal); a fault
  // sent back to a handler that ignores it comes again on return.
  raise(signalNumber);
}

}  // namespace

void InstallCrashHandler() {
  if (installed) return;
  crash::LoadStackWalker();
  altStack = mmap(nullptr, kAltStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (altStack != MAP_FAILED) {
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = kAltStackBytes;
    sigaltstack(&stack, &previousAltStack);
  } else {
    altStack = nullptr;
  }
  struct sigaction action{};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &previousActions[i]);
  installed = true;
}

void RemoveCrashHandler() {
  if (!installed) return;
  RestorePreviousHandlers();
  if (altStack) {
    sigaltstack(&previousAltStack, nullptr);
    munmap(altStack, kAltStackBytes);
    altStack = nullptr;
  }
  installed = false;
}

}  // namespace tarn
