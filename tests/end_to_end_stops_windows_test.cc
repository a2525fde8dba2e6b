// End-to-end cases of what stopped runs leave behind on Windows: a run
// ended outright, a run stopped by Ctrl+C on its console, and two runs on
// one report at once.
#include <windows.h>
#undef WriteConsole

#include "tests/end_to_end.h"
#include "tests/process_windows.h"

namespace {

const std::string kScanned = "5 Messages Read in # seconds.\n";

// This program's answer to a console event: taken, and nothing done.
BOOL WINAPI TakeConsoleEvent(DWORD) { return TRUE; }

// The partial file of a run that was ended outright is cleared by the next
// run on the same report, which says so; another report's stays.
TEST_F(EndToEnd, TheNextRunRemovesAStoppedRunsPartialFile) {
  Spit(dir / "r.txt", "last night's report");
  Spit(dir / ".r.txt.quorix-0123456789abcdef", "half a report");
  Spit(dir / ".other.txt.quorix-0123456789abcdef", "another report's");
  ProcessResult result = Run({"2", "r.txt"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kBanner + "Removed 1 stale partial report file beside r.txt\n" + Searching(2) + kFrames[0] +
                "5 Messages Read in # seconds.\n" + kDone,
            WithoutSeconds(result.output));
  EXPECT_EQ(std::vector<std::string>{".other.txt.quorix-0123456789abcdef"}, Partials(dir));
  EXPECT_NE(std::string::npos, Slurp(dir / "r.txt").find("  Total Messages = 4\r\n"));
  fs::remove(dir / ".other.txt.quorix-0123456789abcdef");
}

// A run held while its report is unfinished. Its console is a pipe with
// room for what it may print first and no more, so that it waits in its
// next write: the report's file created, the scan begun or not.
class HeldRun : public EndToEnd {
 protected:
  struct Held {
    PROCESS_INFORMATION process{};
    HANDLE reader = INVALID_HANDLE_VALUE;
    std::string output;  // what it printed, once it ended
  };

  // Starts the run on `args`, in a console of its own when `ownConsole`, and
  // returns once it has printed `printed` and waits with its report's file
  // created.
  Held Start(const std::vector<std::string>& args, const std::string& printed, bool ownConsole) {
    Held held;
    constexpr DWORD kRoom = 4096;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE writer = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(CreatePipe(&held.reader, &writer, &inherit, kRoom));
    SetHandleInformation(held.reader, HANDLE_FLAG_INHERIT, 0);
    const std::string filler(kRoom - printed.size(), 'x');
    DWORD put = 0;
    EXPECT_TRUE(WriteFile(writer, filler.data(), static_cast<DWORD>(filler.size()), &put, nullptr));
    HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = writer;
    startup.hStdError = writer;
    std::wstring commandLine = Wide(CommandLineOf(QUORIX_RUNNER, QUORIX_PROGRAM, args));
    EXPECT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, ownConsole ? CREATE_NEW_CONSOLE : 0,
                               nullptr, Wide(dir.string()).c_str(), &startup, &held.process));
    CloseHandle(writer);
    CloseHandle(input);
    DWORD waiting = 0;
    for (int i = 0; i < 20000 && (Partials(dir).empty() || waiting < kRoom); ++i) {
      Sleep(1);
      PeekNamedPipe(held.reader, nullptr, 0, nullptr, &waiting, nullptr);
    }
    EXPECT_EQ(1u, Partials(dir).size()) << "the run never created its report";
    EXPECT_LE(kRoom, waiting) << "the run never printed all it may";
    return held;
  }

  // Reads what the run prints until it ends; its status, -1 when it did not
  // exit normally.
  static int Finish(Held& held) {
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(held.reader, chunk, sizeof chunk, &got, nullptr) && got > 0) held.output.append(chunk, got);
    CloseHandle(held.reader);
    WaitForSingleObject(held.process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(held.process.hProcess, &status);
    CloseHandle(held.process.hThread);
    CloseHandle(held.process.hProcess);
    return status < 0xC0000000u ? static_cast<int>(status) : -1;
  }

  // Ctrl+C on the console of the run `held`, as a user at it would press.
  // This program joins that console to raise the event there, and takes the
  // event itself by a handler of its own: ignoring Ctrl+C instead would be
  // inherited by every run it starts after.
  static void PressCtrlC(const Held& held) {
    static const bool taken = SetConsoleCtrlHandler(TakeConsoleEvent, TRUE);
    ASSERT_TRUE(taken);
    FreeConsole();
    ASSERT_TRUE(AttachConsole(held.process.dwProcessId)) << GetLastError();
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
    FreeConsole();
    AttachConsole(ATTACH_PARENT_PROCESS);
  }
};

// Ctrl+C while the run waits with its report's file just created, and while
// it is in the middle of the scan of a larger base: the run ends without
// its closing lines, its partial file is removed and the old report stays.
// The status is the system's own (0xC000013A on Windows; wine ends such a
// run with 0), so it is not compared.
TEST_F(HeldRun, CtrlCRemovesThePartialFileAndKeepsTheOldReport) {
  struct Case {
    const char* when;
    int headers;  // of board 2 beyond the fixture's
    std::string printed;
  };
  const Case cases[] = {
      {"with the report just created", 0, kBanner},
      {"in the scan", 2000, kBanner + Searching(2) + kFrames[0] + kFrames[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    if (c.headers > 0) {
      std::string headers = Slurp(dir / "MSGHDR.BBS");
      for (int i = 0; i < c.headers; ++i) headers += Header(2, "All", "Sysop", "Topic " + std::to_string(i % 7));
      UseHeaders(headers);
    }
    Spit(dir / "r.txt", "last night's report");
    Held held = Start({"2", "r.txt"}, c.printed, true);
    PressCtrlC(held);
    Finish(held);
    EXPECT_EQ(std::string::npos, held.output.find("Done.")) << held.output.substr(4096 - c.printed.size());
    EXPECT_EQ("last night's report", Slurp(dir / "r.txt"));
    EXPECT_EQ(std::vector<std::string>{}, Partials(dir));
  }
}

// Two runs on one report at once: the one that finishes first leaves the
// other's file alone, both complete, and the report is the whole one of
// the run that finished last.
TEST_F(HeldRun, TwoRunsAtOnceKeepEachOthersFiles) {
  Spit(dir / "r.txt", "last night's report");
  Held held = Start({"2", "r.txt", "Held"}, kBanner, false);
  const std::vector<std::string> heldFile = Partials(dir);

  ProcessResult result = Run({"2", "r.txt", "Quick"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + kScanned + kDone, WithoutSeconds(result.output));
  EXPECT_EQ(heldFile, Partials(dir));
  // The held run's report is the quick one's with the other board name on
  // each of its three pages.
  std::string expected = Slurp(dir / "r.txt");
  EXPECT_NE(std::string::npos, expected.find("  Total Messages = 4\r\n"));
  int names = 0;
  for (size_t at = 0; (at = expected.find("  Message Base 'Quick'\r\n", at)) != std::string::npos; ++names)
    expected.replace(at, 22, "  Message Base 'Held'");
  EXPECT_EQ(3, names);

  EXPECT_EQ(0, Finish(held));
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + kScanned + kDone,
            WithoutSeconds(held.output.substr(4096 - kBanner.size())));
  EXPECT_EQ(expected, Slurp(dir / "r.txt"));
}

}  // namespace
