// The reporter's command line as the engine makes it and crashrep reads it,
// and crashrep's reading of damaged dumps.
#include <gtest/gtest.h>

#include "crashrep/dump_file.h"
#include "crashrep/report.h"
#include "diag/crash.h"

namespace tarn {
namespace {

// Each setup's argument words are checked both as built and as read back. With no log created,
// sending errors still yields the lone word LOCAL with no dump path, and a dump not written leaves
// its path out.
TEST(CrashReporter, ArgumentFormsReachTheReporterWithTheirMeaning) {
  struct Case {
    bool createLog, sendErrors, dumpWritten;
    std::vector<std::string> words;
    bool local;
    std::string code, log, dump;
  };
  const Case cases[] = {
      {false, true, true, {"LOCAL"}, true, "", "", ""},
      {true, false, true, {"LOCAL", "/w/log.txt"}, true, "", "/w/log.txt", ""},
      {true, true, true, {"game", "/w/log.txt", "/w/crash.dmp"}, false, "game", "/w/log.txt", "/w/crash.dmp"},
      {true, true, false, {"game", "/w/log.txt"}, false, "game", "/w/log.txt", ""},
  };
  for (const Case& c : cases) {
    CrashReporterSetup setup;
    setup.createLog = c.createLog;
    setup.sendErrors = c.sendErrors;
    setup.projectCode = "game";
    setup.logPath = "/w/log.txt";
    std::vector<std::string> words = CrashReporterArguments(setup, "/w/crash.dmp", c.dumpWritten);
    EXPECT_EQ(words, c.words);
    crashrep::Arguments read;
    ASSERT_TRUE(crashrep::ParseArguments(words, read));
    EXPECT_EQ(read.local, c.local);
    EXPECT_EQ(read.projectCode, c.code);
    EXPECT_EQ(read.logPath, c.log);
    EXPECT_EQ(read.dumpPath, c.dump);
  }
  // The rejected lists show the accepted shapes: LOCAL takes at most one word after it, and a
  // project code takes a log path plus an optional dump path. Streaming the size names the failing
  // list.
  crashrep::Arguments read;
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {}, {"game"}, {"LOCAL", "a", "b"}, {"game", "a", "b", "c"}})
    EXPECT_FALSE(crashrep::ParseArguments(bad, read)) << bad.size();
}

TEST(CrashReporter, DamagedDumpsAreReadAsFarAsTheyGo) {
  crashrep::CrashDump dump;
  EXPECT_FALSE(crashrep::ParseCrashDump("", dump));
  // Text without the dump's opening line is rejected, though a valid signal line follows.
  EXPECT_FALSE(crashrep::ParseCrashDump("hello\nsignal 11 SIGSEGV\n", dump));
  // Cut inside the map: what came before is kept, and the dump is incomplete.
  ASSERT_TRUE(crashrep::ParseCrashDump(
      "tarn crash dump 1\nsignal 7 SIGBUS\ncode 0\nsender 42\nregister rip 0x10\nthread-id 5\nmaps\n"
      "00400000-00401000 r-xp 00000000 00:00 0 /bin/x\n",
      dump));
  EXPECT_EQ(dump.signal, 7);
  EXPECT_EQ(dump.signalName, "SIGBUS");
  EXPECT_EQ(dump.sender, 42);
  ASSERT_EQ(dump.registers.size(), 1u);
  EXPECT_EQ(dump.registers[0].second, 0x10u);
  // The map line is kept as text with its newline, and the frames stay empty because the cut comes
  // before any.
  EXPECT_EQ(dump.maps, "00400000-00401000 r-xp 00000000 00:00 0 /bin/x\n");
  EXPECT_TRUE(dump.frames.empty());
  EXPECT_FALSE(dump.complete);
  // A file that cannot be opened makes ReadCrashDump return false with a message in 'error'.
  std::string error;
  EXPECT_FALSE(crashrep::ReadCrashDump("/nonexistent/crash.dmp", dump, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace tarn
