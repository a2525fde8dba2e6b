// The cost of reading the base, as a whole process: opens MSGHDR.BBS, reads
// it in batches of 250 headers and takes the three texts of every header of
// the board as the run does, and writes nothing. Takes quorix's arguments,
// so that bench/compare_runs.sh can time it beside quorix.
//   read_only_pass <board#> <outfile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "msgbase/records.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc < 2) return 3;
  const unsigned board = static_cast<unsigned>(std::atoi(argv[1])) & 0xFF;
  std::unique_ptr<SharedFile> file = DefaultPlatform().OpenSharedForReading("MSGHDR.BBS");
  if (!file) return 1;
  static uint8_t batch[250 * kMessageHeaderSize];
  char texts[3][kSubjectFieldSize];
  const size_t fields[3][2] = {{kHeaderSubjectOffset, kSubjectFieldSize},
                               {kHeaderFromNameOffset, kNameFieldSize},
                               {kHeaderToNameOffset, kNameFieldSize}};
  unsigned long long matching = 0, sum = 0;
  for (uint64_t position = 0;;) {
    file->Seek(position * kMessageHeaderSize);
    size_t n = file->Read(batch, sizeof batch) / kMessageHeaderSize;
    if (n == 0) break;
    for (size_t k = 0; k < n; ++k) {
      const uint8_t* header = batch + k * kMessageHeaderSize;
      if (header[kHeaderBoardOffset] != board) continue;
      for (int t = 0; t < 3; ++t) {
        const uint8_t* field = header + fields[t][0];
        size_t length = field[0] > fields[t][1] - 1 ? fields[t][1] - 1 : field[0];
        std::memcpy(texts[t], field + 1, length);
        texts[t][length] = '\0';
        sum += static_cast<unsigned char>(texts[t][0]);
      }
      ++matching;
    }
    position += n;
  }
  std::printf("%llu headers of board %u (%llu)\n", matching, board, sum);
  return 0;
}
