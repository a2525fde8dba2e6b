/*
 * Moves fixed-size records between buffers and the files behind slots, and marks a message as
 * removed. The public read and write routines pick a slot or stream and a size; ReadNumbered and
 * WriteNumbered then seek to a record, while ReadWhole and WriteWhole serve files that hold one
 * record, and the transfers end in ReadOne or WriteOne. The slots are global state, and a transfer
 * moves its stream's position, which matters to whole-record reads because they do not seek.
 * RemoveMessage combines these routines to update index, counts and header in that order.
 */
#include "msgbase/record_access.h"

#include <cassert>
#include <cstring>

#include "text/text_helpers.h"

BaseFile AuxFiles[kAuxFileCount];
BaseFile Record9711File;
BaseFile Record400File;
uint8_t FixedBuffer400[kRecord400Size];

namespace {

// Sizes the staging buffer in ReadOne; a record type larger than 9,711 bytes must raise it, as the
// assert there is gone in builds with NDEBUG.
constexpr size_t kLargestRecord = kRecord9711Size;

// Reads one record at the stream's position. The bytes reach `buffer` only
// when the whole record arrived, so a short read leaves it as it was.
uint16_t ReadOne(SharedFile* stream, void* buffer, size_t size) {
  assert(size <= kLargestRecord);
  uint8_t arrived[kLargestRecord];
  if (stream->Read(arrived, size) != size) return 0;
  std::memcpy(buffer, arrived, size);
  return 1;
}

uint16_t WriteOne(SharedFile* stream, const void* buffer, size_t size) {
  return stream->Write(buffer, size) == size ? 1 : 0;
}

// Both parts are tested because the callers go on to use the stream.
bool IsOpen(const BaseFile& file) { return file.open != 0 && file.stream != nullptr; }

// Record n lies at n * size; both are widened first, so the product cannot wrap.
bool SeekRecord(const BaseFile& file, uint16_t recordNumber, size_t size) {
  return file.stream->Seek(static_cast<uint64_t>(recordNumber) * static_cast<uint64_t>(size));
}

uint16_t ReadNumbered(const BaseFile& file, void* buffer, uint16_t recordNumber, size_t size) {
  if (!IsOpen(file)) return 0;
  // A position that could not be set would read some other record.
  if (!SeekRecord(file, recordNumber, size)) return 0;
  return ReadOne(file.stream.get(), buffer, size);
}

uint16_t WriteNumbered(const BaseFile& file, const void* buffer, uint16_t recordNumber, size_t size) {
  if (!IsOpen(file)) return 0;
  // The seek is needed even right after a read of the same record: reading the 3-byte index record
  // 1 leaves the stream at byte 6, and a write there would replace record 2.
  if (!SeekRecord(file, recordNumber, size)) return 0;
  return WriteOne(file.stream.get(), buffer, size);
}

uint16_t ReadWholeFrom(SharedFile* stream, void* buffer, size_t size) {
  if (stream == nullptr) return 0;
  return ReadOne(stream, buffer, size);
}

uint16_t WriteWholeTo(SharedFile* stream, const void* buffer, size_t size) {
  if (stream == nullptr) return 0;
  // Without the rewind, a write after a read would append: a 406-byte record would land at byte
  // 406 and double the file.
  if (!stream->Seek(0)) return 0;
  return WriteOne(stream, buffer, size);
}

uint16_t ReadWhole(const BaseFile& file, void* buffer, size_t size) {
  return IsOpen(file) ? ReadWholeFrom(file.stream.get(), buffer, size) : 0;
}

uint16_t WriteWhole(const BaseFile& file, const void* buffer, size_t size) {
  return IsOpen(file) ? WriteWholeTo(file.stream.get(), buffer, size) : 0;
}

const BaseFile& Entry(BaseFileEntry entry) { return MessageBase.files[entry]; }

// Aux slots are numbered from 1.
const BaseFile& Aux(int slot) { return AuxFiles[slot - 1]; }

// Lowers the 16-bit count at `p` by one; a count of 0 stays 0.
void LowerCount(uint8_t* p) {
  // The test for 0 keeps the 16-bit count from wrapping to 65,535.
  uint16_t count = DecodeFixed16(p);
  if (count > 0) EncodeFixed16(p, static_cast<uint16_t>(count - 1));
}

}  // namespace

uint16_t ReadHeaderRecord(MessageHeader* header, uint16_t recordNumber) {
  return ReadNumbered(Entry(kHeaderFile), header, recordNumber, kMessageHeaderSize);
}
uint16_t WriteHeaderRecord(const MessageHeader* header, uint16_t recordNumber) {
  return WriteNumbered(Entry(kHeaderFile), header, recordNumber, kMessageHeaderSize);
}
uint16_t ReadIndexRecord(IndexRecord* index, uint16_t recordNumber) {
  return ReadNumbered(Entry(kIndexFile), index, recordNumber, kIndexRecordSize);
}
uint16_t WriteIndexRecord(const IndexRecord* index, uint16_t recordNumber) {
  return WriteNumbered(Entry(kIndexFile), index, recordNumber, kIndexRecordSize);
}
uint16_t ReadToIndexRecord(ToIndexRecord* toIndex, uint16_t recordNumber) {
  return ReadNumbered(Entry(kToIndexFile), toIndex, recordNumber, kToIndexRecordSize);
}
uint16_t WriteToIndexRecord(const ToIndexRecord* toIndex, uint16_t recordNumber) {
  return WriteNumbered(Entry(kToIndexFile), toIndex, recordNumber, kToIndexRecordSize);
}
uint16_t ReadTextBlock(TextBlock* block, uint16_t recordNumber) {
  return ReadNumbered(Entry(kTextFile), block, recordNumber, kTextBlockSize);
}
uint16_t WriteTextBlock(const TextBlock* block, uint16_t recordNumber) {
  return WriteNumbered(Entry(kTextFile), block, recordNumber, kTextBlockSize);
}
uint16_t ReadRecord158(void* buffer, uint16_t recordNumber) {
  return ReadNumbered(Aux(3), buffer, recordNumber, kRecord158Size);
}
uint16_t WriteRecord158(const void* buffer, uint16_t recordNumber) {
  return WriteNumbered(Aux(3), buffer, recordNumber, kRecord158Size);
}
uint16_t ReadRecord7(void* buffer, uint16_t recordNumber) {
  return ReadNumbered(Aux(4), buffer, recordNumber, kRecord7Size);
}
uint16_t WriteRecord7(const void* buffer, uint16_t recordNumber) {
  return WriteNumbered(Aux(4), buffer, recordNumber, kRecord7Size);
}
uint16_t ReadRecord125(void* buffer, uint16_t recordNumber) {
  return ReadNumbered(Aux(5), buffer, recordNumber, kRecord125Size);
}
uint16_t WriteRecord125(const void* buffer, uint16_t recordNumber) {
  return WriteNumbered(Aux(5), buffer, recordNumber, kRecord125Size);
}

uint16_t ReadInfoRecord(InfoRecord* info) { return ReadWhole(Entry(kInfoFile), info, kInfoRecordSize); }
uint16_t WriteInfoRecord(const InfoRecord* info) { return WriteWhole(Entry(kInfoFile), info, kInfoRecordSize); }
uint16_t ReadRecord168(void* buffer) { return ReadWhole(Aux(1), buffer, kRecord168Size); }
uint16_t WriteRecord168(const void* buffer) { return WriteWhole(Aux(1), buffer, kRecord168Size); }
uint16_t ReadRecord71(void* buffer) { return ReadWhole(Aux(2), buffer, kRecord71Size); }
uint16_t WriteRecord71(const void* buffer) { return WriteWhole(Aux(2), buffer, kRecord71Size); }

uint16_t ReadRecord9711(void* buffer) { return ReadWhole(Record9711File, buffer, kRecord9711Size); }

uint16_t WriteRecord9711(void* buffer) {
  // Tested before the conversion, so that a closed slot leaves the texts in the buffer
  // unconverted.
  if (!IsOpen(Record9711File)) return 0;
  char* texts = static_cast<char*>(buffer) + kRecord9711TextsOffset;
  // Check every field before converting any: a text without its terminator
  // inside the field would be counted on into the next field, or for the last
  // one beyond the record.
  for (int i = 0; i < kRecord9711TextCount; ++i) {
    const char* field = texts + kRecord9711TextFieldSize * i;
    if (std::memchr(field, '\0', kRecord9711TextFieldSize) == nullptr) return 0;
  }
  // The length byte takes the room of the terminator: 38 characters become the byte 38 and the
  // characters, again 39 bytes. The conversion is not undone if the write then falls short, so a
  // further call needs the texts filled in again.
  for (int i = 0; i < kRecord9711TextCount; ++i) CStrToLenStr(texts + kRecord9711TextFieldSize * i);
  return WriteWholeTo(Record9711File.stream.get(), buffer, kRecord9711Size);
}

// The caller finds the record in FixedBuffer400, and the next read that succeeds replaces it.
uint16_t ReadRecord400() { return ReadWhole(Record400File, FixedBuffer400, kRecord400Size); }
uint16_t WriteRecord400() { return WriteWhole(Record400File, FixedBuffer400, kRecord400Size); }

uint16_t ReadRecord453(void* buffer, SharedFile* stream) { return ReadWholeFrom(stream, buffer, kRecord453Size); }
uint16_t WriteRecord453(const void* buffer, SharedFile* stream) { return WriteWholeTo(stream, buffer, kRecord453Size); }

uint16_t RemoveMessage(MessageHeader* header, IndexRecord* index, InfoRecord* info, uint16_t recordNumber) {
  assert(header != nullptr && index != nullptr && info != nullptr);
  // A reference into the caller's header, so the bit set through it below is among the bytes that
  // WriteHeaderRecord stores.
  uint8_t& attribute = header->bytes[kHeaderAttributeOffset];
  // Removed before: its counts have already fallen.
  if ((attribute & kDeletedAttribute) != 0) return 1;

  // The whole entry is read first because the write puts back all its bytes, of which only the
  // number changes. After a failed read, index does not hold this message's entry, so nothing is
  // written.
  if (ReadIndexRecord(index, recordNumber) == 1) {
    EncodeFixed16(index->bytes + kIndexNumberOffset, kDeletedMessageNumber);
    WriteIndexRecord(index, recordNumber);
  }

  // Board 0 would name totalCount itself, boards above 200 bytes behind the record.
  int board = header->bytes[kHeaderBoardOffset];
  if (board >= 1 && board <= kBoardCount) LowerCount(info->bytes + BoardCountOffset(board));
  // Lowered for any board number, so with a valid board both counts fall: a total of 10 and a
  // board count of 5 become 9 and 4.
  LowerCount(info->bytes + kInfoTotalCountOffset);
  WriteInfoRecord(info);

  // Set after the counts, as this bit is what turns a later call with the same header into an
  // early return; the other attribute bits stay.
  attribute = static_cast<uint8_t>(attribute | kDeletedAttribute);
  WriteHeaderRecord(header, recordNumber);
  return 1;
}
