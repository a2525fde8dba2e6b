// The report file of the real platforms (internal to platform/): created
// beside the old report and put in its place when complete, or written in
// place where that cannot be done. One implementation per system.
#ifndef PLATFORM_OUTPUT_FILE_H_
#define PLATFORM_OUTPUT_FILE_H_

#include "platform/platform.h"

// Platform::CreateOutput of this system.
CreatedOutput CreateReportFile(const char* name, const ProtectedFiles& keep);

// Removes the file of every report that was created and not committed. On
// POSIX it is also what the signal handlers run, so it only makes calls that
// are safe there.
void RemoveUncommittedReports();

// True when `a` and `b` are the same name but for the case of A to Z.
bool SameNameIgnoringCase(const char* a, const char* b);

// True when a report that is the file `file` (known when it exists) named
// `leaf` in the directory `directory` would write, replace or hide one of
// `keep`.
bool WouldTouchProtected(const FileIdentity& file, const FileIdentity& directory, const char* leaf,
                         const ProtectedFiles& keep);

#endif  // PLATFORM_OUTPUT_FILE_H_
