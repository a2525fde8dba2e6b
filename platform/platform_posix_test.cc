// Behaviours of the real platform that only a POSIX system can show.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/text_stream.h"

namespace {

TEST(TextStream, ReportsAFailedWrite) {
  TextStream full(DefaultPlatform().CreateOutput("/dev/full", ProtectedFiles{}).file);
  full.Write(std::string(100000, 'x').c_str());
  EXPECT_FALSE(full.Close());
}

}  // namespace
