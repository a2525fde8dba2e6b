// The three tally lists of a statistics run: one sorted ring per kind of
// text (subjects, authors, recipients), counting how often each distinct text
// occurs among the board's headers.
//
// Texts compare without regard to the case of A to Z and only over the
// length of the shorter text, so "Re: Hello" and "re: hello world" count as
// one. Where a text equals more than one node ("ab" equals "abc" and "abd"),
// the node nearest the cursor counts it: the node the previous insertion
// created or counted. A text equal to the cursor's costs one comparison; any
// other text is placed through an ordered index in O(log n) comparisons.
#ifndef STATS_TALLY_H_
#define STATS_TALLY_H_

#include <cstddef>
#include <cstdint>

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

struct TallyIndex;

// A circular, doubly linked ring, rising from head under TallyCompare.
// Empty (all null) until StartTallies.
template <typename Node>
struct BasicTallyList {
  Node* head;
  Node* cursor;       // the node the most recent operation created or counted
  TallyIndex* index;  // the same nodes in search order, for the lists of a run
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
// ends; their indexes are released.
void ClearTallies();

// Starts the three lists with the first header of the board: one node of
// count 1 each. Ends the program ("Error - Out of Memory at <13>" to "<15>",
// status 2) when no memory is left.
// REQUIRES: the lists are empty; texts within the lists' capacities.
void StartTallies(const char* subject, const char* author, const char* recipient);

// Count one more subject, author or recipient. Out of memory ends the program
// with the site's marker and status 2.
// REQUIRES: the list is started; the text within the list's capacity.
void TallySubject(const char* text);
void TallyAuthor(const char* text);
void TallyRecipient(const char* text);

// TallySubject, TallyAuthor and TallyRecipient of one header, in that order,
// with the three lists' searches run side by side.
void TallyHeader(const char* subject, const char* author, const char* recipient);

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

#endif  // STATS_TALLY_H_
