#include "stats/board_tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "stats/report.h"
#include "stats/workers.h"

namespace {

// Successor and predecessor against a plain std::set, on sets that fill
// words, cross word and summary edges, or hold nothing or everything.
TEST(RankSet, FindsTheNextRankAboveAndBelow) {
  struct Case {
    const char* name;
    size_t size;
    std::vector<size_t> ranks;
  };
  std::vector<size_t> all(300), everyOther, summaryEdges = {0, 4095, 4096, 262143, 262144, 300000};
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  for (size_t i = 1; i < 5000; i += 2) everyOther.push_back(i);
  const Case cases[] = {
      {"empty", 100, {}},
      {"nothing to hold", 0, {}},
      {"one rank", 1, {0}},
      {"one in the middle", 1000, {517}},
      {"word edges", 200, {0, 63, 64, 127, 128, 199}},
      {"every rank", 300, all},
      {"every other rank", 5000, everyOther},
      {"summary edges", 300001, summaryEdges},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    RankSet set;
    ASSERT_TRUE(set.Init(c.size));
    std::set<size_t> model(c.ranks.begin(), c.ranks.end());
    for (size_t r : c.ranks) set.Insert(r);
    std::vector<size_t> probes = {0, 1, 62, 63, 64, 65, 4095, 4096, 4097, 262143, 262144, c.size, c.size + 5};
    if (c.size > 0) probes.push_back(c.size - 1);
    for (size_t r : c.ranks) {
      probes.push_back(r);
      probes.push_back(r + 1);
      if (r > 0) probes.push_back(r - 1);
    }
    for (size_t x : probes) {
      auto above = model.lower_bound(x);
      size_t successor = above == model.end() ? RankSet::kNone : *above;
      auto below = model.upper_bound(x);
      size_t predecessor = below == model.begin() ? RankSet::kNone : *std::prev(below);
      ASSERT_EQ(successor, set.Successor(x)) << "from " << x;
      ASSERT_EQ(predecessor, set.Predecessor(x)) << "up to " << x;
      ASSERT_EQ(model.count(x) == 1, set.Contains(x)) << x;
    }
  }
}

// A header's own fields give the texts that the fields copied out as C
// strings give: a length above the capacity is the capacity, a zero byte
// ends the text.
TEST(BoardTally, FieldsCountAsTheirTextsDo) {
  struct Case {
    std::string field;  // length byte and bytes, padded to the field's size below
    std::string text;
  };
  const Case cases[] = {
      {std::string("\x05"
                   "Hello"),
       "Hello"},
      {std::string("\x05"
                   "He\0lo",
                   6),
       "He"},
      {std::string("\xFF") + std::string(80, 'x'), std::string(72, 'x')},
      {std::string("\x00"
                   "abc",
                   4),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string subject = c.field;
    subject.resize(kSubjectTextSize + 8, 'y');
    std::string name =
        "\x03"
        "Ann";
    name.resize(kNameTextSize, 'z');
    std::vector<std::string> counted[2];
    for (int route = 0; route < 2; ++route) {
      FakePlatform fake;
      ClearTallies();
      BoardTally board;
      const uint8_t* s = reinterpret_cast<const uint8_t*>(subject.data());
      const uint8_t* n = reinterpret_cast<const uint8_t*>(name.data());
      ASSERT_TRUE(route == 0 ? board.AddFields(s, n, n) : board.Add(c.text.c_str(), "Ann", "Ann"));
      ASSERT_TRUE(board.Rank());
      board.CountUpTo(1);
      board.Finish();
      counted[route] = {SubjectTally.head->text, AuthorTally.head->text, RecipientTally.head->text};
      ClearTallies();
    }
    EXPECT_EQ(counted[1], counted[0]);
    EXPECT_EQ(c.text, counted[0][0]);
  }
}

// Without memory for the order that hands the ranking the nodes, Finish
// still links the rings, and the ranking walks them instead.
TEST(BoardTally, FinishWithoutMemoryForTheOrderLeavesWholeRings) {
  const char* const texts[] = {"b", "A", "b", "c", "a", "d", "c", "b"};
  const char* const kMarkers[4] = {"<16>", "<17>", "<18>", "<19>"};
  using Rows = std::vector<std::pair<std::string, uint64_t>>;
  auto rows = [](const TallyNode* first) {
    Rows out;
    const TallyNode* node = first;
    do {
      out.emplace_back(node->text, node->count);
      node = node->next;
    } while (node != first);
    return out;
  };
  for (bool memory : {true, false}) {
    SCOPED_TRACE(memory);
    FakePlatform fake;
    ClearTallies();
    {
      BoardTally board;
      for (const char* text : texts) ASSERT_TRUE(board.Add(text, "x", "y"));
      ASSERT_TRUE(board.Rank());
      board.CountUpTo(std::size(texts));
      if (!memory) fake.failWorkspaceFrom = fake.workspaceAllocations + 1;
      board.Finish();
    }
    EXPECT_EQ(memory, SubjectTally.order != nullptr);
    EXPECT_EQ((Rows{{"A", 2}, {"b", 3}, {"c", 2}, {"d", 1}}), rows(SubjectTally.head));
    EXPECT_EQ((Rows{{"b", 3}, {"A", 2}, {"c", 2}, {"d", 1}}), rows(RankByCount(SubjectTally, kMarkers)));
    fake.failWorkspaceFrom = 0;
    ClearTallies();
  }
}

void ExpectWorkingMemoryFailuresReported(int count);

// Working memory that runs out at any piece makes Add or Rank say so, and
// what was taken is given back whole.
// Also for a board expected to be large, whose lists take their texts and
// are sorted in parallel on workers.
TEST(BoardTally, WorkingMemoryThatRunsOutIsReported) {
  for (int count : {3000, 9000}) {
    SCOPED_TRACE(count);
    ExpectWorkingMemoryFailuresReported(count);
  }
}

void ExpectWorkingMemoryFailuresReported(int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back("text " + std::to_string(i * 7919 % (count + 1)));
  for (int64_t k = 1;; ++k) {
    SCOPED_TRACE(k);
    FakePlatform fake;
    fake.failWorkspaceFrom = k;
    int64_t before = FakePlatform::liveWorkspace();
    bool whole = true;
    {
      BoardTally board;
      board.Expect(texts.size());
      for (const std::string& text : texts)
        if (!board.Add(text.c_str(), text.c_str(), "all")) {
          whole = false;
          break;
        }
      if (whole) whole = board.Rank();
    }
    EXPECT_EQ(before, FakePlatform::liveWorkspace());
    if (whole) break;
    ASSERT_LT(k, 300) << "memory never lasted";
  }
}

// Each node of `list` from head on: its text and count.
template <typename List>
void AppendRows(const List& list, std::vector<std::string>* rows) {
  const auto* node = list.head;
  do {
    rows->push_back(std::string(node->text) + " " + std::to_string(node->count));
    node = node->next;
  } while (node != list.head);
}

// Heap memory that runs out in the middle of a board counted in parallel
// stops at the same marker, with the same console, whichever threads the
// system gives: all three workers, only the first, or none, so that every
// list's work runs on the calling thread.
TEST(BoardTally, WithoutThreadsTheCountIsTheSame) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < 2 * kParallelFrom; ++i) texts.push_back("Re: text " + std::to_string(i * 7919 % 5003));
  auto run = [&](int64_t refuseFrom, int64_t failAllocationsFrom) {
    FakePlatform fake;
    fake.failAllocationsFrom = failAllocationsFrom;
    ClearTallies();
    RefuseThreadsFrom(refuseFrom);
    std::vector<std::string> lists;
    try {
      BoardTally board;
      board.Expect(texts.size());
      for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(board.Add(texts[i].c_str(), texts[(i * 31) % texts.size()].c_str(), "all"));
      EXPECT_TRUE(board.Rank());
      board.CountUpTo(texts.size());
      board.Finish();
      AppendRows(SubjectTally, &lists);
      AppendRows(AuthorTally, &lists);
      AppendRows(RecipientTally, &lists);
    } catch (const ProgramExit& stop) {
      lists.push_back(fake.console + " status " + std::to_string(stop.status));
    }
    RefuseThreadsFrom(0);
    ClearTallies();
    return lists;
  };
  for (int64_t failFrom : {0, 1, 4000, 7000}) {
    SCOPED_TRACE(failFrom);
    const std::vector<std::string> parallel = run(0, failFrom);
    EXPECT_EQ(failFrom != 0, parallel.back().find("Error - Out of Memory at") != std::string::npos);
    EXPECT_EQ(parallel, run(1, failFrom));
    EXPECT_EQ(parallel, run(2, failFrom));
  }
}

// A rider carried on the count takes every header's author and recipient
// fields and its own bytes once in each lane, in the headers' order, with
// 40 bytes readable after each name's length byte; then its after-the-last
// step runs once, after every chunk of lane 0, on a worker exactly when the
// headers were many and the system gave the threads. Lane 1 takes the
// lists' ids of the names: equal exactly when the names are, A to Z folded,
// counting up in the order the names are first seen, each new one with its
// record in the spelling first seen; the rider keeps the records, which
// outlive the tally.
TEST(BoardTally, ARiderTakesEveryHeaderInOrderInEachLane) {
  struct Recorder : TallyRider {
    int Lanes() const override { return 2; }
    bool TakesIds(int lane) const override { return lane == 1; }
    void Ride(const Chunk& chunk, int lane) override {
      for (size_t i = 0; i < chunk.n; ++i) {
        const uint8_t* header = chunk.first + i * chunk.stride;
        const uint8_t* author = header + chunk.author;
        const uint8_t* recipient = header + chunk.recipient;
        const volatile uint8_t last = author[1 + 40] ^ recipient[1 + 40];  // readable (ASan would tell)
        (void)last;
        const std::string names[2] = {std::string(reinterpret_cast<const char*>(author + 1), author[0]),
                                      std::string(reinterpret_cast<const char*>(recipient + 1), recipient[0])};
        seen[lane].push_back(names[0] + ">" + names[1] + "@" +
                             std::string(reinterpret_cast<const char*>(header + chunk.bytes), kBytes));
        if (lane == 0) continue;
        const TakenIds* taken[2] = {&chunk.authorIds, &chunk.recipientIds};
        for (int side = 0; side < 2; ++side) {
          ASSERT_NE(nullptr, taken[side]->ids);
          const uint32_t id = taken[side]->ids[i];
          std::string folded = names[side];
          for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          auto known = ids[side].find(folded);
          if (known == ids[side].end()) {
            EXPECT_EQ(ids[side].size(), id) << names[side];
            ids[side][folded] = id;
            const unsigned char* record = taken[side]->newRecords[id - taken[side]->firstNew];
            EXPECT_EQ(names[side], std::string(RecordSpelling(record), RecordLength(record)));
            records[side].push_back(record);
          } else {
            EXPECT_EQ(known->second, id) << names[side];
          }
        }
      }
      onWorker[lane] = chunk.onWorker;
    }
    void AfterTheLast(bool worker) override {
      ++after;
      afterOnWorker = worker;
      seenBeforeTheLast = seen[0].size();
    }
    void KeepRecords(ByteArena* authors, ByteArena* recipients) override {
      kept[0].Swap(*authors);
      kept[1].Swap(*recipients);
    }
    std::vector<std::string> seen[2];
    std::map<std::string, uint32_t> ids[2];
    std::vector<const unsigned char*> records[2];
    ByteArena kept[2];
    bool onWorker[2] = {false, false};
    int after = 0;
    bool afterOnWorker = false;
    size_t seenBeforeTheLast = 0;
  };
  struct Case {
    size_t headers;
    int64_t refuseThreadsFrom;
    bool onWorker;
  };
  const Case cases[] = {{10, 0, false}, {2 * kParallelFrom + 5, 0, true}, {2 * kParallelFrom + 5, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.headers) + " headers, threads refused from " + std::to_string(c.refuseThreadsFrom));
    FakePlatform fake;
    ClearTallies();
    RefuseThreadsFrom(c.refuseThreadsFrom);
    Recorder rider;
    std::vector<std::string> expected;
    {
      BoardTally board;
      board.Expect(c.headers);
      board.Carry(&rider);
      for (size_t i = 0; i < c.headers; ++i) {
        // Each author in two spellings; recipients new all the way.
        const std::string author = (i / 37 % 2 ? "AUTHOR " : "Author ") + std::to_string(i % 37);
        const std::string recipient = "To " + std::to_string(i / 3);
        char bytes[32];
        std::snprintf(bytes, sizeof bytes, "%016zu", i);
        expected.push_back(author + ">" + recipient + "@" + std::string(bytes, TallyRider::kBytes));
        EXPECT_TRUE(board.Add("Subject", author.c_str(), recipient.c_str(), reinterpret_cast<const uint8_t*>(bytes)));
      }
      EXPECT_TRUE(board.Rank());
      board.CountUpTo(c.headers);
      board.Finish();
    }
    RefuseThreadsFrom(0);
    ClearTallies();
    EXPECT_EQ(expected, rider.seen[0]);
    EXPECT_EQ(expected, rider.seen[1]);
    EXPECT_EQ(1, rider.after);
    EXPECT_EQ(c.headers, rider.seenBeforeTheLast);
    EXPECT_EQ(c.onWorker, rider.afterOnWorker);
    EXPECT_EQ(c.onWorker, rider.onWorker[0]);
    EXPECT_EQ(c.onWorker, rider.onWorker[1]);
    // The records kept, read after the tally went: each name first spelt.
    ASSERT_EQ(std::min<size_t>(c.headers, 37), rider.records[0].size());
    ASSERT_EQ((c.headers + 2) / 3, rider.records[1].size());
    for (size_t id = 0; id < rider.records[0].size(); ++id)
      EXPECT_EQ("Author " + std::to_string(id), RecordSpelling(rider.records[0][id]));
    for (size_t id = 0; id < rider.records[1].size(); ++id)
      EXPECT_EQ("To " + std::to_string(id), RecordSpelling(rider.records[1][id]));
  }
}

// Boards counted together through one intake, in the base's order: each
// board's lists are those of the board counted alone, whether the intake
// takes the headers here, on three workers, or on none the system gives;
// and memory that runs out at any piece of the intake is reported, all of
// it given back.
TEST(BoardsIntake, EachBoardCountsAsItWouldAlone) {
  // Board 0 large, 1 and 2 small, interleaved as posted; board 2 under the
  // C-string route.
  struct Header {
    int board;
    std::string subject, author;
  };
  std::vector<Header> headers;
  for (size_t i = 0; i < 3 * kParallelFrom; ++i) {
    const int board = i % 7 == 3 ? 1 : i % 11 == 5 ? 2 : 0;
    headers.push_back({board, (i % 3 ? "Re: topic " : "topic ") + std::to_string(i * 7919 % 1009),
                       "caller " + std::to_string(i * 31 % 97)});
  }
  auto field = [](const std::string& text, size_t size) {
    std::string bytes(size, '\0');
    bytes[0] = static_cast<char>(text.size());
    bytes.replace(1, text.size(), text);
    return bytes;
  };
  // Each board's rows, or "false" where memory ran out.
  auto count = [&](int route, int64_t failFrom) {
    FakePlatform fake;
    fake.failWorkspaceFrom = failFrom;
    const int64_t before = FakePlatform::liveWorkspace();
    RefuseThreadsFrom(route == 2 ? 1 : 0);
    std::vector<std::string> rows;
    {
      BoardTally boards[3];
      for (BoardTally& board : boards) board.KeepSmall();
      Workers workers;
      BoardsIntake intake(route == 0 ? nullptr : &workers);
      bool whole = true;
      for (size_t i = 0; i < headers.size() && whole; ++i) {
        const Header& h = headers[i];
        const std::string subject = field(h.subject, kSubjectTextSize), author = field(h.author, kNameTextSize);
        const std::string all = field("All", kNameTextSize);
        whole = h.board == 2 ? intake.Add(&boards[2], h.subject.c_str(), h.author.c_str(), "All")
                             : intake.AddFields(&boards[h.board], reinterpret_cast<const uint8_t*>(subject.data()),
                                                reinterpret_cast<const uint8_t*>(author.data()),
                                                reinterpret_cast<const uint8_t*>(all.data()));
      }
      whole = intake.Close() && whole;
      fake.failWorkspaceFrom = 0;  // the intake's pieces only
      for (BoardTally& board : boards) {
        if (!whole || !board.RankAndWalk(true)) {
          whole = false;
          break;
        }
        ClearTallies();
        board.CountUpTo(board.headers());
        board.Finish();
        rows.push_back(std::to_string(board.headers()) + " headers");
        AppendRows(SubjectTally, &rows);
        AppendRows(AuthorTally, &rows);
        ClearTallies();
      }
      if (!whole) rows = {"false"};
    }
    RefuseThreadsFrom(0);
    EXPECT_EQ(before, FakePlatform::liveWorkspace());
    return rows;
  };
  const std::vector<std::string> here = count(0, 0);
  // Of 3 * 4096 headers board 1 takes the 1755 of i % 7 == 3, board 2 the
  // 1117 of i % 11 == 5 but the 160 of those that are board 1's: 957.
  const auto at = [&](const std::string& row) { return std::find(here.begin(), here.end(), row) != here.end(); };
  EXPECT_TRUE(at("9576 headers") && at("1755 headers") && at("957 headers"));
  EXPECT_EQ(here, count(1, 0));
  EXPECT_EQ(here, count(2, 0));
  int failed = 0;
  for (int64_t k = 1; k < 200; k += 13) {
    SCOPED_TRACE(k);
    const std::vector<std::string> rows = count(1, k);
    const bool ranOut = rows == std::vector<std::string>{"false"};
    failed += ranOut;
    EXPECT_TRUE(ranOut || rows == here);
  }
  EXPECT_GT(failed, 0);
}

}  // namespace
