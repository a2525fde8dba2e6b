// Runs a program in a directory and captures what it prints (tests only).
#ifndef TESTS_PROCESS_H_
#define TESTS_PROCESS_H_

#include <string>
#include <vector>

struct ProcessResult {
  int status;          // exit status; -1 when the program did not exit normally
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs `program` with `args` in `directory`. A non-empty `runner` (an
// emulator such as wine) is put in front of the program.
ProcessResult RunProcess(const std::string& directory, const std::string& runner, const std::string& program,
                         const std::vector<std::string>& args);

#endif  // TESTS_PROCESS_H_
