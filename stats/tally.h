// The three tally lists of a statistics run: one sorted ring per kind of
// text (subjects, authors, recipients), counting how often each distinct text
// occurs among the board's headers.
//
// Texts compare without regard to the case of A to Z and only over the
// length of the shorter text, so "Re: Hello" and "re: hello world" count as
// one. Where a text equals more than one node ("ab" equals "abc" and "abd"),
// the node nearest the cursor counts it: the node the previous insertion
// created or counted. TallySubject, TallyAuthor and TallyRecipient walk the
// ring from the cursor, one text at a time; BoardTally (stats/board_tally.h)
// comes to the same lists for a whole board at the cost of sorting its texts.
#ifndef STATS_TALLY_H_
#define STATS_TALLY_H_

#include <cstddef>
#include <cstdint>

#include "text/ascii_case.h"

// Text widths with the terminator: 72 characters for a subject, 35 for a name.
constexpr size_t kSubjectTextSize = 73;
constexpr size_t kNameTextSize = 36;

// One distinct text of a list, as a node of its ring. The text field is as
// wide as the list's texts: kSubjectTextSize in the subject list,
// kNameTextSize in the author and recipient lists.
template <size_t kTextSize>
struct BasicTallyNode {
  char text[kTextSize];  // as first seen, zero-terminated
  uint64_t count;        // texts counted on this node
  BasicTallyNode* previous;
  BasicTallyNode* next;
};

using TallyNode = BasicTallyNode<kSubjectTextSize>;
using NameTallyNode = BasicTallyNode<kNameTextSize>;

// The nodes of a list in list order, as a whole board's count leaves them:
// the ranking then takes them from here instead of walking the ring. One
// piece of workspace, given back by ClearTallies.
struct TallyOrder {
  size_t size;
  void** nodes;
  uint64_t* counts;  // the nodes' counts, in the same order
};

// A circular, doubly linked ring, rising from head under TallyCompare.
// Empty (all null) until StartTallies.
template <typename Node>
struct BasicTallyList {
  Node* head;
  Node* cursor;       // the node the most recent operation created or counted
  TallyOrder* order;  // null unless the list was counted whole
};

using TallyList = BasicTallyList<TallyNode>;
using NameTallyList = BasicTallyList<NameTallyNode>;

extern TallyList SubjectTally;
extern NameTallyList AuthorTally;
extern NameTallyList RecipientTally;

// Negative when `newText` sorts before `nodeText`, zero when they are equal,
// positive when after. A to Z compare as a to z; other bytes by their
// unsigned value; only the first min(lengths) characters are compared. The
// empty text equals only the empty text and sorts before every other text.
int TallyCompare(const char* newText, const char* nodeText);

// Makes the three lists empty. Their nodes stay allocated until the program
// ends; their orders are released.
void ClearTallies();

// Starts the three lists with the first header of the board: one node of
// count 1 each. Ends the program ("Error - Out of Memory at <13>" to "<15>",
// status 2) when no memory is left.
// REQUIRES: the lists are empty; texts within the lists' capacities.
void StartTallies(const char* subject, const char* author, const char* recipient);

// Count one more subject, author or recipient: a walk from the cursor,
// backwards while the text sorts lower, forwards while it sorts higher,
// never past head or the last node; the first node that compares equal
// counts it, else a new node goes where the walk stopped. Out of memory ends
// the program with the site's marker and status 2.
// REQUIRES: the list is started; the text within the list's capacity.
void TallySubject(const char* text);
void TallyAuthor(const char* text);
void TallyRecipient(const char* text);

// Where an insertion can run out of memory, per list.
struct InsertMarkers {
  const char* ringOfOne;
  const char* newHead;
  const char* afterMovingBack;
  const char* newLast;
};

inline constexpr InsertMarkers kSubjectMarkers = {"<01>", "<02>", "<03>", "<04>"};
inline constexpr InsertMarkers kAuthorMarkers = {"<05>", "<06>", "<07>", "<08>"};
inline constexpr InsertMarkers kRecipientMarkers = {"<09>", "<10>", "<11>", "<12>"};
inline constexpr const char* kStartMarkers[3] = {"<13>", "<14>", "<15>"};

// The walk of TallySubject on any list of `Node`s.
template <typename Node>
void WalkTally(BasicTallyList<Node>& list, const char* text, size_t textSize, const InsertMarkers& markers);

// Prints "Error - Out of Memory at <marker>" and ends the program with
// status 2. Shared by the lists and the report.
[[noreturn]] void OutOfMemoryStop(const char* marker);

// A node from the heap, with the given text (cut to `textSize` - 1
// characters), count 1 and no links; ends the program with `marker` when no
// memory is left.
// REQUIRES: textSize <= the node's text field.
template <typename Node>
Node* NewTallyNode(const char* text, size_t textSize, const char* marker);

// Links `node` into the ring right after `after`.
template <typename Node>
void LinkAfter(Node* after, Node* node) {
  node->previous = after;
  node->next = after->next;
  after->next->previous = node;
  after->next = node;
}

// A ring made of nodes appended one after another.
template <typename Node>
class RingBuilder {
 public:
  void Append(Node* node) {
    if (last_ != nullptr) {
      last_->next = node;
      node->previous = last_;
    } else {
      first_ = node;
    }
    last_ = node;
  }
  // Links the last node to the first and returns the first.
  // REQUIRES: a node was appended.
  Node* Close() {
    last_->next = first_;
    first_->previous = last_;
    return first_;
  }

 private:
  Node* first_ = nullptr;
  Node* last_ = nullptr;
};

#endif  // STATS_TALLY_H_
