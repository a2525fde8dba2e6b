#include "stats/board_tally.h"

#include <cstddef>
#include <cstring>

namespace {

// A header's field of `fieldSize` bytes at `to` from a C string: the length
// byte, then the text, cut to the field's capacity.
uint8_t* FieldOf(const char* text, size_t fieldSize, uint8_t* to) {
  const size_t length = strnlen(text, fieldSize - 1);
  to[0] = static_cast<uint8_t>(length);
  std::memcpy(to + 1, text, length);
  return to;
}

}  // namespace

BoardTally::BoardTally()
    : subjects_(&SubjectTally, kSubjectTextSize, kSubjectMarkers, kStartMarkers[0]),
      authors_(&AuthorTally, kNameTextSize, kAuthorMarkers, kStartMarkers[1]),
      recipients_(&RecipientTally, kNameTextSize, kRecipientMarkers, kStartMarkers[2]) {}

void BoardTally::Expect(size_t headers) {
  EachList([headers](auto& list) {
    list.texts.Expect(headers);
    return true;
  });
  parallelIntake_ = headers >= kParallelFrom && taken_ == 0 && !small_;
}

void BoardTally::KeepSmall() {
  if (taken_ != 0) return;
  small_ = true;
  parallelIntake_ = false;
  chunkHeaders_ = kSmallChunkHeaders;
  EachList([](auto& list) {
    list.texts.StartSmall();
    return true;
  });
}

BoardTally::~BoardTally() {
  Close();
  riderWorkers_.Stop();
  chunks_.Release();
  riderIds_.Release();
  riderRecords_.Release();
  if (idsRider_ != nullptr) {
    ByteArena authors, recipients;
    authors_.texts.HandOverRecords(&authors);
    recipients_.texts.HandOverRecords(&recipients);
    idsRider_->KeepRecords(&authors, &recipients);
  }
}

void BoardTally::Carry(TallyRider* rider) {
  if (taken_ != 0 || small_) return;
  rider_ = rider;
  riderTakesIds_ = false;
  for (int lane = 0; lane < rider->Lanes(); ++lane) riderTakesIds_ = riderTakesIds_ || rider->TakesIds(lane);
  idsRider_ = riderTakesIds_ ? rider : nullptr;
}

bool BoardTally::TakeChunks() {
  const size_t headers = (parallelIntake_ ? kChunks : 1) * chunkHeaders_;
  if (!chunks_.Resize(headers)) return false;
  if (riderTakesIds_ && (!riderIds_.Resize(2 * headers) || !riderRecords_.Resize(2 * headers))) {
    chunks_.Release();
    riderIds_.Release();
    return false;
  }
  return true;
}

void BoardTally::CopyIds(int list, size_t chunk, size_t n, size_t firstNew) {
  const TextTable& texts = list == 1 ? authors_.texts : recipients_.texts;
  const size_t at = IdsAt(list, chunk);
  std::memcpy(riderIds_.data() + at, texts.ids().data() + texts.ids().size() - n, n * sizeof(uint32_t));
  // A chunk's texts are at most its headers: so are the new ones.
  std::memcpy(riderRecords_.data() + at, texts.records() + firstNew, (texts.distinct() - firstNew) * sizeof(void*));
  riderFirstNew_[at / chunkHeaders_] = firstNew;
}

void BoardTally::IdsTaken(int list, size_t chunk) {
  {
    std::lock_guard<std::mutex> lock(idsMutex_);
    idsTaken_[list - 1] = chunk + 1;
  }
  idsReady_.notify_all();
}

void BoardTally::WaitForIds(size_t chunk) {
  std::unique_lock<std::mutex> lock(idsMutex_);
  idsReady_.wait(lock, [&] { return idsTaken_[0] > chunk && idsTaken_[1] > chunk; });  // REQUIRES: idsMutex_ held
}

bool BoardTally::Add(const char* subject, const char* author, const char* recipient, const uint8_t* riderBytes) {
  uint8_t fields[3][kSubjectTextSize] = {};  // a rider reads the names' fields whole
  return AddFields(FieldOf(subject, kSubjectTextSize, fields[0]), FieldOf(author, kNameTextSize, fields[1]),
                   FieldOf(recipient, kNameTextSize, fields[2]), riderBytes);
}

bool BoardTally::AddFields(const uint8_t* subject, const uint8_t* author, const uint8_t* recipient,
                           const uint8_t* riderBytes) {
  if (chunks_.size() == 0 && !TakeChunks()) return false;
  HeaderFields& to = Chunk(handedOff_)[filled_];
  std::memcpy(to.subject, subject, sizeof to.subject);
  std::memcpy(to.author, author, sizeof to.author);
  std::memcpy(to.recipient, recipient, sizeof to.recipient);
  if (rider_ != nullptr) std::memcpy(to.riderBytes, riderBytes, sizeof to.riderBytes);
  ++taken_;
  return ++filled_ < chunkHeaders_ || HandOff();
}

bool BoardTally::Take(int list, const HeaderFields* headers, size_t n, size_t stride) {
  const uint8_t* first = reinterpret_cast<const uint8_t*>(headers);
  switch (list) {
    case 0: return subjects_.texts.TakeFields(first + offsetof(HeaderFields, subject), stride, n);
    case 1: return authors_.texts.TakeFields(first + offsetof(HeaderFields, author), stride, n);
    default: return recipients_.texts.TakeFields(first + offsetof(HeaderFields, recipient), stride, n);
  }
}

bool BoardTally::HandOff() {
  if (filled_ == 0) return !failed_;
  // The workers start with the first whole chunk: a base of many headers
  // may hold few of this board's.
  if (parallelIntake_ && filled_ == chunkHeaders_) {
    workers_.Start();
    if (rider_ != nullptr) riderWorkers_.Start(rider_->Lanes());
  }
  const size_t chunk = handedOff_++;
  const size_t n = filled_;
  // Handed off before the jobs run: a rider's error on this thread leaves
  // nothing to hand off again.
  filled_ = 0;
  const bool ids = riderTakesIds_;
  for (int list = 0; list < 3; ++list) {
    // After a failure the chunks are still handed off, with nothing done.
    workers_.HandOff(list, [this, list, chunk, n, ids] {
      const bool copies = ids && list != 0;
      const size_t firstNew = !copies ? 0 : list == 1 ? authors_.texts.distinct() : recipients_.texts.distinct();
      if (!failed_ && !Take(list, Chunk(chunk), n)) failed_ = true;
      if (!copies) return;
      // A failure is told before the chunk is: the rider then finds it.
      if (!failed_) CopyIds(list, chunk, n, firstNew);
      IdsTaken(list, chunk);
    });
  }
  for (int lane = 0; rider_ != nullptr && lane < rider_->Lanes(); ++lane) {
    const bool onWorker = riderWorkers_.running(lane);
    TallyRider* rider = rider_;
    riderWorkers_.HandOff(lane, [this, rider, lane, chunk, n, onWorker] {
      TakenIds authorIds, recipientIds;
      if (rider->TakesIds(lane)) {
        WaitForIds(chunk);
        if (!failed_) {
          authorIds = IdsOf(1, chunk);
          recipientIds = IdsOf(2, chunk);
        }
      }
      rider->Ride({reinterpret_cast<const uint8_t*>(Chunk(chunk)), n, sizeof(HeaderFields),
                   offsetof(HeaderFields, author), offsetof(HeaderFields, recipient),
                   offsetof(HeaderFields, riderBytes), onWorker, authorIds, recipientIds},
                  lane);
    });
  }
  // The next chunk to fill is free once every list has taken what it held.
  workers_.WaitForBacklog(kChunks - 1);
  riderWorkers_.WaitForBacklog(kChunks - 1);
  return !failed_;
}

bool BoardTally::Close() {
  const bool handedOff = HandOff();
  workers_.WaitForAll();
  parallelIntake_ = false;
  if (!riderWorkers_.running(0)) {  // else when the rider is done
    chunks_.Release();
    riderIds_.Release();
    riderRecords_.Release();
  }
  return handedOff && !failed_;
}

bool BoardTally::Rank() {
  if (!Close()) return false;
  if (rider_ != nullptr) {
    TallyRider* rider = rider_;
    rider_ = nullptr;
    const bool onWorker = riderWorkers_.running(0);
    riderWorkers_.HandOff(0, [rider, onWorker] { rider->AfterTheLast(onWorker); });
  }
  size_t distinct = 0;
  const bool ready = EachList([&](auto& list) {
    list.texts.ReleaseIndex();  // every text has its id
    distinct += list.texts.distinct();
    return list.ranks.TakeMemory(list.texts.distinct());
  });
  if (!ready) return false;
  EachListInParallel(distinct >= kParallelFrom, [](auto& list) {
    list.ranks.Sort(list.texts.records());
    list.texts.RenumberIds(list.ranks.rankOf());
  });
  return EachList([this](auto& list) {
    list.ranks.DropSortMemory();
    list.texts.ReleaseRecords();  // the texts are found by rank from now on
    return list.walk.TakeMemory(&list.ranks) && list.sites.Resize(headers());
  });
}

bool BoardTally::RankAndWalk(bool alone) {
  alone_ = alone;
  const bool ranked = Rank();
  if (ranked) WalkUpTo(headers());
  alone_ = false;
  return ranked;
}

void BoardTally::WalkUpTo(size_t end) {
  if (end <= walked_) return;
  const size_t from = walked_, n = end - walked_;
  EachListInParallel(n >= kParallelFrom, [from, n](auto& list) {
    list.walk.Walk(list.texts.ids().data() + from, n, list.sites.data() + from);
  });
  walked_ = end;
}

void BoardTally::MakeNodesUpTo(size_t end) {
  const uint32_t* ranks[3] = {subjects_.texts.ids().data(), authors_.texts.ids().data(),
                              recipients_.texts.ids().data()};
  const uint8_t* sites[3] = {subjects_.sites.data(), authors_.sites.data(), recipients_.sites.data()};
  for (; counted_ < end; ++counted_) {
    const size_t h = counted_;
    if (sites[0][h]) subjects_.walk.MakeNode(ranks[0][h], sites[0][h]);
    if (sites[1][h]) authors_.walk.MakeNode(ranks[1][h], sites[1][h]);
    if (sites[2][h]) recipients_.walk.MakeNode(ranks[2][h], sites[2][h]);
  }
}

void BoardTally::CountUpTo(size_t end) {
  const size_t from = counted_;
  WalkUpTo(end);
  MakeNodesUpTo(end);
  if (walked_ != end) return;
  // The lists as the walk leaves them, with the new nodes' texts.
  EachList([from, end](auto& list) {
    const uint32_t* ranks = list.texts.ids().data();
    for (size_t h = from; h < end; ++h)
      if (list.sites[h]) list.walk.FillNode(ranks[h]);
    list.walk.PointAtWalk();
    return true;
  });
}

void BoardTally::Finish() {
  size_t nodes = 0;
  EachList([&nodes](auto& list) {
    list.walk.TakeOrder();
    nodes += list.walk.nodes();
    return true;
  });
  EachListInParallel(nodes >= kParallelFrom, [](auto& list) { list.walk.LinkRing(); });
}

BoardsIntake::BoardsIntake(Workers* workers) : workers_(workers) {
  if (workers_ != nullptr) workers_->Start();
}

bool BoardsIntake::Add(BoardTally* tally, const char* subject, const char* author, const char* recipient) {
  if (workers_ == nullptr) return tally->Add(subject, author, recipient);
  uint8_t fields[3][kSubjectTextSize];
  return AddFields(tally, FieldOf(subject, kSubjectTextSize, fields[0]), FieldOf(author, kNameTextSize, fields[1]),
                   FieldOf(recipient, kNameTextSize, fields[2]));
}

bool BoardsIntake::AddFields(BoardTally* tally, const uint8_t* subject, const uint8_t* author,
                             const uint8_t* recipient) {
  if (workers_ == nullptr) return tally->AddFields(subject, author, recipient);
  if (!ready_) {
    // A chunk's boards are at most its headers: they are then pushed with
    // no memory to take.
    ready_ = chunks_.Resize((kChunks + 1) * kChunkHeaders) && runs_.Resize(kChunks * kChunkHeaders) &&
             boards_.Reserve(kChunkHeaders);
    if (!ready_) return false;
  }
  Header& to = Filling()[filled_];
  to.tally = tally;
  if (tally->intakeHeaders_++ == 0) boards_.Push(tally);
  std::memcpy(to.fields.subject, subject, sizeof to.fields.subject);
  std::memcpy(to.fields.author, author, sizeof to.fields.author);
  std::memcpy(to.fields.recipient, recipient, sizeof to.fields.recipient);
  ++tally->taken_;  // read on this thread only
  return ++filled_ < kChunkHeaders || HandOff();
}

bool BoardsIntake::HandOff() {
  if (filled_ == 0) return !failed_;
  // The chunk that was handed off kChunks ago is done with: lay the
  // headers out in it board by board, each board's in their order.
  Header* chunk = Chunk(handedOff_);
  Run* runs = Runs(handedOff_);
  ++handedOff_;
  const size_t boards = boards_.size();
  uint32_t at = 0;
  for (size_t i = 0; i < boards; ++i) {
    BoardTally* tally = boards_[i];
    runs[i] = {tally, at, tally->intakeHeaders_};
    tally->intakeAt_ = at;
    at += tally->intakeHeaders_;
    tally->intakeHeaders_ = 0;
  }
  const Header* filled = Filling();
  for (size_t i = 0; i < filled_; ++i) chunk[filled[i].tally->intakeAt_++] = filled[i];
  boards_.Resize(0);
  for (int list = 0; list < 3; ++list) {
    // Each list of every board on its worker, a board's run at a time.
    workers_->HandOff(list, [this, list, chunk, runs, boards] {
      for (size_t i = 0; i < boards && !failed_; ++i)
        if (!runs[i].tally->Take(list, &chunk[runs[i].first].fields, runs[i].headers, sizeof(Header))) failed_ = true;
    });
  }
  // The next chunk to fill is free once every list has taken what it held.
  workers_->WaitForBacklog(kChunks - 1);
  filled_ = 0;
  return !failed_;
}

bool BoardsIntake::Close() {
  if (workers_ == nullptr) return !failed_;
  if (!HandOff()) failed_ = true;
  workers_->WaitForAll();
  workers_ = nullptr;  // free for other jobs
  chunks_.Release();
  runs_.Release();
  boards_.Release();
  ready_ = false;
  return !failed_;
}
