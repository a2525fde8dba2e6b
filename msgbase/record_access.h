// Moving single records between a caller's buffer and the files of the
// message base, and taking a message out of the base's counts.
//
// Every read and write routine returns the number of whole records moved,
// 1 or 0. A result of 0 means the slot was not open, the stream given was
// null, the position could not be set, or the transfer fell short (end of
// file, full disk, an I/O error). None prints anything or ends the program.
//
// A read that returns 0 leaves the caller's buffer as it was: the bytes are
// taken into the buffer only when the whole record arrived. A refused write
// (closed slot, null stream, failed positioning) writes nothing; a write that
// fails part way may have put part of the record into the file.
//
// Two families:
//   by number      the record n of a file of fixed-size records, at byte
//                  n * size (formed without wrapping: record 65,535 of
//                  MSGTXT.BBS lies at byte 16,776,960);
//   whole record   a file that holds one record: read where the stream stands
//                  (no seek; so it finds the record only while the stream is
//                  at the start, as it is right after opening), written after
//                  a rewind to the start. After such a write the stream stands
//                  behind the record, and in a file that holds just that
//                  record a following whole-record read returns 0.
//
// Buffers belong to the caller and must hold at least the record size; no
// routine keeps a pointer to one. Nothing locks the files: the BBS sharing
// them may change a record between a read here and the write that follows.
#ifndef MSGBASE_RECORD_ACCESS_H_
#define MSGBASE_RECORD_ACCESS_H_

#include <cstddef>
#include <cstdint>

// Relative includes: the public headers find each other as well where they
// are installed (include/quorix/).
#include "../platform/platform.h"
#include "message_base.h"
#include "records.h"

// Five further file slots, aux slots 1 to 5 at AuxFiles[0] to AuxFiles[4].
// Nothing in the program opens them, so their routines return 0 and touch
// neither a file nor a buffer.
constexpr int kAuxFileCount = 5;
extern BaseFile AuxFiles[kAuxFileCount];

// The slots of the 9,711-byte and the 400-byte whole records. They are kept
// apart from the MSGHDR.BBS and MSGIDX.BBS entries, whose records are of
// other sizes and would be overwritten from their start. Nothing in the
// program opens them either.
extern BaseFile Record9711File;
extern BaseFile Record400File;

// The one buffer of ReadRecord400 and WriteRecord400.
constexpr size_t kRecord400Size = 400;
extern uint8_t FixedBuffer400[kRecord400Size];

// Sizes of the records that this program does not interpret.
constexpr size_t kRecord158Size = 158;
constexpr size_t kRecord7Size = 7;
constexpr size_t kRecord125Size = 125;
constexpr size_t kRecord168Size = 168;
constexpr size_t kRecord71Size = 71;
constexpr size_t kRecord453Size = 453;

// The 9,711-byte record: 1,911 bytes moved as they are, then 200 text fields
// of 39 bytes (field i at 1,911 + 39 * i), each with room for 38 characters.
constexpr size_t kRecord9711Size = 9711;
constexpr size_t kRecord9711TextsOffset = 1911;
constexpr int kRecord9711TextCount = 200;
constexpr size_t kRecord9711TextFieldSize = 39;
static_assert(kRecord9711TextsOffset + kRecord9711TextCount * kRecord9711TextFieldSize == kRecord9711Size,
              "the 200 text fields end the record");

// By number: MSGHDR.BBS, MSGIDX.BBS, MSGTOIDX.BBS, MSGTXT.BBS and aux slots
// 3 (158 bytes), 4 (7 bytes) and 5 (125 bytes).
uint16_t ReadHeaderRecord(MessageHeader* header, uint16_t recordNumber);
uint16_t WriteHeaderRecord(const MessageHeader* header, uint16_t recordNumber);
uint16_t ReadIndexRecord(IndexRecord* index, uint16_t recordNumber);
uint16_t WriteIndexRecord(const IndexRecord* index, uint16_t recordNumber);
uint16_t ReadToIndexRecord(ToIndexRecord* toIndex, uint16_t recordNumber);
uint16_t WriteToIndexRecord(const ToIndexRecord* toIndex, uint16_t recordNumber);
uint16_t ReadTextBlock(TextBlock* block, uint16_t recordNumber);
uint16_t WriteTextBlock(const TextBlock* block, uint16_t recordNumber);
uint16_t ReadRecord158(void* buffer, uint16_t recordNumber);
uint16_t WriteRecord158(const void* buffer, uint16_t recordNumber);
uint16_t ReadRecord7(void* buffer, uint16_t recordNumber);
uint16_t WriteRecord7(const void* buffer, uint16_t recordNumber);
uint16_t ReadRecord125(void* buffer, uint16_t recordNumber);
uint16_t WriteRecord125(const void* buffer, uint16_t recordNumber);

// Whole record: MSGINFO.BBS and aux slots 1 (168 bytes) and 2 (71 bytes).
uint16_t ReadInfoRecord(InfoRecord* info);
uint16_t WriteInfoRecord(const InfoRecord* info);
uint16_t ReadRecord168(void* buffer);
uint16_t WriteRecord168(const void* buffer);
uint16_t ReadRecord71(void* buffer);
uint16_t WriteRecord71(const void* buffer);

// Whole record of Record9711File, moved as it is.
uint16_t ReadRecord9711(void* buffer);

// Whole record of Record9711File. The caller hands the 200 text fields over
// as zero-terminated texts; when the slot is open, each field is first
// rewritten in place as a length-prefixed text (its bytes after the
// characters stay as they were), then the record is written, and the buffer
// keeps the converted fields. When the slot is closed, or when a field holds
// no terminator within its 39 bytes (a text longer than 38 characters), the
// buffer is left as it was, nothing is written and the result is 0.
uint16_t WriteRecord9711(void* buffer);

// Whole record of Record400File, always through FixedBuffer400.
uint16_t ReadRecord400();
uint16_t WriteRecord400();

// Whole record on a stream the caller opened and owns; a null stream gives 0.
uint16_t ReadRecord453(void* buffer, SharedFile* stream);
uint16_t WriteRecord453(const void* buffer, SharedFile* stream);

// Takes message `recordNumber` out of the base. The caller has read its
// header and the InfoRecord into `header` and `info`; `index` is scratch for
// its MSGIDX.BBS entry. In order:
//   - the index entry is read and written back with `number` 0xFFFF, every
//     other byte as read (left alone when it cannot be read);
//   - the count of the header's board and totalCount fall by 1 in `info`,
//     neither below 0, and `info` is written to MSGINFO.BBS; for a board
//     outside 1 to 200 only totalCount falls;
//   - bit 0 of the header's attribute is set (deleted) and `header` is
//     written back as record `recordNumber`.
// A header already marked deleted changes no buffer and no file. Returns 1 in
// every case, whatever the single reads and writes gave. MSGTOIDX.BBS and
// MSGTXT.BBS are not touched, and nothing is moved or shortened.
// REQUIRES: the three buffers are not null.
uint16_t RemoveMessage(MessageHeader* header, IndexRecord* index, InfoRecord* info, uint16_t recordNumber);

#endif  // MSGBASE_RECORD_ACCESS_H_
