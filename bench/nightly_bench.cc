// The nightly job as whole processes: `--all` against single runs, on bases
// it writes itself, each measure timed in turn with the others in one run,
// so that a busy machine slows them alike.
//   1. A base like a real one: 30,000 headers on 9 boards, board 1 with
//      20,000, subjects in reply chains. `--all` against the single run of
//      board 1 and against the sum of the nine single runs.
//   2. 200 boards of 500 headers each under `--all`, against one run over a
//      board of 100,000 headers.
// Prints the median and least milliseconds of each and the ratios of the
// medians.
//   build/bench/nightly_bench [runs, default 7]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "msgbase/base_builder.h"
#include "msgbase/records.h"
#include "tests/process.h"

namespace {

namespace fs = std::filesystem;

void WriteBase(const fs::path& folder, const std::vector<MessageDraft>& messages) {
  fs::create_directories(folder);
  const BaseFiles base = BuildBase(messages);
  for (int i = 0; i < kBaseFileCount; ++i) {
    std::ofstream out(folder / kBaseFileNames[i], std::ios::binary);
    out.write(base.bytes[i].data(), static_cast<std::streamsize>(base.bytes[i].size()));
  }
}

// `count` messages of a busy board: a few hundred callers, threads of a few
// replies each ("Re: " before the topic), dates through one year.
void AddBoard(std::mt19937& random, int board, size_t count, std::vector<MessageDraft>* messages) {
  std::uniform_int_distribution<int> caller(0, 299), month(1, 12), day(1, 28);
  size_t topic = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i % 4 == 0) topic = random() % (count / 3 + 1);
    MessageDraft m;
    m.board = board;
    m.fromName = "Caller " + std::to_string(caller(random));
    m.toName = i % 4 == 0 ? "All" : "Caller " + std::to_string(caller(random));
    m.subject = (i % 4 == 0 ? "" : "Re: ") + std::string("Topic number ") + std::to_string(topic) + " of board " +
                std::to_string(board);
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-94", month(random), day(random));
    m.date = date;
    messages->push_back(m);
  }
}

struct Measure {
  const char* name;
  std::function<void()> run;
  std::vector<double> ms;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  const fs::path work = fs::temp_directory_path() / ("quorix-nightly-bench-" + std::to_string(getpid()));
  std::mt19937 random(1994);
  std::vector<MessageDraft> real, many, one;
  AddBoard(random, 1, 20000, &real);
  for (int b = 2; b <= 9; ++b) AddBoard(random, b * 3, 1250, &real);
  std::shuffle(real.begin(), real.end(), random);  // the boards' messages interleaved, as posted
  for (int b = 1; b <= 200; ++b) AddBoard(random, b, 500, &many);
  std::shuffle(many.begin(), many.end(), random);
  AddBoard(random, 7, 100000, &one);
  WriteBase(work / "real", real);
  WriteBase(work / "many", many);
  WriteBase(work / "one", one);

  const std::string program = QUORIX_PROGRAM;
  auto quorix = [&](const char* base, std::vector<std::string> args) {
    args.insert(args.begin(), {"--quiet", "--base", (work / base).string()});
    ProcessResult result = RunProcess(work.string(), "", program, args);
    if (result.status != 0) {
      std::fprintf(stderr, "quorix failed (%d): %s\n", result.status, result.errors.c_str());
      std::exit(1);
    }
  };
  std::vector<Measure> measures = {
      {"all of the real base",
       [&] {
         quorix("real", {"--all", "real-all"});
       },
       {}},
      {"its largest board alone",
       [&] {
         quorix("real", {"1", "real-1.txt"});
       },
       {}},
      {"its nine boards one by one",
       [&] {
         quorix("real", {"1", "real-1.txt"});
         for (int b = 2; b <= 9; ++b) quorix("real", {std::to_string(b * 3), "real-b.txt"});
       },
       {}},
      {"all of 200 boards of 500",
       [&] {
         quorix("many", {"--all", "many-all"});
       },
       {}},
      {"one board of 100,000",
       [&] {
         quorix("one", {"7", "one-7.txt"});
       },
       {}},
  };
  for (int r = 0; r < runs; ++r)
    for (Measure& m : measures) {
      const auto start = std::chrono::steady_clock::now();
      m.run();
      m.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  for (const Measure& m : measures)
    std::printf("%-30s median %8.1f ms  least %8.1f ms\n", m.name, Median(m.ms),
                *std::min_element(m.ms.begin(), m.ms.end()));
  const double all = Median(measures[0].ms), largest = Median(measures[1].ms), nine = Median(measures[2].ms);
  std::printf("--all / largest board alone      %.2f (expected at most 1.5)\n", all / largest);
  std::printf("--all / the nine runs one by one %.2f (expected below 1)\n", all / nine);
  std::printf("200 x 500 --all / 100,000 alone  %.2f (expected at most 2)\n",
              Median(measures[3].ms) / Median(measures[4].ms));
  if (std::getenv("QUORIX_BENCH_KEEP") == nullptr)
    fs::remove_all(work);
  else
    std::printf("bases kept in %s\n", work.c_str());
  return 0;
}
