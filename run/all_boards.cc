#include "run/all_boards.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "platform/text_stream.h"
#include "run/board_commits.h"
#include "run/header_scan.h"
#include "run/run_sequence.h"
#include "run/text_scan.h"
#include "stats/board_tally.h"
#include "stats/report.h"
#include "stats/report_activity.h"
#include "stats/report_formats.h"
#include "stats/report_text.h"
#include "stats/tally.h"
#include "stats/workers.h"

namespace {

// The whole of the file `path`, or the run's end with its reason.
std::string ReadNamesFile(const std::string& path) {
  std::unique_ptr<SharedFile> file = GetPlatform().OpenSharedForReading(path.c_str());
  std::string reason;
  std::string bytes;
  uint64_t size = 0;
  if (file == nullptr) {
    reason = GetPlatform().LastOpenError();
    // Only regular files are opened: a folder or a device is there but is
    // no names file.
    if (reason.empty())
      reason = GetPlatform().IdentifyPath(path.c_str()).known ? "Not a regular file" : "No such file or directory";
  } else if (!file->GetSize(&size)) {
    reason = file->LastError();
  } else {
    char buffer[4096];
    for (size_t n; (n = file->Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    reason = file->LastError();
  }
  if (!reason.empty()) {
    ConsolePrint("Error - Could not read the names file %s: %s\n", path.c_str(), reason.c_str());
    StopProgram(3);
  }
  return bytes;
}

const char* Extension(const RunOptions& options) {
  switch (options.format) {
    case ReportFormat::kCsv: return "csv";
    case ReportFormat::kJson: return "json";
    case ReportFormat::kHtml: return "html";
    case ReportFormat::kAnsi: return "ans";
    case ReportFormat::kAvatar: return "avt";
    case ReportFormat::kText: break;
  }
  return options.ansiPlain ? "ans" : "txt";  // --ansi-plain alone asks for the bulletin
}

// `leaf` in the folder `folder`.
std::string InFolder(const std::string& folder, const std::string& leaf) {
  if (folder.empty()) return leaf;
  const char last = folder.back();
  return folder + (last == '/' || last == '\\' ? "" : "/") + leaf;
}

// Every board's count, taken in the one pass over the headers.
class EveryBoard : public HeaderVisitor {
 public:
  // `textScan`: under --text, the texts of MSGTXT.BBS, summed up by board;
  // each board's activity and pairs as the options ask.
  // `workers`: for a base of many headers, the run's.
  EveryBoard(const RunOptions& options, TextScan* textScan, Workers* workers)
      : workers_(*workers),
        stripRe_(options.stripRe),
        textScan_(textScan),
        activity_(options.WantsActivity()),
        pairs_(options.WantsPairs()) {}

  // A base of many headers has its boards' lists take their texts on
  // workers; a small one counts here, header by header.
  void Start(uint64_t records) override {
    parallel_ = records >= kParallelFrom;
    intake_.emplace(parallel_ ? &workers_ : nullptr);
  }

  void End() override {
    if (!intake_->Close()) OutOfMemoryStop(kStartMarkers[0]);
  }

  void Visit(const uint8_t* header, bool deleted) override {
    const uint8_t b = header[kHeaderBoardOffset];
    AddToSummary(summaries[b], header, deleted);
    if (b == 0) return;  // no board has the number 0: counted in no report
    std::unique_ptr<BoardTally>& tally = tallies[b];
    if (tally == nullptr) {
      tally = std::make_unique<BoardTally>();
      tally->KeepSmall();
      if (textScan_ != nullptr) texts[b] = std::make_unique<TextStatistics>();
      if (activity_ || pairs_) extras[b] = std::make_unique<ActivityScan>(activity_, pairs_);
    }
    if (textScan_ != nullptr) textScan_->TakeInto(header, texts[b].get());
    if (extras[b] != nullptr) extras[b]->Take(header);
    bool taken;
    if (stripRe_) {
      char subject[kSubjectFieldSize];
      char author[kNameFieldSize];
      char recipient[kNameFieldSize];
      CopyFieldText(header + kHeaderSubjectOffset, kSubjectFieldSize, subject);
      CopyFieldText(header + kHeaderFromNameOffset, kNameFieldSize, author);
      CopyFieldText(header + kHeaderToNameOffset, kNameFieldSize, recipient);
      StripReplyPrefixes(subject);
      taken = intake_->Add(tally.get(), subject, author, recipient);
    } else {
      taken = intake_->AddFields(tally.get(), header + kHeaderSubjectOffset, header + kHeaderFromNameOffset,
                                 header + kHeaderToNameOffset);
    }
    if (!taken) {
      intake_->Close();  // no job left on a worker
      OutOfMemoryStop(kStartMarkers[0]);
    }
  }

  // After the scan of a base of many headers: every board's texts sorted
  // and its headers walked, all that makes no node, while the reports are
  // being written. A large board shares its own work out among workers of
  // its own, here, before this returns; the others, each on one thread, are
  // taken by the workers in board order as each of them is free, so that
  // the report written first is the first ready. Ranked(b) waits for board
  // b. False when the boards are left to be ranked one by one.
  bool StartRanking() {
    if (!parallel_) return false;
    std::vector<unsigned> large;
    for (unsigned b = 1; b < 256; ++b)
      if (tallies[b] != nullptr) (tallies[b]->headers() < kParallelFrom ? queued_ : large).push_back(b);
    for (int worker = 0; worker < Workers::kMost; ++worker) workers_.HandOff(worker, [this] { RankQueued(); });
    for (unsigned b : large) {
      ready[b] = tallies[b]->RankAndWalk(false);
      ranked_[b].store(true, std::memory_order_release);
    }
    return true;
  }

  // Whether board `b` was ranked and walked, once it is; its tally is this
  // thread's again from then on.
  bool Ranked(unsigned b) {
    if (!ranked_[b].load(std::memory_order_acquire)) {
      std::unique_lock<std::mutex> lock(rankedMutex_);
      rankedSet_.wait(lock, [this, b] { return ranked_[b].load(std::memory_order_acquire); });
    }
    return ready[b];
  }

  // Lets go of board `b`'s tally, which this thread is done with. Those
  // ranked on workers are given back there, a few boards at a time, which
  // costs this thread only the hand-off; the others here.
  void LetGo(unsigned b) {
    if (!parallel_ || tallies[b]->headers() >= kParallelFrom) {
      tallies[b].reset();
      return;
    }
    spent_.push_back(b);
    if (spent_.size() < kSpentBoards) return;
    workers_.HandOff(spentJobs_++ % Workers::kMost, [this, boards = std::move(spent_)] {
      for (unsigned spent : boards) tallies[spent].reset();
    });
    spent_.clear();
  }

  // Leaves the boards not started unranked and waits for those under way:
  // then every tally is this thread's.
  void StopRanking() {
    next_.store(queued_.size(), std::memory_order_relaxed);
    workers_.WaitForAll();
  }

  BoardSummary summaries[256];
  std::unique_ptr<BoardTally> tallies[256];
  std::unique_ptr<TextStatistics> texts[256];  // under --text
  std::unique_ptr<ActivityScan> extras[256];   // under --activity, --pairs
  bool ready[256] = {};                        // by StartRanking: ranked and walked

  // A worker's job: ranks the boards queued, the next one not taken each
  // time, until none is left. Another thread of the run's may take some
  // too, and is then joined before StopRanking's tallies are used.
  void RankQueued() {
    for (size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < queued_.size();) {
      const unsigned b = queued_[i];
      ready[b] = tallies[b]->RankAndWalk(true);
      ranked_[b].store(true, std::memory_order_release);
      // Under the lock, so that a Ranked that just found it unset is
      // waiting by the time it is told.
      { std::lock_guard<std::mutex> lock(rankedMutex_); }
      rankedSet_.notify_all();
    }
  }

  Workers& workers_;
  std::optional<BoardsIntake> intake_;
  bool parallel_ = false;
  bool stripRe_;
  TextScan* textScan_;
  bool activity_;
  bool pairs_;
  // The boards let go of and not handed off yet, and the jobs that gave
  // earlier ones back, a worker after another.
  static constexpr size_t kSpentBoards = 32;
  std::vector<unsigned> spent_;
  int spentJobs_ = 0;
  std::vector<unsigned> queued_;   // the boards the workers rank, in board order
  std::atomic<size_t> next_{0};    // the first of them not taken yet
  std::atomic<bool> ranked_[256];  // the board's ready is set
  // Ranked waits for a board here rather than on the atomic itself: the
  // waiting of some systems' C++ libraries can miss the one notice given.
  std::mutex rankedMutex_;
  std::condition_variable rankedSet_;
};

// The overview row of board `b`.
FormatBoard IndexRow(unsigned b, const BoardSummary& summary, const BoardNames& names) {
  FormatBoard row;
  row.board = b;
  row.headers = summary.headers;
  row.deleted = summary.deleted;
  if (summary.first) row.first = summary.first->ToString();
  if (summary.last) row.last = summary.last->ToString();
  if (names.named[b]) {
    row.name = names.byBoard[b].codePage437;
    row.nameUtf8 = names.byBoard[b].utf8;
  }
  return row;
}

// The weekday and the hour of the most messages, the first of equals; none
// when no header had a readable date or time.
void SetBusiest(const Activity& activity, FormatBoard* row) {
  int day = -1, hour = -1;
  for (int d = 0; d < 7; ++d)
    if (activity.weekday[d] > 0 && (day < 0 || activity.weekday[d] > activity.weekday[day])) day = d;
  for (int h = 0; h < 24; ++h)
    if (activity.hour[h] > 0 && (hour < 0 || activity.hour[h] > activity.hour[hour])) hour = h;
  if (day >= 0) row->busiestDay = kWeekdayNames[day];
  row->busiestHour = hour;
}

// The report file of `created`, made for `path`, or null after its error
// line.
std::unique_ptr<OutputFile> ReportFileOf(CreatedOutput created, const std::string& path) {
  if (created.outcome == CreatedOutput::kProtected) {
    ConsolePrint("Error - The report file %s is a file of the message base\n", path.c_str());
    return nullptr;
  }
  if (created.outcome != CreatedOutput::kCreated) {
    ConsolePrint("Error - Could not create the report file %s: %s\n", path.c_str(), created.reason.c_str());
    return nullptr;
  }
  return std::move(created.file);
}

// The report file `path`, or null after its error line; `keep`: the base's
// files, which it may not replace.
std::unique_ptr<OutputFile> CreateBoardFile(const std::string& path, const ProtectedFiles& keep) {
  return ReportFileOf(GetPlatform().CreateOutput(path.c_str(), keep), path);
}

// The boards' report files, created one after another in board order on a
// thread of their own where the platform can, while this thread counts and
// writes the reports: creating a file is mostly the system's work. Else, or
// once memory ran out there, each is created as it is taken. The thread may
// then take part in other work of the run's.
class FilesAhead {
 public:
  // `then`, if any, runs on that thread once the files are created.
  // REQUIRES: `paths` and `keep` outlive this.
  FilesAhead(const std::vector<std::string>& paths, const ProtectedFiles& keep, std::function<void()> then)
      : paths_(paths), keep_(keep), made_(paths_.size()), ready_(paths_.size()) {
    if (paths_.size() > 1 && GetPlatform().CreatesReportsAside())
      StartThread(&thread_, [this, then = std::move(then)] {
        Create();
        if (then) then();
      });
  }
  FilesAhead(const FilesAhead&) = delete;
  FilesAhead& operator=(const FilesAhead&) = delete;
  ~FilesAhead() { Stop(); }

  // The report file of paths[i], or null after its error line.
  // REQUIRES: i above that of the file taken before, and no Stop.
  std::unique_ptr<OutputFile> Take(size_t i) {
    if (!thread_.joinable()) return CreateBoardFile(paths_[i], keep_);
    if (!ready_[i].load(std::memory_order_acquire)) {
      std::unique_lock<std::mutex> lock(readyMutex_);
      readySet_.wait(lock, [this, i] { return ready_[i].load(std::memory_order_acquire); });
    }
    if (i >= givenUp_.load(std::memory_order_relaxed)) return CreateBoardFile(paths_[i], keep_);
    ConsoleStaleRemoved(made_[i], paths_[i].c_str());
    return ReportFileOf(std::move(made_[i]), paths_[i]);
  }

  // No more files are created, and the thread is joined; those created
  // and not taken are removed as this goes.
  void Stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Create() {
    for (size_t i = 0; i < paths_.size(); ++i) {
      if (i < givenUp_.load(std::memory_order_relaxed) && !stop_.load()) {
        try {
          made_[i] = GetPlatform().CreateReportAside(paths_[i].c_str(), keep_);
        } catch (const std::bad_alloc&) {
          givenUp_.store(i, std::memory_order_relaxed);  // this one and the next are created as taken
        }
      }
      ready_[i].store(true, std::memory_order_release);
      { std::lock_guard<std::mutex> lock(readyMutex_); }  // as for Ranked
      readySet_.notify_all();
    }
  }

  const std::vector<std::string>& paths_;
  const ProtectedFiles& keep_;
  std::vector<CreatedOutput> made_;
  std::vector<std::atomic<bool>> ready_;
  std::mutex readyMutex_;  // Take waits for ready_ here, as Ranked does
  std::condition_variable readySet_;
  std::atomic<size_t> givenUp_{static_cast<size_t>(-1)};  // set before ready_ of the first given up
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Whether the report `path` was written; its error line when not.
bool Written(bool written, const std::string& path) {
  if (written) return true;
  const std::string reason = GetPlatform().LastReportError();
  ConsolePrint("Error - Could not write the report file %s%s%s\n", path.c_str(), reason.empty() ? "" : ": ",
               reason.c_str());
  return false;
}

// The boards' reports held for one sync, by their order of Commit: the
// path and the index row that names the file.
struct HeldBoard {
  std::string path;
  FormatBoard* row;
};
std::vector<HeldBoard> heldBoards;

// The boards of `failures`, whose reports could not be put in place, lose
// their rows' files.
void UnlistFailed(const std::vector<Platform::HeldFailure>& failures) {
  for (const Platform::HeldFailure& failure : failures)
    if (FormatBoard* row = heldBoards.at(failure.held).row) row->file.clear();
}

// The error line of the held report that could not be put in place.
const HeldBoard& NameFailed(const Platform::HeldFailure& failure) {
  const HeldBoard& board = heldBoards.at(failure.held);
  ConsolePrint("Error - Could not write the report file %s: %s\n", board.path.c_str(), failure.reason.c_str());
  return board;
}

// Puts the held reports in place. Names each that could not in an error
// line, after those of `earlier` (the batches put in place before, already
// unlisted), and leaves its row without a file (the index, without a row:
// then `*indexPlaced` is false). False when a board's report of this commit
// could not. The old reports of `commits`' last batch, if any, may still be
// being let go until the reports are synced.
bool CommitHeldBoards(const std::vector<Platform::HeldFailure>& earlier, BoardCommits* commits,
                      bool* indexPlaced = nullptr) {
  const std::vector<Platform::HeldFailure> failures = GetPlatform().CommitHeldReports([commits] {
    if (commits != nullptr) commits->WaitForLettingGo();
  });
  for (const Platform::HeldFailure& failure : earlier) NameFailed(failure);
  bool all = true;
  for (const Platform::HeldFailure& failure : failures) {
    const HeldBoard& board = NameFailed(failure);
    if (board.row == nullptr) {
      if (indexPlaced != nullptr) *indexPlaced = false;
      continue;
    }
    board.row->file.clear();
    all = false;
  }
  heldBoards.clear();
  return all;
}

// Whether the board's report handed last was committed; its error line
// when not. Memory that ran out in its commit stops the run as it would
// have while the report was written.
bool Committed(BoardCommits& commits) {
  bool committed;
  try {
    committed = commits.Wait();
  } catch (const std::bad_alloc&) {
    WritingTheReport();
    throw;
  }
  if (committed) return true;
  const HeldBoard& board = heldBoards.back();
  Written(false, board.path);
  if (board.row != nullptr) board.row->file.clear();
  return false;
}

// The boards being ranked on workers while the reports are written, and
// their files being created.
EveryBoard* rankingBoards = nullptr;
FilesAhead* filesAhead = nullptr;
BoardCommits* boardCommits = nullptr;

// A stop during the run lets the workers' ranking, the files' creation and
// the commits end first, then still puts the finished reports in place.
void CommitHeldBoardsBeforeStop() {
  if (rankingBoards != nullptr) rankingBoards->StopRanking();
  rankingBoards = nullptr;
  if (filesAhead != nullptr) filesAhead->Stop();
  filesAhead = nullptr;
  std::vector<Platform::HeldFailure> batched;
  if (boardCommits != nullptr) {
    try {
      Committed(*boardCommits);
    } catch (const std::bad_alloc&) {
      // The run stops anyway; what was held is still put in place.
    }
    boardCommits->Stop(&batched);
  }
  CommitHeldBoards(batched, boardCommits);
  boardCommits = nullptr;
}

// Writes the index to `path`; false after its error line.
bool WriteIndex(const ReportDescription& base, const FormatOverview& overview, const std::string& path,
                const ProtectedFiles& keep) {
  std::unique_ptr<OutputFile> file = CreateBoardFile(path, keep);
  if (file == nullptr) return false;
  WritingTheReport();
  bool written;
  const bool bulletin = base.format == ReportFileFormat::kAnsi || base.format == ReportFileFormat::kAnsiPlain ||
                        base.format == ReportFileFormat::kAvatar;
  if (base.format == ReportFileFormat::kText || bulletin) {
    // The bulletins' index is the text overview: code page 437 with CR LF,
    // which every BBS shows as it is, a row for every board.
    TextStream stream(std::move(file), !base.utf8);
    WriteBoardsReport(stream, base, overview);
    written = stream.Close();
  } else {
    WriteFormatOverview(base, overview, *file);
    written = file->Commit();
  }
  return Written(written, path);
}


}  // namespace

BoardNames LoadBoardNames(const RunOptions& options) {
  const std::optional<std::string>& path = options.names ? options.names : options.areas;
  if (!path) return BoardNames{};
#if defined(_WIN32)
  const bool utf8Allowed = false;  // the console's and the BBS's code page there
#else
  const bool utf8Allowed = true;
#endif
  BoardNames names = ParseBoardNames(ReadNamesFile(*path),
                                     options.names ? BoardNamesFormat::kNames : BoardNamesFormat::kAreas, utf8Allowed);
  for (const BoardNames::Skipped& skipped : names.skipped)
    ConsolePrint("Warning - %s line %llu: %s\n", path->c_str(), static_cast<unsigned long long>(skipped.line),
                 skipped.reason.c_str());
  return names;
}

std::string BoardFileName(unsigned board, const RunOptions& options) {
  char name[32];
  std::snprintf(name, sizeof name, "board-%03u.%s", board, Extension(options));
  return name;
}

std::string IndexFileName(const RunOptions& options) { return std::string("index.") + Extension(options); }

int RunAllBoards(const RunOptions& options, const BoardNames& names) {
  const std::string& folder = *options.all;
  ConsoleWrite("\n\n");
  OpenMessageBase("Quorix", "1.00 ", "Hudson Message Base Statistics");
  std::string reason;
  if (!GetPlatform().MakeDirectory(folder.c_str(), &reason)) {
    ConsolePrint("Error - Could not create the folder %s: %s\n", folder.c_str(), reason.c_str());
    CloseMessageBase();
    StopProgram(2);
  }
  ClearTallies();
  ConsoleWrite("Searching for Statistics on every board\n\n");
  SayMovingPeriod(options);
  const int64_t scanStart = GetPlatform().ReadClockSeconds();
  CountingTheHeaders();
  std::optional<TextScan> textScan;
  if (options.text) textScan.emplace();  // MSGTXT.BBS as it is when the run starts
  // The run's workers, made before the count whose jobs they run.
  Workers workers;
  auto every = std::make_unique<EveryBoard>(options, textScan ? &*textScan : nullptr, &workers);
  uint64_t undated = 0;
  const uint64_t recordsRead = ScanEveryHeader(options, *every, &undated);
  const int64_t scanEnd = GetPlatform().ReadClockSeconds();
  ConsolePrint("%llu Messages Read in %lld seconds.\n", static_cast<unsigned long long>(recordsRead),
               static_cast<long long>(scanEnd - scanStart));
  if (options.HasPeriod() && undated > 0)
    ConsolePrint("%llu headers without a readable date left out of the period.\n",
                 static_cast<unsigned long long>(undated));

  if (textScan) textScan->Finish();
  textScan.reset();  // MSGTXT.BBS's bytes are given back before the reports are written
  const ReportDescription base = DescribeReport(options);
  const std::string indexName = IndexFileName(options);
  const ProtectedFiles keep = BaseFilesToProtect();  // the same files all the run
  FormatOverview overview;
  overview.index = true;
  overview.boards.reserve(255);  // the held reports point at their rows
  int status = 0;
  heldBoards.clear();
  GetPlatform().HoldReports();
  rankingBoards = every.get();
  std::vector<std::string> paths;
  for (unsigned b = 1; b < 256; ++b)
    if (every->tallies[b] != nullptr) paths.push_back(InFolder(folder, BoardFileName(b, options)));
  const bool readied = every->StartRanking();
  // The files' thread ranks boards too once it is done.
  FilesAhead files(paths, keep, readied ? std::function<void()>([&every] { every->RankQueued(); }) : nullptr);
  filesAhead = &files;
  BoardCommits commits(paths.size());
  boardCommits = &commits;
  // Should an exception end the run from here on, the stop that follows
  // finds neither these nor the rows of the index.
  struct ForgetAtEnd {
    ~ForgetAtEnd() {
      boardCommits = nullptr;
      filesAhead = nullptr;
      rankingBoards = nullptr;
      for (HeldBoard& held : heldBoards) held.row = nullptr;
    }
  } forgetAtEnd;
  SetBeforeStop(CommitHeldBoardsBeforeStop);
  for (unsigned b = 1; b < 256; ++b) {
    std::unique_ptr<BoardTally>& tally = every->tallies[b];
    if (tally == nullptr) continue;
    FormatBoard row = IndexRow(b, every->summaries[b], names);
    if (options.WantsActivity() && every->extras[b] != nullptr) {
      overview.busiest = true;
      SetBusiest(every->extras[b]->activity(), &row);
    }
    const size_t at = overview.boards.size();
    const std::string leaf = BoardFileName(b, options);
    const std::string& path = paths[at];
    // The board's count on the run's lists: sorted, walked, its nodes made.
    CountingTheHeaders();
    if (!(readied ? every->Ranked(b) && tally->Close() : tally->Close() && tally->Rank()))
      OutOfMemoryStop(kStartMarkers[0]);
    tally->CountUpTo(tally->headers());
    tally->Finish();
    // The board before is done once its report is committed, or named.
    if (!Committed(commits)) status = 2;
    // One progress frame for each board counted, as the scan shows one a batch.
    static const char* const kFrames[4] = {"Working... | \r", "Working... / \r", "Working... - \r", "Working... \\ \r"};
    ConsoleWrite(kFrames[at % 4]);
    std::unique_ptr<OutputFile> file = files.Take(at);
    overview.boards.push_back(row);
    FormatBoard& listed = overview.boards.back();
    if (file != nullptr) {
      ReportDescription description = base;
      description.board = b;
      description.name = row.name;
      description.nameUtf8 = row.nameUtf8;
      description.indexFile = indexName;
      std::optional<TextSections> text;
      if (every->texts[b]) {
        text = RankTextSections(*every->texts[b], description.RowLimit());
        every->texts[b].reset();
      }
      WritingTheReport();
      // Written here, committed on the commits' thread while the next board
      // is counted.
      bool commitAsked = false;
      if (Written(WriteBoardReport(description, std::make_unique<CommitLater>(file.get(), &commitAsked),
                                   text ? &*text : nullptr, every->extras[b].get(), options) &&
                      commitAsked,
                  path)) {
        listed.file = leaf;
        heldBoards.push_back({path, &listed});
        commits.Hand(std::move(file));
      }
    }
    if (listed.file.empty()) status = 2;
    every->LetGo(b);
    every->extras[b].reset();
    ClearTallies();
    GetPlatform().ForgetBlocks();  // the lists' and the rankings' nodes of this board
  }
  if (!Committed(commits)) status = 2;
  every->StopRanking();
  rankingBoards = nullptr;
  files.Stop();
  filesAhead = nullptr;
  every.reset();
  // The batches put in place meanwhile: their failures are named with the
  // last commit's, and their boards left out of the index.
  std::vector<Platform::HeldFailure> batched;
  if (!commits.Stop(&batched)) {
    WritingTheReport();
    throw std::bad_alloc();
  }
  boardCommits = nullptr;
  UnlistFailed(batched);
  if (!batched.empty()) status = 2;
  // The index is held too, after every board's report, so that it is put in
  // place last with the same sync; written again should a board's report
  // fail to be put in place, so that it names no file that is not there.
  const std::string indexPath = InFolder(folder, indexName);
  bool written = WriteIndex(base, overview, indexPath, keep);
  if (written) heldBoards.push_back({indexPath, nullptr});
  SetBeforeStop(nullptr);
  if (!CommitHeldBoards(batched, &commits, &written)) {
    status = 2;
    if (written) written = WriteIndex(base, overview, indexPath, keep);
  }
  commits.LetGoReplaced(recordsRead >= kParallelFrom ? &workers : nullptr);
  if (!written) status = 2;
  if (status != 0) {
    CloseMessageBase();
    StopProgram(status);
  }
  FinishingTheRun();
  const int64_t runEnd = GetPlatform().ReadClockSeconds();
  ConsolePrint("\nDone.\n\n * Total Run Time = %lld seconds! *\n\n", static_cast<long long>(runEnd - scanStart));
  CloseMessageBase();
  return 0;
}
