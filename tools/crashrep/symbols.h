// Names for the program counters of a crashed process, read out of process
// from the binaries its memory map names and their debug information.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crashrep {

struct FrameName {
  uint64_t pc = 0;
  std::string function;  // demangled; empty when unknown
  std::string file;      // source file; empty when unknown
  int line = 0;
  std::string module;    // the binary or library holding the address
};

// One name per program counter, in order. A return address (every frame
// but the innermost) is looked up one byte back, inside its call.
std::vector<FrameName> NameFrames(const std::string& maps, const std::vector<uint64_t>& pcs);

// "#0 0x... in Function at file:line (module)".
std::string FrameText(size_t index, const FrameName& frame);

}  // namespace crashrep
