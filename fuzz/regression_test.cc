// Every committed fuzz input, the seed corpora and the crashes found later,
// run once through the fuzz targets' checks in the normal test build.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/large_base.h"
#include "fuzz/large_base_check.h"
#include "fuzz/statistics_run_check.h"

namespace {

// A folder that does not exist gives an empty list instead of an error, so the tests of saved
// crashes pass while there are none. The order of the files is whatever the file system returns.
std::vector<std::filesystem::path> Inputs(const char* folder) {
  std::vector<std::filesystem::path> files;
  std::filesystem::path dir = std::filesystem::path(QUORIX_FUZZ_INPUTS) / folder;
  if (!std::filesystem::is_directory(dir)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name[0] != '.' && !name.starts_with("README")) files.push_back(entry.path());
  }
  return files;
}

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using Check = std::string (*)(const uint8_t* data, size_t size);

// A complaint fails the test without ending the loop, so the remaining files still run, and the
// trace names the file it came from.
void RunAll(const std::vector<std::filesystem::path>& files, Check check = CheckStatisticsRun) {
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const std::string bytes = Contents(path);
    EXPECT_EQ("", check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
}

TEST(FuzzInputs, SeedCorpusPassesTheChecks) {
  std::vector<std::filesystem::path> seeds = Inputs("corpus/statistics_run");
  // An empty list would pass RunAll with nothing checked, so a lost corpus has to fail here.
  ASSERT_FALSE(seeds.empty());
  RunAll(seeds);
}

TEST(FuzzInputs, SavedCrashesPassTheChecks) { RunAll(Inputs("regressions")); }

TEST(FuzzInputs, LargeBaseSeedCorpusPassesTheChecks) {
  std::vector<std::filesystem::path> seeds = Inputs("corpus/large_base");
  ASSERT_FALSE(seeds.empty());
  RunAll(seeds, CheckLargeBaseRun);
}

TEST(FuzzInputs, LargeBaseSavedCrashesPassTheChecks) { RunAll(Inputs("regressions/large_base"), CheckLargeBaseRun); }

// The seeds are where fuzzing starts: between them they must reach the
// count on threads (4,096 headers of the board and more), each format and
// each option, and the refusals.
TEST(FuzzInputs, LargeBaseSeedsReachTheThreadedCountEveryFormatAndOption) {
  // The seven formats are text, CSV, JSON and HTML and the three bulletins; the eight options are
  // the bits of the description's byte 1.
  bool threaded = false, refused = false, boardZero = false, formats[7] = {}, options[8] = {};
  for (const auto& path : Inputs("corpus/large_base")) {
    const std::string bytes = Contents(path);
    const LargeBase base = ExpandLargeBase(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // A refused description counts for its refusal alone, since its format and options never reach
    // a report.
    if (base.status != 0) {
      (base.status == 3 ? refused : boardZero) = true;
      continue;
    }
    threaded = threaded || (!base.boards && base.messages >= 4096);
    formats[static_cast<int>(base.format)] = true;
    // The length test is for descriptions too short to have an options byte. The shift binds
    // tighter than the mask, so 0x41 marks bits 0 and 6.
    for (int bit = 0; bit < 8; ++bit) options[bit] = options[bit] || (bytes.size() > 1 && (bytes[1] >> bit & 1));
  }
  EXPECT_TRUE(threaded);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(boardZero);
  for (int f = 0; f < 7; ++f) EXPECT_TRUE(formats[f]) << "format " << f;
  for (int bit = 0; bit < 8; ++bit) EXPECT_TRUE(options[bit]) << "option bit " << bit;
}

}  // namespace
