/*
 * Holds the crash reporter's process-wide state and prepares its command lines ahead of time, so
 * the signal handler can start the reporter without allocating. Setting the dump path or the setup
 * rebuilds both prepared commands, one with the dump and one without. StartCrashReporter logs the
 * chosen command outside any handler and then calls StartReporterOnce, which the handler also
 * calls; a shared flag lets only the first of these calls start the reporter.
 */
#include "diag/crash.h"

#include <sys/wait.h>
#include <cerrno>
#include <unistd.h>

#include "diag/crash_state.h"
#include "diag/log.h"

extern char** environ;

namespace tarn {

namespace crash {

// A function-local static, so the state exists on first use, whichever setter or caller comes
// first.
State& Shared() {
  static State state;
  return state;
}

namespace {

// argv is rebuilt after words is assigned, so every pointer refers to a string now held in words;
// the trailing null ends the list as execve requires.
void Prepare(PreparedCommand& command, const std::string& program, const std::vector<std::string>& arguments) {
  command.words.assign(1, program);
  command.words.insert(command.words.end(), arguments.begin(), arguments.end());
  command.argv.clear();
  for (std::string& word : command.words) command.argv.push_back(word.data());
  command.argv.push_back(nullptr);
}

void PrepareCommands() {
  State& state = Shared();
  // An empty reporter path falls back to ./crashrep, which is relative to the current folder.
  std::string program = state.setup.reporterPath.empty() ? "./crashrep" : state.setup.reporterPath;
  Prepare(state.withDump, program, CrashReporterArguments(state.setup, state.dumpPath, true));
  Prepare(state.withoutDump, program, CrashReporterArguments(state.setup, state.dumpPath, false));
}

}  // namespace

// Double fork: the middle child exits at once, so the wait below is short and the grandchild that
// runs the reporter is left with nobody to reap; 127 is its exit status when execve fails.
void SpawnDetached(const PreparedCommand& command) {
  if (command.argv.empty() || !command.argv[0]) return;
  // _Fork runs no fork handlers and takes no locks of the C library, so a
  // crash inside malloc cannot hang the hand-over.
  pid_t child = _Fork();
  if (child == 0) {
    if (_Fork() == 0) {
      execve(command.argv[0], command.argv.data(), environ);
      _exit(127);
    }
    _exit(0);
  }
  if (child > 0) {
    int status = 0;
    // Retried while a signal interrupts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

bool StartReporterOnce(bool dumpWritten) {
  State& state = Shared();
  // The flag is set before the spawn, so a second fatal signal during the spawn finds it set and
  // starts nothing.
  if (state.reporterStarted) return false;
  state.reporterStarted = 1;
  SpawnDetached(dumpWritten ? state.withDump : state.withoutDump);
  return true;
}

}  // namespace crash

void SetCrashDumpPath(const std::string& path) {
  crash::Shared().dumpPath = path;
  crash::PrepareCommands();
}

const std::string& CrashDumpPath() { return crash::Shared().dumpPath; }

void SetCrashReporterSetup(const CrashReporterSetup& setup) {
  crash::Shared().setup = setup;
  crash::PrepareCommands();
}

std::vector<std::string> CrashReporterArguments(const CrashReporterSetup& setup, const std::string& dumpPath,
                                                bool dumpWritten) {
  // createLog is checked first: without it, sendErrors makes no difference.
  if (!setup.createLog) return {"LOCAL"};
  if (!setup.sendErrors) return {"LOCAL", setup.logPath};
  if (dumpWritten) return {setup.projectCode, setup.logPath, dumpPath};
  return {setup.projectCode, setup.logPath};
}

bool StartCrashReporter() {
  crash::State& state = crash::Shared();
  if (state.reporterStarted) return false;
  // Neither setter has run yet, so the commands are built from the default path and setup.
  if (state.withDump.argv.empty()) crash::PrepareCommands();
  // Outside a signal handler the log may say what is started; the line is
  // written before the reporter copies the log.
  const crash::PreparedCommand& command = state.dumpWritten ? state.withDump : state.withoutDump;
  std::string line = "Crash reporter: " + command.words[0];
  // Each argument is quoted in the log, e.g. Crash reporter: ./crashrep "LOCAL" "log.txt".
  for (size_t i = 1; i < command.words.size(); ++i) line += " \"" + command.words[i] + "\"";
  LogInfo("%s", line.c_str());
  return crash::StartReporterOnce(state.dumpWritten != 0);
}

}  // namespace tarn
