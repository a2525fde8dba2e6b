// A whole board's count at the cost of sorting its texts. Everything the
// walk of the tally lists decides depends only on how texts compare, and
// once all of a board's texts are known that is a fixed order. So the count
// takes three steps:
//   1. Add: each header's three texts are folded (A to Z as a to z) and
//      given ids, one per distinct folded text of each list.
//   2. Rank: each list's distinct folded texts are sorted by their bytes,
//      each text before its extensions. All texts that begin with the text
//      of rank r then follow it without a gap, up to a rank end[r].
//   3. Count: the headers are replayed in order, and the walk from the
//      cursor is worked out on ranks. The nodes of a list never begin one
//      another, so list order is rank order: a text of rank r equals either
//      the node of rank p just below r that it begins with (end[p] >= r),
//      or the nodes within [r, end[r]]; which of them the walk meets first,
//      or where it inserts, follows from a set of occupied ranks.
// The lists come out as TallySubject, TallyAuthor and TallyRecipient would
// leave them one text at a time: same nodes, texts, counts, order and
// cursor, and their nodes are made in the same order, so memory runs out at
// the same node with the same marker.
#ifndef STATS_BOARD_TALLY_H_
#define STATS_BOARD_TALLY_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "stats/rank_set.h"
#include "stats/tally.h"
#include "stats/work_memory.h"

// One list's texts by id, their ranks, and the replay's state.
template <typename Node>
class RankedList {
 public:
  RankedList(BasicTallyList<Node>* list, size_t textSize, const InsertMarkers& markers, const char* startMarker)
      : list_(list), textSize_(textSize), markers_(markers), startMarker_(startMarker) {}

  // A text on its way in: cut to the list's capacity, folded and hashed.
  struct PendingText {
    uint64_t hash;
    uint32_t length;
    char spelling[kSubjectTextSize + 16];  // as given, then at least 16 zeros
  };
  void Prepare(const char* text, PendingText* pending) const;
  // The same for the first `length` bytes of `text`, none of them zero.
  void Prepare(const char* text, size_t length, PendingText* pending) const;
  // Room in the table for `more` new texts. False when no memory is left.
  bool MakeRoom(size_t more);
  // Room for `texts` texts taken, as many distinct, without growing; a
  // hint, which may fail.
  void Expect(size_t texts);
  // Fetches the place of the table where `pending` will be looked for.
  void Fetch(const PendingText& pending) const;
  // The id of the text's folded form, new when it was not seen before;
  // kNoMemory when no working memory is left.
  static constexpr uint32_t kNoMemory = UINT32_MAX;
  uint32_t Intern(const PendingText& pending);
  // Prepare, MakeRoom and Intern of one text.
  uint32_t Intern(const char* text);
  size_t distinct() const { return records_.size(); }

  // Takes the texts of `n` fields, each a length byte, then the text (a
  // length above the field's capacity counts as the capacity, and the text
  // ends at a zero byte), `stride` bytes apart; their ids go to ids(), after
  // those taken before. False when no working memory is left.
  bool TakeFields(const uint8_t* fields, size_t stride, size_t n);
  // The ids of the texts taken, in order; their ranks once ranked.
  const WorkArray<uint32_t>& ids() const { return ids_; }

  // Sorts the distinct texts and readies the replay. False when no working
  // memory is left.
  bool Rank();
  // Rank in three parts: the working memory, taken through the platform
  // (false when there is none); the sort and what follows from it, which
  // calls on nothing outside the list and so may run beside other lists'
  // on threads of their own; and giving back what only the sort needed.
  bool TakeRankMemory();
  void SortAndRank();
  void DropRankScratch();
  // Counts one more text, of rank `rank` (rankOf()[its id]); the list's
  // first text starts it. The list's cursor and head are then those of the
  // walk.
  void Count(uint32_t rank);
  // The walk of Count over the texts of ranks ranks[0] to ranks[n - 1],
  // without making nodes: sites[i] tells where the i-th text made a node
  // (kNoNode where it counted on one), for MakeNode, in the same order.
  // Calls on nothing outside the list, so lists may be walked side by side
  // on threads of their own.
  static constexpr uint8_t kNoNode = 0;
  void Walk(const uint32_t* ranks, size_t n, uint8_t* sites);
  // The node that a walked text of rank `rank` made at `site`: its memory,
  // from the platform's heap, which FillNode or Finish fills; out of memory
  // ends the program with the site's marker.
  void MakeNode(uint32_t rank, uint8_t site);
  // Gives the node of rank `rank` its text, count 1 and no links.
  Node* FillNode(size_t rank);
  // Fetches ahead what walking a text of rank `rank` reads.
  void FetchRank(uint32_t rank) const {
    __builtin_prefetch(&end_[rank]);
    __builtin_prefetch(&counts_[rank], 1);
  }
  // Points the list's cursor and head at the walk's.
  // REQUIRES: the nodes of every walked text made and filled.
  void PointAtWalk();
  // Links the ring in rank order, gives the nodes their texts and counts
  // and the list its order. In two parts: the order's memory, taken through
  // the platform (without it the ranking walks the ring); and the rest,
  // which calls on nothing outside the list, so lists may be finished side
  // by side on threads of their own.
  // REQUIRES: the nodes of every walked text made.
  void Finish();
  void TakeOrder();
  void LinkRing();
  size_t nodes() const { return nodes_; }

  // The count of the cursor's node so far (its node's count is set by Finish).
  uint64_t CursorCount() const { return counts_[cursor_]; }

  // What Rank worked out, for tests: the rank of each id and, by rank,
  // the last rank that begins with that rank's text.
  const WorkArray<uint32_t>& rankOf() const { return rankOf_; }
  const WorkArray<uint32_t>& end() const { return end_; }

 private:
  // A distinct text: its length, then its first spelling, zero-terminated,
  // then zeros up to eight bytes past its end, so that eight bytes can be
  // read from any place within it.
  static size_t Length(const unsigned char* record) { return record[0]; }
  static const char* Spelling(const unsigned char* record) { return reinterpret_cast<const char*>(record + 1); }
  bool GrowTable(size_t size);
  // The eight folded bytes of a record's text from `from` on, the first
  // byte highest, zeros beyond the end.
  static uint64_t EightBytes(const unsigned char* record, size_t from);
  // What the sort needs of each distinct text.
  struct SortKey {
    uint64_t bytes;  // eight folded bytes of the text, at the sort's depth
    uint32_t id;
    uint32_t length;
  };
  // `second`: by id, the folded bytes 8 to 15 of each text.
  void SortTexts(SortKey* keys, SortKey* scratch, size_t n, size_t depth, const uint64_t* second,
                 unsigned char* common);
  // Where a node is made: its site, kNoNode where the text counted.
  enum Site : uint8_t { kStart = 1, kRingOfOne, kNewHead, kAfterMovingBack, kNewLast };
  uint8_t Step(size_t rank);
  uint8_t Insert(size_t rank, Site site);
  void Hit(size_t rank);

  BasicTallyList<Node>* list_;
  size_t textSize_;
  InsertMarkers markers_;
  const char* startMarker_;

  static constexpr size_t kPending = 16;  // texts whose table places are fetched side by side
  PendingText pending_[kPending];
  WorkArray<uint32_t> ids_;                  // by text taken
  WorkArray<const unsigned char*> records_;  // by id, until ranked
  WorkArray<uint64_t> slots_;                // hash (high half) and id + 1 (low half); 0 is free
  ByteArena arena_;

  // What only the sort needs.
  WorkArray<SortKey> sortKeys_, scratch_;
  WorkArray<uint64_t> second_;         // by id, the folded bytes 8 to 15 of each text
  WorkArray<unsigned char> common_;    // by rank, the bytes each text shares with the one before

  WorkArray<uint32_t> rankOf_;  // by id
  WorkArray<const unsigned char*> recordAt_;  // by rank
  WorkArray<uint32_t> end_;     // by rank
  WorkArray<Node*> nodeAt_;     // by rank, where occupied
  // By rank, where occupied: the counts while the replay runs, kept apart
  // from the nodes, which lie all over memory; Finish puts them in.
  WorkArray<uint64_t> counts_;
  RankSet occupied_;
  size_t nodes_ = 0;
  size_t cursor_ = 0;  // the cursor's rank
  size_t head_ = 0;    // the lowest occupied rank
};

// The three lists of a run, SubjectTally, AuthorTally and RecipientTally,
// counted for a whole board.
class BoardTally {
 public:
  BoardTally();

  ~BoardTally() { Close(); }

  // Readies the working memory for about `headers` headers at once, rather
  // than growing it as they come (a hint: the memory is taken when it is
  // first used). For many headers, the lists then take their texts on
  // threads of their own while the headers are being read.
  void Expect(size_t headers);
  // Takes the board's next header. False when no working memory is left.
  bool Add(const char* subject, const char* author, const char* recipient);
  // The same from the header's own fields: a length byte, then the text;
  // a length above the field's capacity counts as the capacity, and the
  // text ends at a zero byte, as the same fields copied out as C strings.
  bool AddFields(const uint8_t* subject, const uint8_t* author, const uint8_t* recipient);
  size_t headers() const { return taken_; }
  // Waits until every header taken is in the lists, and ends the threads
  // that take them. False when no working memory was left. Rank closes.
  bool Close();

  // Sorts the texts taken. False when no working memory is left.
  bool Rank();
  // Counts the headers taken up to `end` (not counted yet) on the three
  // lists, one after the other, subject, author, recipient; the first header
  // starts them as StartTallies would. Out of memory ends the program with
  // the site's marker and status 2. The lists' cursors and heads are then
  // those of the walk, unless more headers were walked (WalkUpTo).
  // REQUIRES: the lists empty before the first header; Rank done.
  void CountUpTo(size_t end);
  // CountUpTo in parts: walking the three lists up to `end`, side by side
  // on threads of their own for many headers, with no node made; and making
  // the nodes of the headers up to `end` in the order of the walk, which is
  // where memory can run out; Finish gives them their texts.
  void WalkUpTo(size_t end);
  void MakeNodesUpTo(size_t end);
  // Links the three rings, gives the nodes their texts and counts and each
  // list its order, side by side on threads of their own for many nodes; the
  // lists are then whole (until then the nodes' counts are not kept up). May
  // be called again after more headers were counted.
  // REQUIRES: the nodes of every walked header made.
  void Finish();

  RankedList<TallyNode>& subjects() { return subjects_; }

 private:
  // A header's three fields as read, side by side with others until the
  // lists take them.
  struct HeaderFields {
    uint8_t subject[kSubjectTextSize];
    uint8_t author[kNameTextSize];
    uint8_t recipient[kNameTextSize];
  };
  static constexpr size_t kChunkHeaders = 2048;  // headers handed on at once
  static constexpr size_t kChunks = 4;           // chunks on their way at most
  // The chunk that the chunk-th handed on fills: one of kChunks, or the only
  // one where the lists take their texts on this thread.
  HeaderFields* Chunk(size_t chunk) {
    return chunks_.data() + chunk % (chunks_.size() / kChunkHeaders) * kChunkHeaders;
  }
  // The list `list` (0 to 2) takes `n` headers' fields.
  bool Take(int list, const HeaderFields* headers, size_t n);
  // Hands the chunk being filled on to the lists; false when no working
  // memory is left.
  bool HandOn();
  // A thread of the list `list`: takes every chunk handed on, in order.
  void TakeChunks(int list);
  // Starts the lists' threads, or leaves them to take the chunks here when
  // the system has no threads to give.
  void StartThreads();
  // Ends the lists' threads once they have taken every chunk handed on.
  void StopThreads();

  RankedList<TallyNode> subjects_;
  RankedList<NameTallyNode> authors_;
  RankedList<NameTallyNode> recipients_;
  WorkArray<HeaderFields> chunks_;
  size_t taken_ = 0;   // headers taken
  size_t filled_ = 0;  // headers in the chunk being filled
  bool sideBySide_ = false;  // whether the lists take their texts on threads
  std::thread threads_[3];
  std::mutex mutex_;  // over what follows, with `changed_`
  std::condition_variable changed_;
  size_t handedOn_ = 0;    // chunks handed on
  size_t chunkSize_[kChunks] = {};
  size_t takenBy_[3] = {};  // chunks each list has taken
  bool closing_ = false;
  std::atomic<bool> failed_{false};  // no working memory was left
  WorkArray<uint8_t> sites_[3];  // by header, for each list: where its text made a node
  size_t walked_ = 0;
  size_t counted_ = 0;  // headers whose nodes are made
};

#endif  // STATS_BOARD_TALLY_H_
