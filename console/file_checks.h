// Checks on file names before they are used: whether a path exists, and
// whether a typed name is a valid DOS file name.
#ifndef CONSOLE_FILE_CHECKS_H_
#define CONSOLE_FILE_CHECKS_H_

#include <cstddef>
#include <cstdint>

// The longest joined path FileExists tests, as DOS limits a path.
constexpr size_t kMaxJoinedPath = 67;

// Returns 1 when `directory` immediately followed by `name` exists as a file
// or a directory, else 0. No separator is put between the two, so a
// directory to be joined ends with its own separator or drive colon, or is
// empty for the current directory. A null `name` tests `directory` alone, a
// null `directory` counts as empty. A joined path longer than kMaxJoinedPath
// characters cannot name a DOS file: the result is 0 and nothing is asked.
int16_t FileExists(const char* directory, const char* name);

// Returns 1 when `name` is a valid DOS file name and rewrites it in place in
// its normal form: spaces dropped, a to z in upper case. A valid name has 1
// to 12 characters as typed, at most one dot, at most three characters after
// the dot (spaces counted there too), and otherwise only the characters A-Z,
// 0-9, $ % - @ # & and the dot (lower case passes as its upper case).
// Returns 0 and leaves the name unchanged otherwise.
int16_t CheckFileName(char* name);

// Stores 0 in *value.
void ZeroInt(int16_t* value);

#endif  // CONSOLE_FILE_CHECKS_H_
