// Builds well-formed Hudson message bases in memory: the fixture bases of
// the tests, the demo base and the benchmark bases.
#ifndef MSGBASE_BASE_BUILDER_H_
#define MSGBASE_BASE_BUILDER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/message_base.h"

struct MessageDraft {
  int board = 1;
  std::string toName;
  std::string fromName;
  std::string subject;
  std::string body;       // message text, stored in MSGTXT.BBS blocks
  uint8_t attribute = 0;  // bit 0: deleted
  std::string date = "01-05-94";
  std::string time = "12:00";
};

// The five files' bytes, in MessageBase entry order.
struct BaseFiles {
  std::string bytes[kBaseFileCount];
};

// One 187-byte MSGHDR.BBS record. Texts longer than their field are cut to
// its capacity.
std::string MakeHeader(const MessageDraft& message, uint16_t number, uint16_t firstBlock, uint16_t blockCount);

// A header of `board` from `from` to "All" with the subject "Topic", whose
// text is the blocks `firstBlock` to `firstBlock + blockCount - 1`: for
// texts laid out by hand, damaged ranges among them.
std::string MakeTextHeader(int board, const std::string& from, uint16_t firstBlock, uint16_t blockCount);

// A whole base holding `messages` in order, message numbers from 1, with
// index, recipient index, text blocks and the info record's counts.
BaseFiles BuildBase(const std::vector<MessageDraft>& messages);

// Writes the five files into `directory` (which must exist) under the names
// of kBaseFileNames. Returns false on any failure.
bool WriteBase(const std::string& directory, const BaseFiles& base);

#endif  // MSGBASE_BASE_BUILDER_H_
