/*
 * Turns the command line, a parsed dump and the report folder into the text the reporter writes
 * and shows. ParseArguments fills Arguments from the engine's words. CrashText lays out crash.txt
 * from a CrashDump and its named frames. KeepReport makes the dated folder and gathers the log,
 * dump and text in it. PlayerMessage builds the message from the arguments, the folder KeepReport
 * returned and whether a crash text was made.
 */
#include "crashrep/report.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace crashrep {

namespace fs = std::filesystem;

namespace {

// Pads to 16 hex digits so addresses and registers line up: 0x1a becomes 0x000000000000001a, 18
// characters, which fits the buffer.
std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(value));
  return text;
}

const char* CodeMeaning(int signal, int code) {
  // A code of zero or less is read as a signal sent from outside, whatever the signal. Otherwise
  // the numbered cases pick a wording from the code, and any other pair gives "fault".
  if (code <= 0) return "sent by another process";
  if (signal == 11) return code == 1 ? "address not mapped" : code == 2 ? "no permission for the address" : "fault";
  if (signal == 8) return code == 1 || code == 2 ? "integer division or overflow" : "floating point fault";
  if (signal == 7) return "bad memory access";
  if (signal == 4) return "illegal instruction";
  return "fault";
}

}  // namespace

bool ParseArguments(const std::vector<std::string>& words, Arguments& arguments) {
  // Reset first, so a false return leaves the defaults, with local true.
  arguments = Arguments();
  if (words.empty() || words.size() > 3) return false;
  if (words[0] == "LOCAL") {
    if (words.size() > 2) return false;
    if (words.size() == 2) arguments.logPath = words[1];
    return true;
  }
  // Project form: {"ABC", "game.log"} gives local false, code ABC and that log. A third word is
  // the dump; a fourth word was already refused above.
  if (words.size() < 2) return false;
  arguments.local = false;
  arguments.projectCode = words[0];
  arguments.logPath = words[1];
  if (words.size() == 3) arguments.dumpPath = words[2];
  return true;
}

std::string CrashText(const CrashDump& dump, const std::vector<FrameName>& frames) {
  std::ostringstream out;
  out << "Tarn Engine crash report\n\n";
  out << "Signal: " << dump.signalName << " (" << dump.signal << "), " << CodeMeaning(dump.signal, dump.code);
  // The sender is only named for a signal sent from outside.
  if (dump.code <= 0 && dump.sender > 0) out << " (process " << dump.sender << ")";
  out << "\nAddress: " << Hex(dump.address) << "\n";
  out << "Process: " << dump.process << ", thread " << dump.thread << " (" << dump.threads.size()
      << " threads)\nLocation: " << dump.location << "\n\n";
  out << "Stack of the faulting thread, innermost first:\n";
  for (size_t i = 0; i < frames.size(); ++i) out << "  " << FrameText(i, frames[i]) << "\n";
  // Notes come after this warning and are printed as lines of the stack section.
  if (!dump.complete) out << "  (the dump ends early: the crash handler did not finish)\n";
  for (const std::string& note : dump.notes) out << "  " << note << "\n";
  out << "\nRegisters:\n";
  for (const auto& reg : dump.registers) out << "  " << reg.first << " " << Hex(reg.second) << "\n";
  out << "\nThreads:";
  for (int id : dump.threads) out << " " << id << (id == dump.thread ? " (faulted)" : "");
  out << "\n\nThe memory map is in the crash dump.\n";
  return out.str();
}

std::string KeepReport(const std::string& writeFolder, const std::string& stamp, const std::string& logPath,
                       const std::vector<std::string>& movedFiles) {
  std::error_code error;
  fs::path reports = fs::path(writeFolder) / "crash_reports";
  fs::create_directories(reports, error);
  fs::path folder;
  // Tries stamp, then stamp_2, up to stamp_99. When none of these can be made, nothing is kept,
  // and the empty return leaves the folder out of the player's message.
  for (int n = 1; n < 100; ++n) {
    fs::path candidate = reports / (n == 1 ? stamp : stamp + "_" + std::to_string(n));
    // create_directory is false when it was there already: the next name.
    if (fs::create_directory(candidate, error) && !error) {
      folder = candidate;
      break;
    }
  }
  if (folder.empty()) return "";
  // The log stays where the game keeps it (the next start begins it anew);
  // a copy goes with the report.
  if (!logPath.empty() && fs::is_regular_file(fs::symlink_status(logPath, error)))
    fs::copy_file(logPath, folder / "log.txt", error);
  // symlink_status does not follow links, so a log or file that is a symbolic link is skipped
  // rather than its target being taken.
  for (const std::string& file : movedFiles) {
    if (!fs::is_regular_file(fs::symlink_status(file, error))) continue;
    fs::path target = folder / fs::path(file).filename();
    // If the rename fails, for example across file systems, the file is copied and the original
    // stays where it was.
    fs::rename(file, target, error);
    if (error) fs::copy_file(file, target, error);
  }
  // The folder is returned even when a copy or move into it failed.
  return folder.string();
}

std::string PlayerMessage(const Arguments& arguments, const std::string& reportFolder, bool crashed) {
  // crashed is true only when crash.txt was written, and it picks the "unexpected error" wording.
  std::string text = crashed ? "The game has stopped because of an unexpected error."
                             : "The game has stopped because of an error.";
  if (!reportFolder.empty()) text += "\n\nA report of what happened is kept in:\n" + reportFolder;
  if (!arguments.local)
    text += "\n\nThe report can be sent to the game's developers (project " + arguments.projectCode +
            "); this reporter has sent nothing.";
  return text;
}

}  // namespace crashrep
