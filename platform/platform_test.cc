/*
 * Runs one set of file behaviours against both the in-memory fake and the real platform, then
 * checks screen scrolling and the memory handling of the fake, default and native platforms. The
 * file tests reach either platform through a side object, which puts input in place, hands over
 * the platform under test and reads the result back. The memory tests at the end count pieces
 * through a set that outlives the platform, so what is still held can be seen after its
 * destruction.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/fake_platform.h"
#include "platform/native_platform.h"
#include "platform/text_stream.h"

namespace {

namespace fs = std::filesystem;

// The same behaviours on the fake and on the real platform (in a temporary
// directory that becomes the current one).
class FakeSide {
 public:
  Platform& platform() { return fake_; }
  void Put(const std::string& name, const std::string& bytes) { fake_.files[name] = bytes; }
  std::string Get(const std::string& name) { return fake_.files[name]; }
  void MakeDirectory(const std::string& name) { fake_.directories.insert(name); }

 private:
  FakePlatform fake_;
};

// Every instance moves the whole process into a fresh directory, so the bare names used by the
// tests land there. The current directory is process-wide, so two instances must not live at once.
class RealSide {
 public:
  RealSide() {
    old_ = fs::current_path();
    std::random_device random;
    // create_directory returns false when the name is already taken, and another random number is
    // then tried. Other errors throw.
    do {
      dir_ = fs::temp_directory_path() / ("quorix-platform-" + std::to_string(random()));
    } while (!fs::create_directory(dir_));
    fs::current_path(dir_);
  }
  ~RealSide() {
    // Leave the directory before deleting it: Windows refuses to remove a current directory.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  Platform& platform() { return DefaultPlatform(); }
  // The temporary stream closes at the end of the statement, so the bytes are written before a
  // test opens the file.
  void Put(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }
  std::string Get(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void MakeDirectory(const std::string& name) { fs::create_directory(name); }

 private:
  fs::path old_, dir_;
};

template <typename Side>
class PlatformFiles : public ::testing::Test {
 protected:
  // Built anew for each test and destroyed after the locals of the test body, so files opened
  // there are closed before RealSide removes its directory.
  Side side;
};

using Sides = ::testing::Types<FakeSide, RealSide>;
TYPED_TEST_SUITE(PlatformFiles, Sides);

TYPED_TEST(PlatformFiles, SharedFileSeeksReadsAndWritesInPlace) {
  this->side.Put("MSGIDX.BBS", "0123456789");
  auto file = this->side.platform().OpenShared("MSGIDX.BBS");
  ASSERT_NE(nullptr, file);
  char buffer[8] = {};
  EXPECT_TRUE(file->Seek(7));
  EXPECT_EQ(3u, file->Read(buffer, 8));  // short read at the end
  EXPECT_EQ(std::string("789"), std::string(buffer, 3));
  EXPECT_EQ(0u, file->Read(buffer, 8));
  EXPECT_TRUE(file->Seek(2));
  EXPECT_EQ(2u, file->Write("ab", 2));
  EXPECT_EQ(2u, file->Read(buffer, 2));  // the position moved past the write
  EXPECT_EQ(std::string("45"), std::string(buffer, 2));
  file.reset();
  EXPECT_EQ("01ab456789", this->side.Get("MSGIDX.BBS"));
}

// ReadAt reads at its offset whatever the position, from several threads
// at once; the end of the file cuts it short without a failure.
TYPED_TEST(PlatformFiles, ReadAtReadsItsOwnRangeFromSeveralThreads) {
  std::string bytes(size_t{1} << 20, '\0');
  // The second term tells the ranges apart. With i * 7 alone the pattern repeats every 256 bytes,
  // and all four ranges, 262144 bytes apart, would be equal; i / 251 shifts each by 20 or 21 from
  // the one before, so a read from the wrong range shows.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  this->side.Put("MSGTXT.BBS", bytes);
  auto file = this->side.platform().OpenSharedForReading("MSGTXT.BBS");
  ASSERT_NE(nullptr, file);
  constexpr size_t kThreads = 4, kRange = (size_t{1} << 20) / kThreads;
  std::vector<std::string> read(kThreads, std::string(kRange, '\0'));
  std::vector<size_t> got(kThreads);
  // A plain array, because std::vector<bool> packs its bits: it has no bool to point at, and
  // threads setting neighbouring flags would race.
  bool failed[kThreads] = {};
  std::vector<std::thread> threads;
  // t is captured by value since the loop goes on changing it. Each thread writes only its own
  // slots, so the results need no lock and may be read after the joins.
  for (size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { got[t] = file->ReadAt(t * kRange, read[t].data(), kRange, &failed[t]); });
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < kThreads; ++t) {
    EXPECT_EQ(kRange, got[t]);
    EXPECT_FALSE(failed[t]);
    EXPECT_TRUE(read[t] == bytes.substr(t * kRange, kRange)) << t;
  }
  char tail[8];
  bool tailFailed = false;
  EXPECT_EQ(3u, file->ReadAt(bytes.size() - 3, tail, sizeof tail, &tailFailed));
  EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string(tail, 3));
  EXPECT_EQ(0u, file->ReadAt(bytes.size() + 5, tail, sizeof tail, &tailFailed));
  EXPECT_FALSE(tailFailed);
  // After a Seek, Read goes on from there as ever.
  EXPECT_TRUE(file->Seek(10));
  EXPECT_EQ(4u, file->Read(tail, 4));
  EXPECT_EQ(bytes.substr(10, 4), std::string(tail, 4));
}

TYPED_TEST(PlatformFiles, OpenSharedFindsANameOfAnotherCaseAndNeverCreates) {
  this->side.Put("msginfo.bbs", "info");
  auto file = this->side.platform().OpenShared("MSGINFO.BBS");
  ASSERT_NE(nullptr, file);
  char buffer[4];
  EXPECT_EQ(4u, file->Read(buffer, 4));
  EXPECT_EQ(nullptr, this->side.platform().OpenShared("MSGTXT.BBS"));
  // The failed open must not have left an empty file behind.
  EXPECT_FALSE(this->side.platform().PathExists("MSGTXT.BBS"));
}

TYPED_TEST(PlatformFiles, ADirectoryIsNoSharedFile) {
  this->side.MakeDirectory("MSGHDR.BBS");
  EXPECT_EQ(nullptr, this->side.platform().OpenShared("MSGHDR.BBS"));
  // A null from OpenShared therefore does not mean that the name is free.
  EXPECT_TRUE(this->side.platform().PathExists("MSGHDR.BBS"));
}

TYPED_TEST(PlatformFiles, TextStreamWritesCrLfAndALoneFormFeed) {
  // Longer than the 15 bytes written below, so any leftover of the old report would show at the
  // end.
  this->side.Put("report.txt", "old contents that must go");
  {
    TextStream out(this->side.platform().CreateOutput("report.txt", ProtectedFiles{}).file);
    out.Write("one\n\f");
    out.Print("\n%s=%u\n", "two", 2u);
    EXPECT_TRUE(out.Close());
  }
  EXPECT_EQ("one\r\n\f\r\ntwo=2\r\n", this->side.Get("report.txt"));
}

// A cell is two bytes, character then attribute. Each row is filled with its own letter, row 0
// with 'A', so a letter tells which row it came from.
TEST(ScrollCells, MovesRowsAndBlanksTheIncomingOnes) {
  uint8_t cells[kScreenBytes];
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      cells[(r * 80 + c) * 2] = static_cast<uint8_t>('A' + r);
      cells[(r * 80 + c) * 2 + 1] = 0x07;
    }
  auto at = [&](int r, int c) { return cells[(r * 80 + c) * 2]; };
  // Up by one in rows 2 to 4, columns 10 to 20, both ends included: row 2 takes the 'D' of row 3,
  // row 3 the 'E' of row 4, and row 4 turns blank in attribute 0x1F.
  ScrollCells(cells, true, 1, 0x1F, 2, 10, 4, 20);
  EXPECT_EQ('D', at(2, 10));
  EXPECT_EQ('E', at(3, 20));
  EXPECT_EQ(' ', at(4, 15));
  EXPECT_EQ(0x1F, cells[(4 * 80 + 15) * 2 + 1]);
  EXPECT_EQ('C', at(2, 9));  // outside the window
  // Down by two in column 0 alone, which the first scroll left untouched: the 'A' of row 0 lands
  // in row 2, and rows 0 and 1 are blanked.
  ScrollCells(cells, false, 2, 0x07, 0, 0, 3, 0);
  EXPECT_EQ(' ', at(0, 0));
  EXPECT_EQ(' ', at(1, 0));
  EXPECT_EQ('A', at(2, 0));
  ScrollCells(cells, true, 0, 0x70, 0, 0, 24, 79);  // 0 lines blanks all
  for (size_t i = 0; i < kScreenBytes; i += 2) ASSERT_EQ(' ', cells[i]);
}

TEST(FakePlatform, RunsOutOfMemoryFromTheChosenCall) {
  FakePlatform fake;
  // Calls count from 1: the first two succeed, the third and those after it fail. Failed calls add
  // nothing to liveBlocks.
  fake.failAllocationsFrom = 3;
  void* a = fake.Allocate(8);
  void* b = fake.Allocate(8);
  EXPECT_NE(nullptr, a);
  EXPECT_NE(nullptr, b);
  EXPECT_EQ(nullptr, fake.Allocate(8));
  EXPECT_EQ(nullptr, fake.Allocate(8));
  EXPECT_EQ(2, fake.liveBlocks());
}

}  // namespace

namespace {

TEST(DefaultPlatform, SmallAndLargeBlocksCanBeUsedAndReleased) {
  Platform& real = DefaultPlatform();
  std::vector<char*> small;
  for (int i = 0; i < 40000; ++i) {  // more than one chunk of small blocks
    char* block = static_cast<char*>(real.Allocate(200));
    ASSERT_NE(nullptr, block);
    std::memset(block, i & 0xFF, 200);
    small.push_back(block);
  }
  // Blocks may lie in either order in memory, so each pair of successive blocks is tested both
  // ways.
  for (size_t i = 1; i < small.size(); ++i)
    ASSERT_TRUE(small[i - 1] + 200 <= small[i] || small[i] + 200 <= small[i - 1]);
  EXPECT_EQ(static_cast<char>(39999 & 0xFF), small.back()[199]);
  char* large = static_cast<char*>(real.Allocate(kScreenBytes));
  ASSERT_NE(nullptr, large);
  std::memset(large, 1, kScreenBytes);
  real.Release(large);
  real.Release(small.front());  // a small block stays until exit; releasing it is harmless
}

// The system's pieces that a platform holds: chunks of small blocks and
// workspace, kept or in use. The rest of the platform is never called here.
class PieceCountingPlatform : public NativePlatform {
 public:
  explicit PieceCountingPlatform(std::set<void*>* held) : held_(held) {}
  // Must be called here and not left to the base destructor: by then virtual calls no longer reach
  // this class's ReleasePiece, and the set would not be updated.
  ~PieceCountingPlatform() override { GiveBackMemory(); }

  std::unique_ptr<SharedFile> OpenShared(const char*) override { return nullptr; }
  std::unique_ptr<SharedFile> OpenSharedForReading(const char*) override { return nullptr; }
  FileIdentity IdentifyPath(const char*) override { return {}; }
  bool PathExists(const char*) override { return false; }
  void ClaimStandardStreams() override {}
  bool UnicodeArgument(int, std::u32string*) override { return false; }
  void GetToday(int*, int*, int*) override {}
  void GetLocalTime(int*, int*, int*, int*, int*) override {}

 protected:
  void* AllocatePiece(size_t size) override {
    void* piece = std::malloc(size);
    held_->insert(piece);
    return piece;
  }
  void ReleasePiece(void* piece) override {
    held_->erase(piece);
    std::free(piece);
  }

 private:
  // Belongs to the test, which declares it before the platform so that it is still there when the
  // destructor erases from it.
  std::set<void*>* held_;
};

// Destroyed, a platform gives back every chunk of small blocks and every
// piece of workspace, kept or still in use.
TEST(NativePlatform, GivesEveryPieceBackWhenDestroyed) {
  std::set<void*> held;
  auto own = std::make_unique<PieceCountingPlatform>(&held);
  for (int i = 0; i < 40000; ++i) ASSERT_NE(nullptr, own->Allocate(200));  // more than one chunk
  void* kept = own->AllocateWorkspace(size_t{1} << 20);
  ASSERT_NE(nullptr, kept);
  own->ReleaseWorkspace(kept);  // large: kept for later, not given back yet
  // Three times the size of the kept piece, which therefore cannot serve it; a new piece has to
  // come from the system.
  ASSERT_NE(nullptr, own->AllocateWorkspace(size_t{3} << 20));
  ASSERT_NE(nullptr, own->AllocateWorkspace(1000));
  EXPECT_GE(held.size(), 5u);  // two chunks or more, the kept piece, two in use
  own.reset();
  EXPECT_TRUE(held.empty());
}

// Pieces of every size below and about the large ones, over several slabs,
// some given back and taken again: each one live holds its own bytes, apart
// from every other.
TEST(NativePlatform, WorkspacePiecesOfAnySizeStayApart) {
  std::set<void*> held;
  auto own = std::make_unique<PieceCountingPlatform>(&held);
  // Sizes sit on both sides of 64 bytes and just below and at 256 KiB. One round takes about 800
  // KB, thirty about 24 MB.
  const size_t sizes[] = {1, 63, 64, 65, 1000, 4096, 70000, 200000, (size_t{256} << 10) - 1, size_t{256} << 10};
  struct Live {
    unsigned char* start;
    size_t size;
    unsigned char mark;
  };
  std::vector<Live> live;
  const auto take = [&](size_t size) {
    auto* start = static_cast<unsigned char*>(own->AllocateWorkspace(size));
    ASSERT_NE(nullptr, start);
    // Marks run from 1 to 251, never 0, so zeroed memory cannot pass for a filled piece. They
    // repeat after 251 pieces, which is why the addresses are compared too.
    const auto mark = static_cast<unsigned char>(live.size() % 251 + 1);
    std::memset(start, mark, size);
    live.push_back({start, size, mark});
  };
  for (int round = 0; round < 30; ++round)
    for (size_t size : sizes) take(size);
  std::vector<Live> kept;
  // Ten sizes a round is an even number, so the even places are the same sizes each time: 1, 64,
  // 1000, 70000 and 262143 bytes go back, the other five stay. Of 300 pieces 150 remain live while
  // the next 300 are taken.
  for (size_t i = 0; i < live.size(); ++i) {
    if (i % 2 == 0)
      own->ReleaseWorkspace(live[i].start);
    else
      kept.push_back(live[i]);
  }
  live = kept;
  for (int round = 0; round < 30; ++round)
    for (size_t size : sizes) take(size);
  // Once sorted by address, comparing each piece with the one before it is enough to rule out
  // overlap among all 450.
  std::sort(live.begin(), live.end(), [](const Live& a, const Live& b) { return a.start < b.start; });
  for (size_t i = 0; i < live.size(); ++i) {
    if (i > 0) {
      ASSERT_LE(live[i - 1].start + live[i - 1].size, live[i].start);
    }
    // Reading every byte back also catches a later fill or the allocator's own records spilling
    // into a live piece.
    for (size_t at = 0; at < live[i].size; ++at) ASSERT_EQ(live[i].mark, live[i].start[at]);
  }
  // Here nothing is in use at destruction, so the platform has only kept pieces to give back.
  for (const Live& piece : live) own->ReleaseWorkspace(piece.start);
  own.reset();
  EXPECT_TRUE(held.empty());
}

}  // namespace
