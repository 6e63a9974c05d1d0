// What the reporter makes of a crash: the readable crash.txt, and the
// report folder crash_reports/<date-time>/ in the write folder that keeps the
// log, the dump and the text together.
#pragma once

#include <string>
#include <vector>

#include "crashrep/dump_file.h"
#include "crashrep/symbols.h"

namespace crashrep {

// What the engine passed: "LOCAL" [log], or project code, log [, dump].
struct Arguments {
  bool local = true;        // the report may not be sent
  std::string projectCode;  // empty with LOCAL
  std::string logPath;      // empty: no log was written
  std::string dumpPath;     // empty: none passed (a dump beside the log is still looked for)
};

// False for a command line of none of the four forms.
bool ParseArguments(const std::vector<std::string>& words, Arguments& arguments);

// crash.txt: the signal, the faulting thread's stack with function names and
// source lines, the registers and the other threads.
std::string CrashText(const CrashDump& dump, const std::vector<FrameName>& frames);

// Makes crash_reports/<stamp>/ in the write folder (a second report of the
// same second gets "_2", ...) and moves or copies the files there; returns
// the folder, or empty when nothing could be kept.
std::string KeepReport(const std::string& writeFolder, const std::string& stamp, const std::string& logPath,
                       const std::vector<std::string>& movedFiles);

// What the player is told.
std::string PlayerMessage(const Arguments& arguments, const std::string& reportFolder, bool crashed);

}  // namespace crashrep
