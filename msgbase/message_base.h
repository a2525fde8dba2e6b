// The five files of a Hudson message base, opened together and shared with
// the BBS that keeps using them.
#ifndef MSGBASE_MESSAGE_BASE_H_
#define MSGBASE_MESSAGE_BASE_H_

#include <cstdint>
#include <memory>
#include <string>

// Relative includes: the public headers find each other as well where they
// are installed (include/quorix/).
#include "../platform/platform.h"

// One file of the base. `failed` is the opposite of `open` after an attempt.
struct BaseFile {
  std::unique_ptr<SharedFile> stream;  // null when not open
  uint8_t open = 0;
  uint8_t failed = 0;
};

// The entries of MessageBase, in the order of the name table.
enum BaseFileEntry { kHeaderFile = 0, kIndexFile, kInfoFile, kToIndexFile, kTextFile, kBaseFileCount };

// The file names, in entry order: MSGHDR.BBS, MSGIDX.BBS, MSGINFO.BBS,
// MSGTOIDX.BBS, MSGTXT.BBS.
extern const char* const kBaseFileNames[kBaseFileCount];

struct MessageBaseFiles {
  BaseFile files[kBaseFileCount];
  uint8_t failedCount = 0;
  uint8_t allOpen = 0;
};

// The program-wide message base.
extern MessageBaseFiles MessageBase;

// The folder the base's files are opened from: `folder` ("" for the
// current directory, as by default). Reports are not affected.
void SetBaseFolder(const std::string& folder);
// The path of a file of the base: its name in the base's folder.
std::string BaseFilePath(const char* name);

// Opens the five files from the base's folder for reading and writing,
// sharing them deny-none, for callers that change the base. Every file is
// attempted; a file that may not be written, or that is no regular file,
// fails. Returns 1 when all five opened, else 0. Never ends the program.
int OpenBaseFiles();

// The same for reading only, still sharing them deny-none: nothing written
// through MessageBase can then reach the base, and a base that may be read
// but not written (a backup copy, a read-only mount) opens.
int OpenBaseFilesForReading();

// Prints "<program>; Version <version>; <title>;", the credit line and an
// empty line, then opens the base for reading only. Returns 1 when all five
// files are open; otherwise names the files that failed and ends the
// program with status 1.
int OpenMessageBase(const char* programName, const char* version, const char* title);

// What a report may never write or replace: the five open files of
// MessageBase.
ProtectedFiles BaseFilesToProtect();

// True when the report `reportName` would lie in the base's folder under
// the name of a file of the base in any case of A to Z: it would then
// hide that file from a later run's lookup, or replace it.
bool ReportWouldHideBaseFile(const char* reportName);

// Closes every file of the base and clears its flags.
void CloseMessageBase();

#endif  // MSGBASE_MESSAGE_BASE_H_
