/*
 * Keeps the five files of the base in one global, MessageBase, which the open functions fill and
 * CloseMessageBase empties. Both ways of opening share one loop and differ only in the platform
 * call. OpenMessageBase adds the banner and ends the program when a file is missing.
 */
#include "msgbase/message_base.h"

#include <iterator>

// The order must follow BaseFileEntry, since the same index picks the name and the file.
const char* const kBaseFileNames[kBaseFileCount] = {"MSGHDR.BBS", "MSGIDX.BBS", "MSGINFO.BBS",
                                                    "MSGTOIDX.BBS", "MSGTXT.BBS"};

MessageBaseFiles MessageBase;

namespace {

int OpenFiles(bool forWriting) {
  MessageBase.failedCount = 0;
  MessageBase.allOpen = 0;
  // The loop goes on after a failure so that OpenMessageBase can name every file that did not
  // open.
  for (int i = 0; i < kBaseFileCount; ++i) {
    BaseFile& file = MessageBase.files[i];
    file.stream = forWriting ? GetPlatform().OpenShared(kBaseFileNames[i])
                             : GetPlatform().OpenSharedForReading(kBaseFileNames[i]);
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
  // Only an open file has an identity to collect, so call this while the base is open. The names
  // are listed either way.
  for (const BaseFile& file : MessageBase.files)
    if (file.stream) keep.files.push_back(file.stream->Identity());
  keep.directory = GetPlatform().IdentifyPath(".");
  keep.names.assign(std::begin(kBaseFileNames), std::end(kBaseFileNames));
  return keep;
}
