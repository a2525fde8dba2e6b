// The fixtures of the end-to-end cases that only a POSIX system can set up.
#ifndef TESTS_END_TO_END_POSIX_H_
#define TESTS_END_TO_END_POSIX_H_

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/end_to_end.h"

// Runs the program as a user without the right to override file
// permissions (root keeps every other right), so that mode bits hold.
inline const std::vector<std::string> kWithoutOverride = {"setpriv", "--inh-caps=-dac_override",
                                                          "--bounding-set=-dac_override"};

class PosixEndToEnd : public EndToEnd {
 protected:
  // True when permissions hold for a run under kWithoutOverride here.
  bool PermissionsHold() {
    Spit(dir / "probe.txt", "");
    fs::permissions(dir / "probe.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ProcessOptions options;
    options.prefix = kWithoutOverride;
    ProcessResult probe = RunProcess(dir.string(), "", "sh", {"-c", "test -w probe.txt"}, options);
    fs::remove(dir / "probe.txt");
    return probe.status == 1;
  }

  // Options that load tests/read_fault.cc into the program with `settings`.
  static ProcessOptions WithReadFaults(std::vector<std::string> settings) {
    ProcessOptions options;
    options.environment = std::move(settings);
    options.environment.push_back(std::string("LD_PRELOAD=") + QUORIX_READ_FAULT);
    // The sanitizers' runtime need not come first for this library.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0");
    return options;
  }

  static void MakeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }

  static mode_t ModeOf(const fs::path& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
  }
};

// A run stopped from outside while its report is unfinished. The run is
// held there: its console is a pipe with room for the banner only, so it
// waits to write the next line with the new report's file created.
class InterruptedRun : public PosixEndToEnd {
 protected:
  // Starts the run and returns once its unfinished report exists; the pipe's
  // reading end is in *reader. By default `quorix 2 r.txt`, held after the
  // banner; else `args`, held after `console` bytes, its report in `folder`.
  pid_t StartHeldRun(int* reader, std::vector<std::string> args = {}, size_t console = 0, fs::path folder = {}) {
    if (args.empty()) args = {"2", (dir / "r.txt").string()};
    if (console == 0) console = kBanner.size();
    if (folder.empty()) folder = dir;
    int pipeEnds[2];
    EXPECT_EQ(0, pipe(pipeEnds));
    fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
    int room = fcntl(pipeEnds[1], F_GETPIPE_SZ);
    std::string filler(static_cast<size_t>(room) - console, 'x');
    EXPECT_EQ(static_cast<ssize_t>(filler.size()), write(pipeEnds[1], filler.data(), filler.size()));
    std::vector<std::string> words;
    if (!std::string(QUORIX_RUNNER).empty()) words.push_back(QUORIX_RUNNER);
    words.push_back(QUORIX_PROGRAM);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t child = -1;
    EXPECT_EQ(0, posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ));
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    *reader = pipeEnds[0];
    for (int i = 0; i < 20000 && Partials(folder).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // An --all run may have created the files of the next boards as well.
    EXPECT_FALSE(Partials(folder).empty()) << "the run never created its report";
    return child;
  }
};

#endif  // TESTS_END_TO_END_POSIX_H_
