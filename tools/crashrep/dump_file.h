// Reading crash.dmp, the engine's text report of a fatal signal.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace crashrep {

// The largest dump read; a real one is a few hundred kilobytes at most.
constexpr uint64_t kMaxDumpBytes = 16ull << 20;

struct CrashDump {
  int signal = 0;
  std::string signalName;
  int code = 0;
  int sender = 0;  // the sending process, for a signal sent from outside
  uint64_t address = 0;
  std::string location;
  int process = 0;
  int thread = 0;
  std::vector<std::pair<std::string, uint64_t>> registers;
  std::vector<int> threads;
  std::string maps;              // /proc/self/maps of the crashed process
  std::vector<uint64_t> frames;  // program counters, innermost first
  std::vector<std::string> notes;  // lines the reader does not know
  bool complete = false;         // the dump ended with its last line
};

// Parses the text; false when it is not a crash dump at all.
bool ParseCrashDump(const std::string& text, CrashDump& dump);

// Reads and parses the file; false (with a reason) when it is missing, too
// large or not a dump.
bool ReadCrashDump(const std::string& path, CrashDump& dump, std::string& error);

}  // namespace crashrep
