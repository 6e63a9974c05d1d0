/*
 * Names the program counters of a crashed process without attaching to it. NameFrames feeds the
 * saved memory map to an elfutils Dwfl session, which finds each mapped binary and its debug
 * information. It then asks for the module, function and source line at each address. FrameText
 * prints one named frame.
 */
#include "crashrep/symbols.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>

#include <cstdio>
#include <cstdlib>

namespace crashrep {

namespace {

std::string Demangle(const char* name) {
  int status = 0;
  // A name that is not a mangled C++ name, such as main, fails with a nonzero status and is kept
  // unchanged. The buffer the demangler allocates is freed here.
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = status == 0 && plain ? plain : name;
  std::free(plain);
  return result;
}

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

std::vector<FrameName> NameFrames(const std::string& maps, const std::vector<uint64_t>& pcs) {
  std::vector<FrameName> names(pcs.size());
  // Each frame starts with its pc, so a frame whose lookup fails can still be printed.
  for (size_t i = 0; i < pcs.size(); ++i) names[i].pc = pcs[i];
  // Both are static, so the callbacks pointer handed to the session stays valid.
  static char* debugInfoPath = nullptr;
  static const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                           &debugInfoPath};
  Dwfl* dwfl = dwfl_begin(&callbacks);
  if (!dwfl) return names;
  // fmemopen needs a writable buffer, so the const map text is copied first. If fmemopen fails, no
  // module is reported and every frame keeps only its pc.
  std::string text = maps;
  FILE* mapsFile = fmemopen(text.data(), text.size(), "r");
  if (mapsFile) {
    dwfl_report_begin(dwfl);
    dwfl_linux_proc_maps_report(dwfl, mapsFile);
    dwfl_report_end(dwfl, nullptr, nullptr);
    fclose(mapsFile);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    // A return address points just past its call, so 0x401236 is looked up at 0x401235. A pc of 0
    // is left as it is rather than wrapping.
    Dwarf_Addr address = pcs[i] - (i > 0 && pcs[i] > 0 ? 1 : 0);
    Dwfl_Module* module = dwfl_addrmodule(dwfl, address);
    if (!module) continue;
    const char* moduleName = dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (moduleName) names[i].module = moduleName;
    if (const char* function = dwfl_module_addrname(module, address)) names[i].function = Demangle(function);
    if (Dwfl_Line* line = dwfl_module_getsrc(module, address)) {
      int lineNumber = 0;
      if (const char* file = dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr)) {
        names[i].file = file;
        names[i].line = lineNumber;
      }
    }
  }
  dwfl_end(dwfl);
  return names;
}

std::string FrameText(size_t index, const FrameName& frame) {
  std::string text = "#" + std::to_string(index) + " " + Hex(frame.pc) + " in " +
                     (frame.function.empty() ? "??" : frame.function);
  if (!frame.file.empty()) text += " at " + frame.file + ":" + std::to_string(frame.line);
  if (!frame.module.empty()) text += " (" + frame.module + ")";
  return text;
}

}  // namespace crashrep
