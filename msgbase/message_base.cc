/*
 * Opens the base files through the current platform and keeps their streams in the global
 * MessageBase. Both public open functions go through OpenFiles, which also records the system's
 * reasons that OpenMessageBase prints before it stops the program. The folder is read whenever a
 * path is built, so it must be set before opening. BaseFilesToProtect needs the streams still
 * open, while ReportWouldHideBaseFile works without them.
 */
#include "msgbase/message_base.h"

#include <iterator>
#include <string>

#include "text/ascii_case.h"

const char* const kBaseFileNames[kBaseFileCount] = {"MSGHDR.BBS", "MSGIDX.BBS", "MSGINFO.BBS", "MSGTOIDX.BBS",
                                                    "MSGTXT.BBS"};

MessageBaseFiles MessageBase;

namespace {

// The system's reason for each file that failed to open, where it gave one.
std::string openErrors[kBaseFileCount];

std::string baseFolder;  // empty: the current directory

}  // namespace

void SetBaseFolder(const std::string& folder) { baseFolder = folder; }

std::string BaseFilePath(const char* name) {
  // "base" gives "base/MSGHDR.BBS"; a folder that already ends in a separator gets no second one.
  if (baseFolder.empty()) return name;
  const char last = baseFolder.back();
  return baseFolder + (last == '/' || last == '\\' ? "" : "/") + name;
}

namespace {

int OpenFiles(bool forWriting) {
  MessageBase.failedCount = 0;
  MessageBase.allOpen = 0;
  for (int i = 0; i < kBaseFileCount; ++i) {
    BaseFile& file = MessageBase.files[i];
    const std::string path = BaseFilePath(kBaseFileNames[i]);
    file.stream = forWriting ? GetPlatform().OpenShared(path.c_str())
                             : GetPlatform().OpenSharedForReading(path.c_str());
    // Asked right after this file's own attempt, so the reason belongs to it; a success clears an
    // older reason.
    openErrors[i] = file.stream ? std::string() : GetPlatform().LastOpenError();
    file.open = file.stream ? 1 : 0;
    file.failed = file.stream ? 0 : 1;
    if (!file.stream) ++MessageBase.failedCount;
  }
  MessageBase.allOpen = MessageBase.failedCount == 0 ? 1 : 0;
  return MessageBase.allOpen;
}

}  // namespace

int OpenBaseFiles() { return OpenFiles(true); }

int OpenBaseFilesForReading() { return OpenFiles(false); }

int OpenMessageBase(const char* programName, const char* version, const char* title) {
  ConsolePrint("%s; Version %s; %s;\n", programName, version, title);
  ConsoleWrite("By the Quorix developers; free for every sysop to use and share.\n\n");
  int opened = OpenBaseFilesForReading();
  if (opened != 0) return opened;
  ConsoleWrite("Error opening QBBS Files: ");
  for (int i = 0; i < kBaseFileCount; ++i)
    if (MessageBase.files[i].open == 0) ConsolePrint("%13s ", kBaseFileNames[i]);
  // A file that is there but could not be opened: the system's reason too.
  const char* lineEnd = "\n";
  for (int i = 0; i < kBaseFileCount; ++i) {
    if (openErrors[i].empty()) continue;
    ConsolePrint("%sError - Could not open the message base file %s: %s\n", lineEnd, kBaseFileNames[i],
                 openErrors[i].c_str());
    // The first reason had to end the line of names; every reason ends its own line, so later ones
    // need no break.
    lineEnd = "";
  }
  // Does not return, so no value follows.
  StopProgram(1);
}

void CloseMessageBase() {
  for (BaseFile& file : MessageBase.files) {
    file.stream.reset();
    file.open = 0;
    file.failed = 0;
  }
  MessageBase.failedCount = 0;
  MessageBase.allOpen = 0;
}

ProtectedFiles BaseFilesToProtect() {
  ProtectedFiles keep;
  // Entries that are not open have no identity to give; after CloseMessageBase the list is empty.
  for (const BaseFile& file : MessageBase.files)
    if (file.stream) keep.files.push_back(file.stream->Identity());
  return keep;
}

bool ReportWouldHideBaseFile(const char* reportName) {
  OutputPlace place = GetPlatform().LocateOutput(reportName);
  if (!SameFile(place.directory, GetPlatform().IdentifyPath(baseFolder.empty() ? "." : baseFolder.c_str())))
    return false;
  for (const char* name : kBaseFileNames) {
    const char* leaf = place.leaf.c_str();
    const char* base = name;
    while (*leaf && FoldByte(*leaf) == FoldByte(*base)) ++leaf, ++base;
    // Both must end together: "msghdr.bbs" matches, while "MSGHDR.BB" and "MSGHDR.BBS2" leave a
    // character over.
    if (*leaf == '\0' && *base == '\0') return true;
  }
  return false;
}
