/*
 * Turns the engine's line-based crash.dmp text into a CrashDump. ReadCrashDump opens the file,
 * refuses it when it is larger than kMaxDumpBytes, reads it whole and hands the text to
 * ParseCrashDump. ParseCrashDump checks the header line, fills the fields key by key, gathers the
 * memory map block and keeps lines it does not know as notes.
 */
#include "crashrep/dump_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace crashrep {

namespace {

// Base 0 lets strtoull read "0x7f" as 127 and "11" as 11; text that is not a number gives 0.
uint64_t Number(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 0); }

// The first word of a line and the rest after one blank.
void Split(const std::string& line, std::string& key, std::string& rest) {
  // With no blank the whole line becomes the key and rest is empty, so "maps" gives key "maps" and
  // rest "".
  size_t blank = line.find(' ');
  key = line.substr(0, blank);
  rest = blank == std::string::npos ? "" : line.substr(blank + 1);
}

}  // namespace

bool ParseCrashDump(const std::string& text, CrashDump& dump) {
  std::istringstream in(text);
  std::string line, key, rest;
  // The dump's vectors are appended to, not cleared. A dump that is cut short still parses, and
  // complete stays false.
  if (!std::getline(in, line) || line != "tarn crash dump 1") return false;
  bool inMaps = false;
  while (std::getline(in, line)) {
    // Every line between "maps" and "end of maps" is kept verbatim for the symbol lookup, even one
    // that starts with a known key.
    if (inMaps) {
      if (line == "end of maps") inMaps = false;
      else dump.maps += line + "\n";
      continue;
    }
    Split(line, key, rest);
    if (key == "signal") {
      std::string number, name;
      Split(rest, number, name);
      dump.signal = static_cast<int>(Number(number));
      dump.signalName = name;
    } else if (key == "code") {
      dump.code = std::atoi(rest.c_str());
    } else if (key == "sender") {
      dump.sender = std::atoi(rest.c_str());
    } else if (key == "address") {
      dump.address = Number(rest);
    } else if (key == "location") {
      dump.location = rest;
    } else if (key == "process") {
      dump.process = std::atoi(rest.c_str());
    } else if (key == "thread") {
      dump.thread = std::atoi(rest.c_str());
    } else if (key == "register") {
      std::string name, value;
      Split(rest, name, value);
      dump.registers.emplace_back(name, Number(value));
    } else if (key == "thread-id") {
      dump.threads.push_back(std::atoi(rest.c_str()));
    } else if (key == "maps") {
      inMaps = true;
    } else if (key == "frame") {
      std::string pc, sp;
      Split(rest, pc, sp);
      dump.frames.push_back(Number(pc));
    } else if (line == "end of dump") {
      dump.complete = true;
    } else if (!line.empty()) {
      dump.notes.push_back(line);
    }
  }
  return true;
}

bool ReadCrashDump(const std::string& path, CrashDump& dump, std::string& error) {
  // Opening at the end lets tellg give the size, so it is checked before the buffer is allocated.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  std::streamoff size = file.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > kMaxDumpBytes) {
    error = path + " is larger than " + std::to_string(kMaxDumpBytes) + " bytes";
    return false;
  }
  std::string text(static_cast<size_t>(size), '\0');
  file.seekg(0);
  file.read(text.data(), size);
  if (!ParseCrashDump(text, dump)) {
    error = path + " is not a crash dump";
    return false;
  }
  return true;
}

}  // namespace crashrep
