// Runs a program in a directory and captures what it prints (tests only).
#ifndef TESTS_PROCESS_H_
#define TESTS_PROCESS_H_

#include <string>
#include <vector>

struct ProcessResult {
  int status;          // exit status; -1 when the program did not exit normally or was stopped
  std::string output;  // standard output
  std::string errors;  // standard error
};

// How the program is started, beyond its arguments.
struct ProcessOptions {
  bool closeInput = false;   // started with standard input closed
  bool closeOutput = false;  // started with standard output closed
  // Put in front of the program (and its runner), as `setpriv ...` is.
  std::vector<std::string> prefix;
  // NAME=value pairs added to the environment, in place of any of the same name.
  std::vector<std::string> environment;
  // POSIX: the largest file the program may write (RLIMIT_FSIZE, with
  // SIGXFSZ ignored, so that a write beyond it fails); 0 for no limit.
  long long fileSizeLimit = 0;
  // The program is killed after this many seconds (status -1).
  int timeoutSeconds = 120;
};

// Runs `program` with `args` in `directory`. A non-empty `runner` (an
// emulator such as wine) is put in front of the program. Arguments are
// UTF-8; on Windows they reach the program as Unicode.
ProcessResult RunProcess(const std::string& directory, const std::string& runner, const std::string& program,
                         const std::vector<std::string>& args, const ProcessOptions& options = {});

#endif  // TESTS_PROCESS_H_
