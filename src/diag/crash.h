// The crash handler: a hardware fault (or a fatal signal sent from outside)
// leaves crash.dmp in the write folder, and a crashed or failed run hands
// over to the external reporter, crashrep, beside the game.
#pragma once

#include <string>
#include <vector>

namespace tarn {

struct CrashReporterSetup {
  bool createLog = true;    // evidence is written, and the log passed on, only with logging to file
  bool sendErrors = true;   // the reporter may send the report
  std::string projectCode;  // what the reporter sends it under
  std::string logPath;      // log.txt in the write folder
  std::string reporterPath; // the reporter program, crashrep in the game's folder
};

// The crash dump path: crash.dmp in the current folder at first, in the
// write folder once that is known.
void SetCrashDumpPath(const std::string& path);
const std::string& CrashDumpPath();
void SetCrashReporterSetup(const CrashReporterSetup& setup);

// The reporter's arguments after its program name: "LOCAL" without a log;
// "LOCAL" and the log when reports may not be sent; else the project code,
// the log and, when a dump was written, the dump.
std::vector<std::string> CrashReporterArguments(const CrashReporterSetup& setup, const std::string& dumpPath,
                                                bool dumpWritten);

// Starts the reporter once per process; false when it had already been
// started (by a crash or an earlier failure). A reporter that cannot be
// started is not noticed.
bool StartCrashReporter();

// The signal handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, on an
// alternate stack. The first such signal writes the dump (with logging on),
// starts the reporter, restores the handlers that were there before and
// raises the signal again, so the process still ends as crashed.
void InstallCrashHandler();
void RemoveCrashHandler();

}  // namespace tarn
