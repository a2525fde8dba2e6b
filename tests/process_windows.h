// What the Windows cases need of tests/process_windows.cc beyond RunProcess:
// the command line that starts a program there (tests only).
#ifndef TESTS_PROCESS_WINDOWS_H_
#define TESTS_PROCESS_WINDOWS_H_

#include <string>
#include <vector>

// The command line that starts `program` (behind `runner`, when not empty)
// with `args`, each quoted as the started program's C runtime splits it
// again, and a path of the build machine turned into its Windows name.
std::string CommandLineOf(const std::string& runner, const std::string& program, const std::vector<std::string>& args);

// `utf8` in the UTF-16 of the Windows calls.
std::wstring Wide(const std::string& utf8);

#endif  // TESTS_PROCESS_WINDOWS_H_
