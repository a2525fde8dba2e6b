#include "msgbase/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A block: its length byte, its text, then `leftover` bytes up to 256.
std::string Block(const std::string& text, char leftover = 'L') {
  std::string block(1, static_cast<char>(text.size()));
  block += text;
  block.resize(256, leftover);
  return block;
}

std::string Text(const std::string& file, uint32_t start, uint32_t count, bool* whole = nullptr) {
  std::string out;
  bool complete = AppendMessageText(reinterpret_cast<const uint8_t*>(file.data()), file.size(), start, count, &out);
  if (whole != nullptr) *whole = complete;
  return out;
}

TEST(AppendMessageText, TakesTheUsedPartsOfTheBlocks) {
  const std::string file = Block("Hello ") + Block("world\r") + Block(std::string(255, 'x')) + Block("");
  bool whole = false;
  EXPECT_EQ("Hello world\r", Text(file, 0, 2, &whole));  // the leftovers never count
  EXPECT_TRUE(whole);
  EXPECT_EQ("world\r" + std::string(255, 'x'), Text(file, 1, 3));
  EXPECT_EQ("", Text(file, 1, 0));
  EXPECT_EQ("Hello Hello ", Text(file, 0, 1) + Text(file, 0, 1));  // a range read again reads the same
}

TEST(AppendMessageText, StopsAtAZeroByte) {
  const std::string file = Block(std::string("end\0junk", 8)) + Block("more");
  EXPECT_EQ("end", Text(file, 0, 2));
}

TEST(AppendMessageText, CutsARangePastTheEnd) {
  std::string file = Block("one") + Block("two");
  bool whole = true;
  EXPECT_EQ("onetwo", Text(file, 0, 65535, &whole));
  EXPECT_FALSE(whole);
  EXPECT_EQ("", Text(file, 5, 1, &whole));
  EXPECT_FALSE(whole);
  EXPECT_EQ("", Text(file, 65535, 65535, &whole));  // no overflow of start + count
  // A block cut by the end gives the bytes inside it.
  file = Block("one") + std::string("\x05tw", 3);
  EXPECT_EQ("onetw", Text(file, 0, 2, &whole));
  EXPECT_FALSE(whole);
  EXPECT_EQ("", Text(std::string(), 0, 1));
}

}  // namespace
