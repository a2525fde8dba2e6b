// Every committed fuzz input, the seed corpus and the crashes found later,
// run once through the fuzz target's checks in the normal test build.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/statistics_run_check.h"

namespace {

// A folder that does not exist gives an empty list rather than an error, so the caller decides
// whether that is acceptable.
std::vector<std::filesystem::path> Inputs(const char* folder) {
  std::vector<std::filesystem::path> files;
  std::filesystem::path dir = std::filesystem::path(QUORIX_FUZZ_INPUTS) / folder;
  if (!std::filesystem::is_directory(dir)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    // Hidden files and README files are notes or placeholders in the folder, not inputs.
    if (entry.is_regular_file() && name[0] != '.' && !name.starts_with("README")) files.push_back(entry.path());
  }
  return files;
}

void RunAll(const std::vector<std::filesystem::path>& files) {
  for (const auto& path : files) {
    // The check's message does not name the input, so the trace adds the file path to a failure.
    SCOPED_TRACE(path.string());
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("", CheckStatisticsRun(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
}

TEST(FuzzInputs, SeedCorpusPassesTheChecks) {
  std::vector<std::filesystem::path> seeds = Inputs("corpus/statistics_run");
  // Without this a missing or empty corpus would pass, as RunAll would have nothing to check.
  ASSERT_FALSE(seeds.empty());
  RunAll(seeds);
}

// An empty or missing folder passes here, for there may be no saved crashes.
TEST(FuzzInputs, SavedCrashesPassTheChecks) { RunAll(Inputs("regressions")); }

}  // namespace
