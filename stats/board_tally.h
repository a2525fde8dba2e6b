// A whole board's count at the cost of sorting its texts. Everything the
// walk of the tally lists decides depends only on how texts compare, and
// once all of a board's texts are known that is a fixed order. So the count
// takes three steps, for each of the three lists:
//   1. Add: each header's texts are interned (stats/text_table.h): folded
//      and given ids, one per distinct folded text of each list.
//   2. Rank: each list's distinct texts are sorted (stats/rank_sort.h).
//   3. Count: the headers are replayed in order, and the walk from the
//      cursor is worked out on ranks (stats/rank_walk.h); the nodes are then
//      allocated in the order of the walk, and linked into rings.
// The lists come out as TallySubject, TallyAuthor and TallyRecipient would
// leave them one text at a time: same nodes, texts, counts, order and
// cursor, and their nodes are allocated in the same order, so memory runs
// out at the same node with the same marker. From kParallelFrom headers,
// texts or nodes on, the three lists' work runs in parallel: on three
// workers (stats/workers.h) started once for the board while the headers
// are read, on this thread and two of them in the later steps.
#ifndef STATS_BOARD_TALLY_H_
#define STATS_BOARD_TALLY_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "stats/rank_sort.h"
#include "stats/rank_walk.h"
#include "stats/tally.h"
#include "stats/text_table.h"
#include "stats/work_memory.h"
#include "stats/workers.h"

// Work that rides along a board's count: it takes each header's author and
// recipient fields, and a few bytes of the header it chose, chunk by chunk
// in the headers' order, from the chunks the lists take their texts from:
// on a worker of its own beside the lists' from kParallelFrom headers on
// (else on the calling thread); and then does its after-the-last step
// there while the calling thread ranks and counts the lists. A lane that
// asks for them also gets the ids the author's and the recipient's list
// gave each header's name, and then takes each chunk once both lists took
// it; and before the tally goes the rider may keep the two lists' records
// of the names. Its jobs run under the rules of stats/workers.h.
class TallyRider {
 public:
  // The bytes of each header the rider reads besides the names.
  static constexpr size_t kBytes = 16;
  // Headers as the rider takes them: `n` records of `stride` bytes from
  // `first`, the author's field (a length byte, then the name; 40 bytes
  // readable after the length byte), the recipient's (the same) and the
  // kBytes chosen lying `author`, `recipient` and `bytes` bytes into each.
  struct Chunk {
    const uint8_t* first;
    size_t n;
    size_t stride;
    size_t author;
    size_t recipient;
    size_t bytes;
    bool onWorker;  // not on the calling thread
    // For a lane that TakesIds: the ids the author's list gave the chunk's
    // authors, and the recipient's list its recipients, with the records of
    // the names first seen in the chunk (stats/text_table.h); the ids count
    // up from 0 in the order the names are first seen on the board, and two
    // headers' ids are equal exactly when their names are, cut to 35
    // characters, up to a zero byte, with A to Z folded. The records stay
    // until KeepRecords. Null ids when a list could not take the chunk: no
    // memory was left, and the count stops.
    TakenIds authorIds;
    TakenIds recipientIds;
  };

  virtual ~TallyRider() = default;
  // The rider's lanes, 1 to Workers::kMost: parts of its work that need
  // nothing of each other, each of which takes every chunk in order, side
  // by side on workers of their own.
  virtual int Lanes() const { return 1; }
  // Whether lane `lane` takes the lists' ids of the names.
  virtual bool TakesIds(int /*lane*/) const { return false; }
  // Lane `lane` takes the chunk.
  virtual void Ride(const Chunk& chunk, int lane) = 0;
  // After the board's last header, before the lists are ranked; on the
  // worker of lane 0 when `onWorker`.
  virtual void AfterTheLast(bool onWorker) = 0;
  // For a rider whose lanes took ids, as the tally goes: the records of the
  // authors' and the recipients' names, which go with it unless the rider
  // keeps them by swapping them out of the two arenas.
  virtual void KeepRecords(ByteArena* /*authors*/, ByteArena* /*recipients*/) {}
};

// The three lists of a run, SubjectTally, AuthorTally and RecipientTally,
// counted for a whole board.
class BoardTally {
 public:
  BoardTally();
  BoardTally(const BoardTally&) = delete;
  BoardTally& operator=(const BoardTally&) = delete;
  ~BoardTally();

  // Readies the working memory for about `headers` headers at once, rather
  // than growing it as they come (a hint: the memory is taken when it is
  // first used). From kParallelFrom headers on, the lists then take their
  // texts on workers while the headers are being read.
  void Expect(size_t headers);
  // For one of many boards counted in the same scan: the headers are taken
  // in small chunks on this thread, and the texts kept in small pieces of
  // memory at first, so that a board costs its texts and a few bytes a
  // header. Before the first header only; Expect then takes no workers.
  void KeepSmall();
  // `rider` rides along the count from the first header on; AddFields then
  // brings the bytes it reads. Before the first header only, and not under
  // KeepSmall. REQUIRES: `rider` outlives the tally.
  void Carry(TallyRider* rider);
  // Takes the board's next header. False when no working memory is left.
  // `riderBytes`: TallyRider::kBytes for the rider carried, if any.
  bool Add(const char* subject, const char* author, const char* recipient, const uint8_t* riderBytes = nullptr);
  // The same from the header's own fields: a length byte, then the text;
  // a length above the field's capacity counts as the capacity, and the
  // text ends at a zero byte, as the same fields copied out as C strings.
  bool AddFields(const uint8_t* subject, const uint8_t* author, const uint8_t* recipient,
                 const uint8_t* riderBytes = nullptr);
  size_t headers() const { return taken_; }
  // Waits until every header taken is in the lists (a rider on its workers
  // may still be taking them). False when no working memory was left. Rank
  // closes, and then hands the rider its after-the-last step.
  bool Close();

  // Sorts the texts taken. False when no working memory is left.
  bool Rank();
  // Rank, then WalkUpTo the last header taken: all of the count that makes
  // no node and touches no list, so that many boards can be made ready side
  // by side on workers. `alone`: all of it on the calling thread, none on
  // the tally's own workers (for a job on a worker). False when no working
  // memory is left.
  bool RankAndWalk(bool alone);
  // Counts the headers taken up to `end` (not counted yet) on the three
  // lists, one after the other, subject, author, recipient; the first header
  // starts them as StartTallies would. Out of memory ends the program with
  // the site's marker and status 2. The lists' cursors and heads are then
  // those of the walk, unless more headers were walked (WalkUpTo).
  // REQUIRES: the lists empty before the first header; Rank done.
  void CountUpTo(size_t end);
  // CountUpTo in parts: walking the three lists up to `end`, in parallel
  // for many headers, with no node made; and allocating the nodes of the
  // headers up to `end` in the order of the walk, on this thread, which is
  // where memory can run out; Finish gives them their texts.
  void WalkUpTo(size_t end);
  void MakeNodesUpTo(size_t end);
  // Links the three rings, gives the nodes their texts and counts and each
  // list its order, in parallel for many nodes; the lists are then whole
  // (until then the nodes' counts are not kept up). May be called again
  // after more headers were counted.
  // REQUIRES: the nodes of every walked header made.
  void Finish();

 private:
  // One list's texts, ranks, walk, and by header where its text made a node.
  template <typename Node>
  struct List {
    List(BasicTallyList<Node>* list, size_t textSize, const InsertMarkers& markers, const char* startMarker)
        : texts(textSize), walk(list, markers, startMarker) {}
    TextTable texts;
    TextRanks ranks;
    RankWalk<Node> walk;
    WorkArray<uint8_t> sites;
  };
  // Calls `f` on the three lists, subject, author, recipient; stops at the
  // first that returns false, and returns whether none did.
  template <typename F>
  bool EachList(F f) {
    return f(subjects_) && f(authors_) && f(recipients_);
  }
  // Runs `f` on each list, on three workers in parallel when `shared`.
  template <typename F>
  void EachListInParallel(bool shared, F f) {
    workers_.RunAll(
        shared && !alone_, [&] { f(subjects_); }, [&] { f(authors_); }, [&] { f(recipients_); });
  }

  friend class BoardsIntake;

  // A header's three fields as read, and the rider's bytes, next to those
  // of other headers until the lists take them. The rider's bytes after the
  // recipient leave 40 bytes readable after each name's length byte.
  struct HeaderFields {
    uint8_t subject[kSubjectTextSize];
    uint8_t author[kNameTextSize];
    uint8_t recipient[kNameTextSize];
    uint8_t riderBytes[TallyRider::kBytes];
  };
  static constexpr size_t kChunkHeaders = 2048;     // headers in a chunk handed off
  static constexpr size_t kChunks = 4;              // chunks on their way at most
  static constexpr size_t kSmallChunkHeaders = 64;  // under KeepSmall
  // The chunk that the chunk-th handed off fills: one of kChunks, or the only
  // one where the lists take their texts on this thread.
  HeaderFields* Chunk(size_t chunk) {
    return chunks_.data() + chunk % (chunks_.size() / chunkHeaders_) * chunkHeaders_;
  }
  // The list `list` (0 to 2) takes `n` headers' fields, the first at
  // `headers` and each next one `stride` bytes on.
  bool Take(int list, const HeaderFields* headers, size_t n, size_t stride = sizeof(HeaderFields));
  // Hands the chunk being filled off to the lists' workers, or to the lists
  // here; false when no working memory is left.
  bool HandOff();
  // The chunks' memory, with the room for the rider's ids when it takes
  // them; false when no working memory is left.
  bool TakeChunks();
  // Where the chunk-th handed off keeps the ids of the author's or the
  // recipient's list (1 or 2), for a rider that takes them.
  size_t IdsAt(int list, size_t chunk) const {
    return (chunk % (chunks_.size() / chunkHeaders_) * 2 + static_cast<size_t>(list - 1)) * chunkHeaders_;
  }
  TakenIds IdsOf(int list, size_t chunk) {
    const size_t at = IdsAt(list, chunk);
    return {riderIds_.data() + at, riderRecords_.data() + at, riderFirstNew_[at / chunkHeaders_]};
  }
  // The list `list` (1 or 2) took the chunk-th handed off, whose first text
  // got the id `firstNew` or an older one: its ids go where the rider finds
  // them.
  void CopyIds(int list, size_t chunk, size_t n, size_t firstNew);
  // The author's or the recipient's list (1 or 2) took the chunk-th
  // handed off, or left it to a failure.
  void IdsTaken(int list, size_t chunk);
  // Waits until both lists took the chunk-th handed off.
  void WaitForIds(size_t chunk);

  List<TallyNode> subjects_;
  List<NameTallyNode> authors_;
  List<NameTallyNode> recipients_;
  WorkArray<HeaderFields> chunks_;
  size_t chunkHeaders_ = kChunkHeaders;  // headers in a chunk handed off
  bool small_ = false;                   // KeepSmall
  size_t taken_ = 0;                     // headers taken
  size_t filled_ = 0;                    // headers in the chunk being filled
  size_t handedOff_ = 0;                 // chunks handed off
  bool parallelIntake_ = false;          // whether the lists take their texts on workers
  bool alone_ = false;                   // RankAndWalk on one thread
  TallyRider* rider_ = nullptr;          // Carry, until Rank
  bool riderTakesIds_ = false;           // a lane of rider_ takes the ids
  TallyRider* idsRider_ = nullptr;       // the rider, when it takes the ids
  // Under a BoardsIntake, on its thread: this board's headers in the chunk
  // being filled, and where the next of them goes in the chunk handed off.
  uint32_t intakeHeaders_ = 0;
  uint32_t intakeAt_ = 0;
  // No working memory was left to a list taking a chunk: set by workers,
  // read by all.
  std::atomic<bool> failed_{false};
  size_t walked_ = 0;
  size_t counted_ = 0;  // headers whose nodes are made
  Workers workers_;     // its jobs end before the lists go
  // By chunk, the authors' and the recipients' ids, the records of the
  // names first seen in it, and the first id they got, for a rider that
  // takes them; the author's and the recipient's list copy them out as
  // they take each chunk, and count the chunks they took in idsTaken_.
  WorkArray<uint32_t> riderIds_;
  WorkArray<const unsigned char*> riderRecords_;
  size_t riderFirstNew_[2 * kChunks] = {};
  std::mutex idsMutex_;
  std::condition_variable idsReady_;
  size_t idsTaken_[2] = {0, 0};  // GUARDED_BY(idsMutex_)
  // The rider's workers, a lane each, from kParallelFrom headers on: they
  // read the chunks beside the lists, which are kept until they are done.
  Workers riderWorkers_;
};

// The intake of many boards counted in one scan, each on a BoardTally kept
// small: the headers go to their boards' tallies here as they come, or, on
// `workers`, through a few chunks of headers of every board, each list of
// every board taken on a worker of its own (subject, author, recipient, as
// a single board's), so that the three lists' texts are interned side by
// side while the headers are read. The tallies outlive the intake, and each
// of them takes headers through it alone.
class BoardsIntake {
 public:
  // `workers`: null for the intake here; else started for the intake.
  explicit BoardsIntake(Workers* workers);
  BoardsIntake(const BoardsIntake&) = delete;
  BoardsIntake& operator=(const BoardsIntake&) = delete;
  ~BoardsIntake() { Close(); }

  // `tally` takes its board's next header, as BoardTally::Add and
  // AddFields. False when no working memory is left.
  bool Add(BoardTally* tally, const char* subject, const char* author, const char* recipient);
  bool AddFields(BoardTally* tally, const uint8_t* subject, const uint8_t* author, const uint8_t* recipient);
  // Waits until every header taken is in its board's lists; the workers are
  // then free for other jobs. False when no working memory was left.
  bool Close();

 private:
  struct Header {
    BoardTally* tally;
    BoardTally::HeaderFields fields;
  };
  // A board's headers in a chunk handed off, next to each other in their
  // order, so that its lists take them in one go.
  struct Run {
    BoardTally* tally;
    uint32_t first;
    uint32_t headers;
  };
  static constexpr size_t kChunkHeaders = 2048;  // headers in a chunk handed off
  static constexpr size_t kChunks = 4;           // chunks on their way at most
  // The chunk-th handed off, one of kChunks, and its runs; the chunk being
  // filled is the one after them.
  Header* Chunk(size_t chunk) { return chunks_.data() + chunk % kChunks * kChunkHeaders; }
  Header* Filling() { return chunks_.data() + kChunks * kChunkHeaders; }
  Run* Runs(size_t chunk) { return runs_.data() + chunk % kChunks * kChunkHeaders; }
  // Hands the chunk being filled off to the workers, its headers laid out
  // board by board; false when no working memory is left.
  bool HandOff();

  Workers* workers_;
  WorkArray<Header> chunks_;
  WorkArray<Run> runs_;
  WorkArray<BoardTally*> boards_;  // of the chunk being filled, as they first came
  bool ready_ = false;             // the three above taken
  size_t filled_ = 0;              // headers in the chunk being filled
  size_t handedOff_ = 0;           // chunks handed off
  // No working memory was left to a list taking a chunk: set by workers,
  // read by all.
  std::atomic<bool> failed_{false};
};

#endif  // STATS_BOARD_TALLY_H_
