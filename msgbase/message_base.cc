#include "msgbase/message_base.h"

const char* const kBaseFileNames[kBaseFileCount] = {"MSGHDR.BBS", "MSGIDX.BBS", "MSGINFO.BBS",
                                                    "MSGTOIDX.BBS", "MSGTXT.BBS"};

MessageBaseFiles MessageBase;

int OpenBaseFiles() {
  MessageBase.failedCount = 0;
  MessageBase.allOpen = 0;
  for (int i = 0; i < kBaseFileCount; ++i) {
    BaseFile& file = MessageBase.files[i];
    file.stream = GetPlatform().OpenShared(kBaseFileNames[i]);
    file.open = file.stream ? 1 : 0;
    file.failed = file.stream ? 0 : 1;
    if (!file.stream) ++MessageBase.failedCount;
  }
  MessageBase.allOpen = MessageBase.failedCount == 0 ? 1 : 0;
  return MessageBase.allOpen;
}

int OpenMessageBase(const char* programName, const char* version, const char* title) {
  ConsolePrint("%s; Version %s; %s;\n", programName, version, title);
  ConsoleWrite("By the Quorix developers; free for every sysop to use and share.\n\n");
  int opened = OpenBaseFiles();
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
