// Benchmarks of the statistics run on large bases, all headers on one board:
// with a few hundred distinct texts (base 0), with every text distinct and in
// random order (base 1), and like a real board (base 2: 20,000 messages,
// subjects in reply chains, a few hundred callers). Measures the whole run
// (with the text report, with the report as JSON and as HTML, and with
// --stats, whose cost it prints as a multiple of the run without it),
// the three steps of a board's count (taking the texts while reading,
// ranking them, counting the headers on ranks), the ranking by count, the
// report writing, and a pass that only reads MSGHDR.BBS in batches and
// converts the texts; the step-by-step walk and ranking beside them; and the
// cost of a memory access that misses every cache. At the end it prints each
// measure as a multiple of the read-only pass on the same base, measured in
// the same run.
//
//   build/bench/bench_run [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "msgbase/base_builder.h"
#include "msgbase/message_base.h"
#include "msgbase/posting_date.h"
#include "platform/native_platform.h"
#include "platform/platform.h"
#include "run/header_scan.h"
#include "run/run_sequence.h"
#include "stats/board_tally.h"
#include "stats/report.h"
#include "stats/tally.h"
#include "stats/tally_reference.h"

namespace {

namespace fs = std::filesystem;

// The real platform with console text dropped. Each run measured has a heap
// and workspace of its own, given back when it ends, as a run of the program
// is a process that starts with memory of its own: nodes kept from run to
// run would take ever new memory, which costs far more on first touch.
class BenchPlatform : public Platform {
 public:
  Platform& real = DefaultPlatform();
  std::unique_ptr<NativePlatform> heap = NewNativePlatform();

  void FreshMemory() {
    ClearTallies();
    heap = NewNativePlatform();
  }

  std::unique_ptr<SharedFile> OpenShared(const char* name) override { return real.OpenShared(name); }
  std::unique_ptr<SharedFile> OpenSharedForReading(const char* name) override {
    return real.OpenSharedForReading(name);
  }
  FileIdentity IdentifyPath(const char* path) override { return real.IdentifyPath(path); }
  CreatedOutput CreateOutput(const char* name, const ProtectedFiles& keep) override {
    return real.CreateOutput(name, keep);
  }
  bool PathExists(const char* path) override { return real.PathExists(path); }
  void ClaimStandardStreams() override {}
  bool UnicodeArgument(int index, std::u32string* text) override { return real.UnicodeArgument(index, text); }
  void WriteConsole(const char*, size_t) override {}
  void WriteErrorStream(const char*, size_t) override {}
  void ExitProgram(int status) override { real.ExitProgram(status); }
  int64_t ReadClockSeconds() override { return real.ReadClockSeconds(); }
  void GetToday(int* y, int* m, int* d) override { real.GetToday(y, m, d); }
  void GetLocalTime(int* y, int* mo, int* d, int* h, int* mi) override { real.GetLocalTime(y, mo, d, h, mi); }
  void* Allocate(size_t size) override { return heap->Allocate(size); }
  void Release(void* block) override { heap->Release(block); }
  void* AllocateWorkspace(size_t size) override { return heap->AllocateWorkspace(size); }
  void ReleaseWorkspace(void* piece) override { heap->ReleaseWorkspace(piece); }
  int GetVideoMode() override { return 3; }
  uint8_t* VideoMemory(uint16_t segment) override { return real.VideoMemory(segment); }
  void SetCursorPosition(int, int) override {}
  void SetCursorType(int, int) override {}
  void ScrollWindow(bool, int, int, int, int, int, int) override {}
  void PresentScreen() override {}
  bool KeyReady() override { return true; }
  uint16_t ReadKey() override { return 0; }
};

BenchPlatform& Bench() {
  static BenchPlatform platform;
  SetPlatform(&platform);
  return platform;
}

// The end of a run measured: its memory goes back, outside the time measured.
void EndRun(benchmark::State& state) {
  state.PauseTiming();
  Bench().FreshMemory();
  state.ResumeTiming();
}

struct Texts {
  std::vector<std::string> subjects, authors, recipients;
};

const char* const kWords[] = {"modem",    "board",  "files", "door", "game",   "help",    "new",     "old",
                              "fast",     "slow",   "net",   "mail", "echo",   "node",    "sysop",   "upload",
                              "list",     "area",   "music", "disk", "card",   "printer", "weekend", "meeting",
                              "question", "answer", "trade", "sale", "wanted", "program", "pascal",  "basic"};
const char* const kFirst[] = {"Ann", "Bob", "Cy",  "Dee", "Eve", "Fay", "Gus", "Hal",
                              "Ida", "Jo",  "Kim", "Lou", "Max", "Ned", "Oda", "Pat"};
const char* const kLast[] = {"Adams", "Brown", "Clark", "Davis", "Evans", "Ford", "Green", "Hill",
                             "Irwin", "Jones", "King",  "Lewis", "Moore", "Nash", "Owens", "Price"};

// Subjects of a few words (a quarter of them replies), names of a first
// name, a surname and a number: distinct texts differ early, as real ones do.
std::string Subject(uint32_t k) {
  std::string text = k % 4 == 0 ? "Re: " : "";
  for (int w = 0; w < 3; ++w, k /= 32) text += std::string(kWords[k % 32]) + " ";
  return text + std::to_string(k);
}

std::string Name(uint32_t k) {
  return std::string(kFirst[k % 16]) + " " + kLast[(k / 16) % 16] + " " + std::to_string(k / 256);
}

// A board as callers fill it: threads whose first message has a subject of
// a few words and whose replies carry "Re: " before it, popular threads and
// callers far more often than others.
Texts MakeRealBoard(int count) {
  std::mt19937 random(static_cast<uint32_t>(count) * 3 + 2);
  std::vector<std::string> topics;
  for (uint32_t t = 0; t < 3000; ++t) topics.push_back(Subject(t * 4 + 1));  // no "Re: " of their own
  std::vector<std::string> callers;
  for (uint32_t c = 0; c < 800; ++c) callers.push_back(Name(c * 37));
  auto skewed = [&](size_t n) {
    return static_cast<size_t>(n * std::pow(std::generate_canonical<double, 32>(random), 2.5));
  };
  Texts texts;
  std::vector<bool> started(topics.size());
  for (int i = 0; i < count; ++i) {
    size_t topic = skewed(topics.size());
    texts.subjects.push_back(started[topic] ? "Re: " + topics[topic] : topics[topic]);
    started[topic] = true;
    texts.authors.push_back(callers[skewed(callers.size())]);
    texts.recipients.push_back(random() % 3 == 0 ? "All" : callers[skewed(callers.size())]);
  }
  return texts;
}

Texts MakeTexts(int count, int base) {
  if (base == 2) return MakeRealBoard(count);
  const bool distinct = base == 1;
  std::mt19937 random(static_cast<uint32_t>(count) * 2 + distinct);
  Texts texts;
  std::vector<uint32_t> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
  std::shuffle(order.begin(), order.end(), random);
  for (size_t i = 0; i < order.size(); ++i) {
    size_t n = order.size();
    texts.subjects.push_back(Subject(distinct ? order[i] : random() % 300));
    texts.authors.push_back(Name(distinct ? order[i * 7919 % n] : random() % 200));
    texts.recipients.push_back(Name(distinct ? order[i * 104729 % n] : random() % 200));
  }
  return texts;
}

// Posting dates over two years from 1994-01-01 in the order of the
// messages, many on each day as on a real board, and times spread over the
// day, as --activity reads them.
std::string PostingDate(size_t i, size_t count) {
  int days = static_cast<int>(i * 730 / count);
  int year = 1994, month = 1;
  while (days >= DaysInMonth(year, month)) {
    days -= DaysInMonth(year, month);
    if (++month > 12) month = 1, ++year;
  }
  char date[32];
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", month, days + 1, year % 100);
  return date;
}

std::string PostingTime(size_t i) {
  char time[32];
  std::snprintf(time, sizeof time, "%02zu:%02zu", i * 7919 % 24, i % 60);
  return time;
}

// A base directory per (count, base), written once; becomes the current directory.
const Texts& UseBase(int64_t count64, int64_t base64) {
  const int count = static_cast<int>(count64), base = static_cast<int>(base64);
  static std::map<std::pair<int, int>, Texts> made;
  static fs::path home = fs::current_path();
  const char* const kinds[3] = {"-few", "-distinct", "-real"};
  fs::path dir = fs::temp_directory_path() / ("quorix-bench4-" + std::to_string(count) + kinds[base]);
  auto key = std::make_pair(count, base);
  if (!made.count(key)) {
    Texts texts = MakeTexts(count, base);
    std::vector<MessageDraft> messages(static_cast<size_t>(count));
    for (size_t i = 0; i < messages.size(); ++i)
      messages[i] = {5,
                     texts.recipients[i],
                     texts.authors[i],
                     texts.subjects[i],
                     "",
                     0,
                     PostingDate(i, messages.size()),
                     PostingTime(i)};
    fs::create_directories(dir);
    WriteBase(dir.string(), BuildBase(messages));
    made[key] = texts;
  }
  fs::current_path(home);
  fs::current_path(dir);
  return made[key];
}

// The texts of a header as C strings, as the scan takes them.
void TakeTexts(const uint8_t* header, char* subject, char* author, char* recipient) {
  CopyFieldText(header + kHeaderSubjectOffset, kSubjectFieldSize, subject);
  CopyFieldText(header + kHeaderFromNameOffset, kNameFieldSize, author);
  CopyFieldText(header + kHeaderToNameOffset, kNameFieldSize, recipient);
}

void ReadOnlyPass(benchmark::State& state) {
  UseBase(state.range(0), state.range(1));
  Bench();
  static uint8_t batch[kHeaderBatchRecords * kMessageHeaderSize];
  for (auto _ : state) {
    std::unique_ptr<SharedFile> file = GetPlatform().OpenSharedForReading("MSGHDR.BBS");
    uint64_t position = 0, matching = 0;
    char subject[kSubjectFieldSize], author[kNameFieldSize], recipient[kNameFieldSize];
    for (;;) {
      file->Seek(position * kMessageHeaderSize);
      size_t n = file->Read(batch, sizeof batch) / kMessageHeaderSize;
      if (n == 0) break;
      for (size_t k = 0; k < n; ++k) {
        const uint8_t* header = batch + k * kMessageHeaderSize;
        if (header[kHeaderBoardOffset] != 5) continue;
        TakeTexts(header, subject, author, recipient);
        benchmark::DoNotOptimize(subject[0] + author[0] + recipient[0]);
        ++matching;
      }
      position += n;
    }
    benchmark::DoNotOptimize(matching);
  }
}

// The whole run with the given arguments, the report going to /dev/null.
void MeasureRun(benchmark::State& state, std::vector<const char*> args) {
  UseBase(state.range(0), state.range(1));
  Bench();
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunStatistics(static_cast<int>(args.size()), args.data()));
    EndRun(state);
  }
}

void WholeRun(benchmark::State& state) { MeasureRun(state, {"quorix", "5", "/dev/null", "Bench"}); }

// The whole run with the report as JSON or as an HTML page: the same count,
// then every row converted to UTF-8 and formatted.
void WholeRunJson(benchmark::State& state) {
  MeasureRun(state, {"quorix", "--format", "json", "5", "/dev/null", "Bench"});
}

void WholeRunHtml(benchmark::State& state) {
  MeasureRun(state, {"quorix", "--format", "html", "5", "/dev/null", "Bench"});
}

// The whole run with every optional section (--stats): the activity and
// the pairs gathered in the same read pass, the shares and the sections
// written.
void WholeRunStats(benchmark::State& state) { MeasureRun(state, {"quorix", "--stats", "5", "/dev/null", "Bench"}); }
// Each of the three on its own, to tell what --stats spends its time on.
void WholeRunActivity(benchmark::State& state) {
  MeasureRun(state, {"quorix", "--activity", "5", "/dev/null", "Bench"});
}
void WholeRunPairs(benchmark::State& state) { MeasureRun(state, {"quorix", "--pairs", "5", "/dev/null", "Bench"}); }
void WholeRunPercent(benchmark::State& state) { MeasureRun(state, {"quorix", "--percent", "5", "/dev/null", "Bench"}); }
// The whole run with the ANSI bulletin: the same count, 20 rows a section
// written and the rest only counted.
void WholeRunBulletin(benchmark::State& state) {
  MeasureRun(state, {"quorix", "--format", "ansi", "5", "/dev/null", "Bench"});
}

const InsertMarkers kInsert[3] = {kSubjectMarkers, kAuthorMarkers, kRecipientMarkers};
const char* const kRank[4] = {"<16>", "<17>", "<18>", "<19>"};

// The model's three lists, filled by the step-by-step walk.
TallyList modelLists[3];

// Counts a ranked board's `headers` headers as the run does: the walk, then
// the nodes, then the rings.
void CountRanked(BoardTally& board, size_t headers) {
  board.WalkUpTo(headers);
  board.MakeNodesUpTo(headers);
  board.Finish();
}

void TallyWith(bool model, const Texts& texts) {
  const std::vector<std::string>* columns[3] = {&texts.subjects, &texts.authors, &texts.recipients};
  size_t sizes[3] = {kSubjectTextSize, kNameTextSize, kNameTextSize};
  if (model) {
    for (int l = 0; l < 3; ++l) {
      TallyNode* node = NewTallyNode<TallyNode>((*columns[l])[0].c_str(), sizes[l], kStartMarkers[l]);
      node->previous = node->next = node;
      modelLists[l] = {node, node, nullptr};
    }
    for (size_t i = 1; i < texts.subjects.size(); ++i)
      for (int l = 0; l < 3; ++l) WalkTally(modelLists[l], (*columns[l])[i].c_str(), sizes[l], kInsert[l]);
  } else {
    ClearTallies();
    BoardTally board;
    for (size_t i = 0; i < texts.subjects.size(); ++i)
      board.Add(texts.subjects[i].c_str(), texts.authors[i].c_str(), texts.recipients[i].c_str());
    board.Rank();
    CountRanked(board, texts.subjects.size());
  }
}

void RankWith(bool model) {
  if (model) {
    for (const TallyList& list : modelLists) benchmark::DoNotOptimize(ReferenceRankByCount(list, kRank));
  } else {
    benchmark::DoNotOptimize(RankByCount(SubjectTally, kRank));
    benchmark::DoNotOptimize(RankByCount(AuthorTally, kRank));
    benchmark::DoNotOptimize(RankByCount(RecipientTally, kRank));
  }
}

template <bool kModel>
void TallyPhase(benchmark::State& state) {
  const Texts& texts = UseBase(state.range(0), state.range(1));
  Bench();
  for (auto _ : state) {
    TallyWith(kModel, texts);
    EndRun(state);
  }
}

// Step 1 of a board's count: the read pass, taking every text.
void StepRead(benchmark::State& state) {
  UseBase(state.range(0), state.range(1));
  Bench();
  static uint8_t batch[kHeaderBatchRecords * kMessageHeaderSize];
  for (auto _ : state) {
    std::unique_ptr<SharedFile> file = GetPlatform().OpenSharedForReading("MSGHDR.BBS");
    auto board = std::make_unique<BoardTally>();
    board->Expect(static_cast<size_t>(state.range(0)));
    uint64_t position = 0;
    for (;;) {
      file->Seek(position * kMessageHeaderSize);
      size_t n = file->Read(batch, sizeof batch) / kMessageHeaderSize;
      if (n == 0) break;
      for (size_t k = 0; k < n; ++k) {
        const uint8_t* header = batch + k * kMessageHeaderSize;
        if (header[kHeaderBoardOffset] != 5) continue;
        board->AddFields(header + kHeaderSubjectOffset, header + kHeaderFromNameOffset, header + kHeaderToNameOffset);
      }
      position += n;
    }
    benchmark::DoNotOptimize(board->Close());  // every text taken
    state.PauseTiming();
    board.reset();
    Bench().FreshMemory();
    state.ResumeTiming();
  }
}

// The texts of the base taken, outside the time measured.
void TakeAll(BoardTally& board, const Texts& texts) {
  board.Expect(texts.subjects.size());
  for (size_t i = 0; i < texts.subjects.size(); ++i)
    board.Add(texts.subjects[i].c_str(), texts.authors[i].c_str(), texts.recipients[i].c_str());
  board.Close();
}

// Times `step` on a board whose texts were taken, and `ready` done to it,
// outside the time measured.
template <typename Ready, typename Step>
void MeasureStep(benchmark::State& state, Ready ready, Step step) {
  const Texts& texts = UseBase(state.range(0), state.range(1));
  Bench();
  for (auto _ : state) {
    state.PauseTiming();
    {
      ClearTallies();
      BoardTally board;
      TakeAll(board, texts);
      ready(board);
      state.ResumeTiming();
      step(board, texts.subjects.size());
      state.PauseTiming();
    }
    Bench().FreshMemory();
    state.ResumeTiming();
  }
}

// Step 2: ranking the distinct texts of the three lists.
void StepRank(benchmark::State& state) {
  MeasureStep(
      state, [](BoardTally&) {}, [](BoardTally& board, size_t) { benchmark::DoNotOptimize(board.Rank()); });
}

// Step 3: counting every header on ranks, making the nodes, and linking the
// three rings.
void StepCount(benchmark::State& state) {
  MeasureStep(
      state, [](BoardTally& board) { board.Rank(); }, CountRanked);
}

template <bool kModel>
void RankingPhase(benchmark::State& state) {
  const Texts& texts = UseBase(state.range(0), state.range(1));
  Bench();
  for (auto _ : state) {
    state.PauseTiming();
    Bench().FreshMemory();
    TallyWith(kModel, texts);
    state.ResumeTiming();
    RankWith(kModel);
  }
}

// The three sections and the closing block written to /dev/null, the
// ranking by count included, from lists counted beforehand.
void ReportWriting(benchmark::State& state) {
  const Texts& texts = UseBase(state.range(0), state.range(1));
  Bench();
  for (auto _ : state) {
    state.PauseTiming();
    Bench().FreshMemory();
    TallyWith(false, texts);
    state.ResumeTiming();
    TextStream stream(GetPlatform().CreateOutput("/dev/null", ProtectedFiles{}).file);
    ReportDescription description;
    description.board = 5;
    description.name = "Bench";
    WriteSubjectSection(stream, description);
    WriteAuthorSection(stream, description);
    WriteRecipientSection(stream, description);
    WriteReportTrailer(stream);
    benchmark::DoNotOptimize(stream.Close());
  }
}

// The model's whole run: the read pass, its walk and its ranking, then the
// report written from the new ranking (the writing itself is the same code).
void ModelWholeRun(benchmark::State& state) {
  const Texts& texts = UseBase(state.range(0), state.range(1));
  Bench();
  for (auto _ : state) {
    std::unique_ptr<SharedFile> file = GetPlatform().OpenSharedForReading("MSGHDR.BBS");
    std::string all(static_cast<size_t>(state.range(0)) * kMessageHeaderSize, '\0');
    benchmark::DoNotOptimize(file->Read(all.data(), all.size()));
    TallyWith(true, texts);
    RankWith(true);
    EndRun(state);
  }
}

// What one memory access costs on this machine when it depends on the one
// before and misses every cache: a walk along a ring of 64-byte lines in
// random order over 32 MB, about what the nodes and index of three lists of
// 65,535 distinct texts fill. Time per step.
void DependentMiss(benchmark::State& state) {
  struct alignas(64) Line {
    size_t next;
  };
  const size_t lines = (size_t{32} << 20) / sizeof(Line);
  std::vector<size_t> order(lines);
  for (size_t i = 0; i < lines; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(1));
  std::vector<Line> ring(lines);
  for (size_t i = 0; i < lines; ++i) ring[order[i]].next = order[(i + 1) % lines];
  size_t at = 0;
  for (auto _ : state) {
    for (int step = 0; step < 1000; ++step) at = ring[at].next;
    benchmark::DoNotOptimize(at);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

const int kSizes[][2] = {{8192, 0}, {32767, 0}, {65535, 0}, {8192, 1}, {32767, 1}, {65535, 1}, {20000, 2}};

void Sizes(benchmark::internal::Benchmark* b) {
  for (const auto& size : kSizes) b->Args({size[0], size[1]});
  b->ArgNames({"headers", "base"})->Unit(benchmark::kMillisecond);
}

// Measures whose every run is prepared outside the time measured (texts
// taken, lists counted, memory given back) run a fixed number of times,
// fewer the larger the base: timed until enough time was measured, the
// preparation would take many times as long as the measure.
int Prepared(const char* name, void (*measure)(benchmark::State&)) {
  for (const auto& size : kSizes)
    benchmark::RegisterBenchmark(name, measure)
        ->Args({size[0], size[1]})
        ->ArgNames({"headers", "base"})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(std::max(8, (1 << 21) / size[0]));
  return 0;
}

// The step-by-step walk grows with the square of the distinct texts: at
// 65,535 distinct texts it runs for many minutes, so it stops at 32,767.
void ModelSizes(benchmark::internal::Benchmark* b) {
  for (int count : {8192, 32767, 65535}) b->Args({count, 0});
  for (int count : {8192, 32767}) b->Args({count, 1});
  b->Args({20000, 2});
  b->ArgNames({"headers", "base"})->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(DependentMiss)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadOnlyPass)->Apply(Sizes);
BENCHMARK(WholeRun)->Apply(Sizes);
BENCHMARK(WholeRunJson)->Apply(Sizes);
BENCHMARK(WholeRunHtml)->Apply(Sizes);
BENCHMARK(WholeRunStats)->Apply(Sizes);
BENCHMARK(WholeRunActivity)->Apply(Sizes);
BENCHMARK(WholeRunPairs)->Apply(Sizes);
BENCHMARK(WholeRunPercent)->Apply(Sizes);
BENCHMARK(WholeRunBulletin)->Apply(Sizes);
BENCHMARK(StepRead)->Apply(Sizes);
const int kPrepared[] = {Prepared("StepRank", StepRank), Prepared("StepCount", StepCount),
                         Prepared("RankingPhase/sorted", RankingPhase<false>),
                         Prepared("ReportWriting", ReportWriting)};
BENCHMARK(ModelWholeRun)->Apply(ModelSizes);
BENCHMARK_TEMPLATE(TallyPhase, false)->Name("TallyPhase/ranked")->Apply(Sizes);
BENCHMARK_TEMPLATE(TallyPhase, true)->Name("TallyPhase/walk")->Apply(ModelSizes);
BENCHMARK_TEMPLATE(RankingPhase, true)->Name("RankingPhase/walk")->Apply(ModelSizes);

// A board like a real one for --text: 20,000 messages of about 0.8 KB in
// 64,000 blocks, with kludges, quotes, tear and origin lines.
void UseTextBase() {
  static fs::path home = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / "quorix-bench-text-20000";
  static bool made = false;
  if (!made) {
    std::mt19937 random(20000);
    std::vector<MessageDraft> messages(20000);
    for (size_t i = 0; i < messages.size(); ++i) {
      const std::string author = Name(static_cast<uint32_t>(random() % 300));
      std::string body = "\x01MSGID: 2:" + std::to_string(200 + random() % 40) + "/" + std::to_string(random() % 900) +
                         " " + std::to_string(random()) +
                         "\r\x01PID: " + (random() % 3 ? "Writer+ 1.1.5" : "Tosser v1.11") + "\r";
      // Four messages in five take three blocks, one in five four: 64,000 blocks.
      const size_t length = i % 5 == 0 ? 880 : 690;
      const std::string tail = "--- Editor 3.0\r * Origin: A board (2:280/" + std::to_string(random() % 900) +
                               ")\rSEEN-BY: 280/1\r";
      for (;;) {
        std::string line = random() % 4 == 0 ? " AC> " : "";
        for (int w = 0; w < 9; ++w) line += std::string(kWords[random() % std::size(kWords)]) + " ";
        line += "\r";
        if (body.size() + line.size() + tail.size() + 1 >= length) break;
        body += line;
      }
      body += std::string(length - body.size() - tail.size() - 1, 'x') + "\r" + tail;
      messages[i] = {5, "All", author, Subject(static_cast<uint32_t>(random() % 300)), body, 0};
    }
    fs::create_directories(dir);
    WriteBase(dir.string(), BuildBase(messages));
    made = true;
  }
  fs::current_path(home);
  fs::current_path(dir);
}

void TextRun(benchmark::State& state, std::vector<const char*> args) {
  UseTextBase();
  Bench();
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunStatistics(static_cast<int>(args.size()), args.data()));
    EndRun(state);
  }
}
void TextBaseRun(benchmark::State& state) { TextRun(state, {"quorix", "5", "/dev/null", "Bench"}); }
void TextBaseRunWithText(benchmark::State& state) { TextRun(state, {"quorix", "--text", "5", "/dev/null", "Bench"}); }

// A bare read of MSGTXT.BBS, front to back in reads of 1 MiB.
void TextFileRead(benchmark::State& state) {
  UseTextBase();
  Bench();
  std::vector<uint8_t> bytes(size_t{1} << 20);
  uint64_t total = 0;
  for (auto _ : state) {
    std::unique_ptr<SharedFile> file = GetPlatform().OpenSharedForReading("MSGTXT.BBS");
    for (size_t n; (n = file->Read(bytes.data(), bytes.size())) > 0;) total += n;
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(total));
}

BENCHMARK(TextBaseRun)->Unit(benchmark::kMillisecond);
BENCHMARK(TextBaseRunWithText)->Unit(benchmark::kMillisecond);
BENCHMARK(TextFileRead)->Unit(benchmark::kMillisecond);

// The console's table, then every measure as a multiple of the read-only
// pass on the same base, both taken in this run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration) times_.emplace_back(run.benchmark_name(), run.GetAdjustedRealTime());
      // Under --benchmark_report_aggregates_only only the aggregates come.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians_[run.run_name.str()] = run.GetAdjustedRealTime();
    }
  }

  void PrintRatios() const {
    std::printf("\nAs multiples of ReadOnlyPass on the same base:\n");
    for (const auto& [name, time] : times_) {
      size_t args = name.find("/headers:");
      if (args == std::string::npos || name.rfind("ReadOnlyPass/", 0) == 0) continue;
      std::string base = name.substr(args);
      base = base.substr(0, base.find("/iterations:"));
      for (const auto& [other, readTime] : times_)
        if (other == "ReadOnlyPass" + base && readTime > 0)
          std::printf("  %-58s %8.2f\n", name.c_str(), time / readTime);
    }
    // What --stats and each of its options cost: the run with it against
    // the run without it, the median of each when the measures are
    // repeated.
    std::map<std::string, std::vector<double>> repeats;
    for (const auto& [name, time] : times_) repeats[name.substr(0, name.find("/repeats:"))].push_back(time);
    auto median = [](std::vector<double> times) {
      std::sort(times.begin(), times.end());
      return times[times.size() / 2];
    };
    std::printf("\nWith the optional sections, as multiples of WholeRun on the same base (median of %zu):\n",
                repeats.empty() ? size_t{0} : repeats.begin()->second.size());
    for (const char* option : {"WholeRunStats/", "WholeRunActivity/", "WholeRunPairs/", "WholeRunPercent/"})
      for (const auto& [name, times] : repeats) {
        if (name.rfind(option, 0) != 0) continue;
        auto plain = repeats.find("WholeRun/" + name.substr(std::strlen(option)));
        if (plain != repeats.end() && median(plain->second) > 0)
          std::printf("  %-58s %8.2f\n", name.c_str(), median(times) / median(plain->second));
      }
    // --text against the run without it and a bare read, the median of
    // each when repeated: from the repeats, or from the aggregates alone.
    auto textMedian = [&](const std::string& name) {
      const auto aggregate = medians_.find(name);
      if (aggregate != medians_.end()) return aggregate->second;
      const auto repeated = repeats.find(name);
      return repeated == repeats.end() ? 0.0 : median(repeated->second);
    };
    const double plain = textMedian("TextBaseRun"), text = textMedian("TextBaseRunWithText"),
                 read = textMedian("TextFileRead");
    if (plain > 0 && text > 0 && read > 0)
      std::printf(
          "\n--text against the run without it and a bare read of MSGTXT.BBS: %.2f (%.3f ms against %.3f + %.3f ms)\n",
          text / (plain + read), text, plain, read);
  }

 private:
  std::vector<std::pair<std::string, double>> times_;
  std::map<std::string, double> medians_;  // by measure, the median of its repeats
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
