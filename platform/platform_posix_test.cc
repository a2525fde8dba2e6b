// Behaviours of the real platform that only a POSIX system can show.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Started with standard output closed, or input and output: once the
// streams are claimed, the next file opened never becomes the console.
TEST(DefaultPlatform, ClaimedStandardStreamsKeepFilesOffTheConsole) {
  for (int closed : {1, 2}) {  // descriptor 1, or 0 and 1
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      for (int fd = 0; fd < closed; ++fd) close(1 - fd);
      DefaultPlatform().ClaimStandardStreams();
      int file = open("/dev/zero", O_RDONLY);
      _exit(file > 2 && fcntl(0, F_GETFD) != -1 && fcntl(1, F_GETFD) != -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << closed << " closed";
  }
}

}  // namespace
