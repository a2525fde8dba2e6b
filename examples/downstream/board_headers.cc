// Prints how many headers each board of the message base in the current
// directory holds, through the record routines of quorix's library. The base
// is opened for reading only, so a BBS may go on using it meanwhile.
#include <quorix/msgbase/message_base.h>
#include <quorix/msgbase/record_access.h>
#include <quorix/msgbase/records.h>

#include <cstdint>
#include <cstdio>
#include <string>

int main() {
  if (OpenBaseFilesForReading() == 0) {
    std::fprintf(stderr, "board_headers: could not open");
    for (int i = 0; i < kBaseFileCount; ++i)
      if (MessageBase.files[i].failed != 0) std::fprintf(stderr, " %s", kBaseFileNames[i]);
    std::fprintf(stderr, "\n");
    return 1;
  }

  // Record numbers are 16-bit, so the routines reach the first 65,536
  // headers. A read of 0 records is the end of the file or a read error.
  unsigned long long headers[256] = {};
  unsigned long long total = 0;
  MessageHeader header;
  for (uint32_t n = 0; n <= 0xFFFF && ReadHeaderRecord(&header, static_cast<uint16_t>(n)) == 1; ++n) {
    ++headers[header.bytes[kHeaderBoardOffset]];
    ++total;
  }
  const std::string& error = MessageBase.files[kHeaderFile].stream->LastError();
  if (!error.empty()) {
    std::fprintf(stderr, "board_headers: could not read %s: %s\n", kBaseFileNames[kHeaderFile], error.c_str());
    CloseMessageBase();
    return 1;
  }

  for (int board = 0; board < 256; ++board)
    if (headers[board] > 0) std::printf("board %d: %llu headers\n", board, headers[board]);
  std::printf("%llu headers in all\n", total);
  CloseMessageBase();
  return 0;
}
