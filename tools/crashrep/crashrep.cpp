// crashrep: the crash reporter shipped beside the game. The engine starts it
// after a crash or a fatal error with "LOCAL" [log] or with the project
// code, the log and the dump. It names the crashed stack in crash.txt, keeps
// log, dump and text in crash_reports/<date-time>/ of the write folder and
// tells the player; it sends nothing.
#include <SDL.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "crashrep/dump_file.h"
#include "crashrep/report.h"
#include "crashrep/symbols.h"

namespace {

namespace fs = std::filesystem;

std::string Stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
  return text;
}

std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
  return line;
}

// A message box where there is a screen; written out like the headless
// runner's boxes where there is none.
void Tell(const std::string& text) {
  const char* caption = "Crash report";
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text.c_str(), nullptr) == 0) return;
  std::printf("box\t%s\t%s\tok\n", caption, OneLine(text).c_str());
  std::fflush(stdout);
}

// crash.txt beside the dump; empty when there is no dump to read.
std::string WriteCrashText(const std::string& dumpPath) {
  crashrep::CrashDump dump;
  std::string error;
  if (!crashrep::ReadCrashDump(dumpPath, dump, error)) {
    std::fprintf(stderr, "crashrep: %s\n", error.c_str());
    return "";
  }
  std::vector<crashrep::FrameName> frames = crashrep::NameFrames(dump.maps, dump.frames);
  fs::path textPath = fs::path(dumpPath).parent_path() / "crash.txt";
  std::error_code ignored;
  if (fs::is_symlink(textPath, ignored)) fs::remove(textPath, ignored);
  std::ofstream(textPath) << crashrep::CrashText(dump, frames);
  return textPath.string();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  crashrep::Arguments arguments;
  if (!crashrep::ParseArguments(words, arguments)) {
    std::fprintf(stderr, "usage: crashrep LOCAL [LOG] | crashrep PROJECT_CODE LOG [DUMP]\n");
    return 2;
  }
  const std::string& known = !arguments.logPath.empty() ? arguments.logPath : arguments.dumpPath;
  std::string writeFolder = known.empty() ? "" : fs::path(known).parent_path().string();
  std::string dumpPath = arguments.dumpPath;
  // Without a dump path (reports that may not be sent) a dump written in
  // this crash still lies in the write folder.
  std::error_code ignored;
  if (dumpPath.empty() && !writeFolder.empty() && fs::is_regular_file(fs::path(writeFolder) / "crash.dmp", ignored))
    dumpPath = (fs::path(writeFolder) / "crash.dmp").string();
  std::vector<std::string> moved;
  std::string textPath = dumpPath.empty() ? "" : WriteCrashText(dumpPath);
  if (!textPath.empty()) moved = {dumpPath, textPath};
  std::string folder = writeFolder.empty() ? "" : crashrep::KeepReport(writeFolder, Stamp(), arguments.logPath, moved);
  Tell(crashrep::PlayerMessage(arguments, folder, !textPath.empty()));
  return 0;
}
