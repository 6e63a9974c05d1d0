// What the crash handler and the reporter start share. The signal handler
// reads it without allocating: the reporter's argument vectors for both
// cases (dump written or not) are made ready whenever the setup changes.
#pragma once

#include <csignal>
#include <string>
#include <vector>

#include "diag/crash.h"

namespace tarn::crash {

struct PreparedCommand {
  std::vector<std::string> words;  // program, then its arguments
  std::vector<char*> argv;         // pointers into words, ending in null
};

struct State {
  std::string dumpPath = "crash.dmp";
  CrashReporterSetup setup;
  PreparedCommand withDump, withoutDump;
  volatile sig_atomic_t armed = 1;
  volatile sig_atomic_t dumpWritten = 0;
  volatile sig_atomic_t reporterStarted = 0;
};

State& Shared();

// Starts the prepared command detached (a grandchild, so nothing is left to
// reap) without allocating or taking locks: safe inside a signal handler.
void SpawnDetached(const PreparedCommand& command);

// Marks the reporter started and starts it with the command for the given
// case; false when it had been started already. Signal safe.
bool StartReporterOnce(bool dumpWritten);

}  // namespace tarn::crash
