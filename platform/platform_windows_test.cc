// Behaviours of the real platform that only Windows can show: the deny-none
// shared open of a file that another program holds, and the keys of the
// console and of piped input.
#include <windows.h>
#undef WriteConsole

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/terminal_windows.h"

namespace {

namespace fs = std::filesystem;

class WindowsFiles : public ::testing::Test {
 protected:
  WindowsFiles() {
    std::random_device random;
    do {
      dir_ = fs::temp_directory_path() / ("quorix-windows-" + std::to_string(random()));
    } while (!fs::create_directory(dir_));
    name_ = (dir_ / "MSGHDR.BBS").string();
    std::ofstream(name_, std::ios::binary) << "0123456789";
  }
  ~WindowsFiles() override { fs::remove_all(dir_); }

  std::string Contents() {
    std::ifstream in(name_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Opens the file as another program would, with the given sharing.
  HANDLE OpenAsAnotherProgram(DWORD share) {
    return CreateFileA(name_.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  fs::path dir_;
  std::string name_;
};

TEST_F(WindowsFiles, TwoDenyNoneOpensOfOneFileSeeEachOthersWrites) {
  auto first = DefaultPlatform().OpenShared(name_.c_str());
  auto second = DefaultPlatform().OpenShared(name_.c_str());
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  char buffer[4] = {};
  EXPECT_EQ(2u, second->Read(buffer, 2));
  ASSERT_TRUE(first->Seek(2));
  EXPECT_EQ(3u, first->Write("abc", 3));
  // Read on without a seek: nothing read ahead before the write is served.
  EXPECT_EQ(3u, second->Read(buffer, 3));
  EXPECT_EQ("abc", std::string(buffer, 3));
  ASSERT_TRUE(second->Seek(9));
  EXPECT_EQ(1u, second->Write("Z", 1));
  ASSERT_TRUE(first->Seek(8));
  EXPECT_EQ(2u, first->Read(buffer, 4));
  EXPECT_EQ("8Z", std::string(buffer, 2));
  first.reset();
  second.reset();
  EXPECT_EQ("01abc5678Z", Contents());
}

TEST_F(WindowsFiles, AnotherProgramReadsAndWritesWhileTheFileIsOpenHere) {
  auto file = DefaultPlatform().OpenShared(name_.c_str());
  ASSERT_NE(nullptr, file);
  HANDLE other = OpenAsAnotherProgram(FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(INVALID_HANDLE_VALUE, other);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(other, "xy", 2, &written, nullptr));
  char buffer[3] = {};
  ASSERT_TRUE(file->Seek(0));
  EXPECT_EQ(3u, file->Read(buffer, 3));
  EXPECT_EQ("xy2", std::string(buffer, 3));
  CloseHandle(other);
}

TEST_F(WindowsFiles, AFileHeldWithoutSharingDoesNotOpen) {
  HANDLE other = OpenAsAnotherProgram(0);
  ASSERT_NE(INVALID_HANDLE_VALUE, other);
  EXPECT_EQ(nullptr, DefaultPlatform().OpenShared(name_.c_str()));
  CloseHandle(other);
  EXPECT_NE(nullptr, DefaultPlatform().OpenShared(name_.c_str()));
}

TEST_F(WindowsFiles, AReadThenAWriteWithoutASeekLandAfterEachOther) {
  auto file = DefaultPlatform().OpenShared(name_.c_str());
  ASSERT_NE(nullptr, file);
  char buffer[4] = {};
  EXPECT_EQ(3u, file->Read(buffer, 3));
  EXPECT_EQ(2u, file->Write("ab", 2));
  EXPECT_EQ(1u, file->Read(buffer, 1));
  EXPECT_EQ('5', buffer[0]);
  EXPECT_EQ(1u, file->Write("c", 1));
  file.reset();
  EXPECT_EQ("012ab5c789", Contents());
}

TEST(BiosKeyCode, GivesTheScanCodeAboveTheCharacter) {
  struct Case {
    const char* name;
    ConsoleKey key;
    uint16_t code;
  };
  const Case cases[] = {
      {"letter", {0x1E, 'a', false}, 0x1E61},
      {"capital", {0x1E, 'A', false}, 0x1E41},
      {"Enter", {0x1C, '\r', false}, 0x1C0D},
      {"Escape", {0x01, 0x1B, false}, 0x011B},
      {"up arrow", {0x48, 0, false}, 0x4800},
      {"left arrow", {0x4B, 0, false}, 0x4B00},
      {"F1", {0x3B, 0, false}, 0x3B00},
      {"Ctrl+A", {0x1E, 0x01, false}, 0x1E01},
      {"letter outside ASCII", {0x28, 0xE4, false}, 0x2884},  // a-umlaut, 0x84 in code page 437
      {"box-drawing character", {0x10, 0x2554, false}, 0x10C9},
      {"character the PC lacks", {0x12, 0x20AC, false}, 0},  // the euro sign
      {"Shift alone", {0x2A, 0, true}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.code, BiosKeyCode(c.key));
  }
}

// Standard input replaced by a pipe that the test writes to.
TEST(TerminalKeys, FromAPipeAsOnAPosixTerminalWithCrLfAsOneEnter) {
  HANDLE reader = nullptr, writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
  HANDLE oldInput = GetStdHandle(STD_INPUT_HANDLE);
  SetStdHandle(STD_INPUT_HANDLE, reader);
  auto put = [&](const char* bytes) {
    DWORD written = 0;
    WriteFile(writer, bytes, static_cast<DWORD>(std::strlen(bytes)), &written, nullptr);
  };

  EXPECT_FALSE(TerminalKeyReady());  // nothing typed yet: no wait, no key
  put("a\r\n");
  EXPECT_TRUE(TerminalKeyReady());
  EXPECT_EQ(0x1E61, TerminalReadKey());
  EXPECT_EQ(0x1C0D, TerminalReadKey());
  put("\x1b[A\n\r");
  EXPECT_EQ(0x4800, TerminalReadKey());  // the up arrow's sequence
  EXPECT_EQ(0x1C0D, TerminalReadKey());  // a lone LF
  EXPECT_EQ(0x1C0D, TerminalReadKey());  // a lone CR
  CloseHandle(writer);
  EXPECT_TRUE(TerminalKeyReady());  // the end of the input reads at once
  EXPECT_EQ(0x011B, TerminalReadKey());
  EXPECT_EQ(0x011B, TerminalReadKey());

  SetStdHandle(STD_INPUT_HANDLE, oldInput);
  CloseHandle(reader);
}

}  // namespace
