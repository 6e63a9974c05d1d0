// crash.dmp: a text report of a fatal signal, written from inside the signal
// handler with async-signal-safe calls only (no allocation, no stdio).
//
//   tarn crash dump 1
//   signal 11 SIGSEGV
//   code 1
//   sender 0                 (the sending process for a signal from outside)
//   address 0x0000000000000000
//   location EngineMain
//   process 1234
//   thread 1234
//   register rip 0x...       (one line each)
//   frame 0x<pc> 0x<sp>      (the faulting thread, innermost first)
//   thread-id 1240           (every thread of the process)
//   maps                     (then /proc/self/maps as it was)
//   end of maps
#pragma once

#include <signal.h>

namespace tarn::crash {

// Writes the report into the open file; false when a write failed.
bool WriteCrashDump(int fd, int signalNumber, const siginfo_t* info, void* signalContext, const char* location);

// The signal's name ("SIGSEGV"), or "signal" for others.
const char* SignalName(int signalNumber);

}  // namespace tarn::crash
