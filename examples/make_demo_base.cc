// Writes the demo message base: four boards of a small town BBS, a few
// hundred messages with reply chains, names typed in different cases, some
// code page 437 letters and messages to All.
//
//   make_demo_base <directory>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "msgbase/base_builder.h"

namespace {

// A small fixed generator, so the base comes out the same on every system.
uint32_t state = 20261222;
uint32_t Next(uint32_t limit) {
  state = state * 1103515245u + 12345u;
  return (state >> 16) % limit;
}

const char* const kPeople[] = {
    "Ann Carter",  "ann carter",     "ANN CARTER",  "Bob Miller",  "Jürgen Weiß", "Chloé Martin",
    "Dave Wilson", "Sysop",          "SYSOP",       "Eve Adams",   "Frank Ortiz", "Grace Lee",
    "Hiro Tanaka", "Ingrid Nyström", "Jack O'Neil", "Karl Brandt",
};

struct Topic {
  int board;
  const char* subject;
};

const Topic kTopics[] = {
    {1, "Welcome to the board"},     {1, "New file areas online"}, {1, "Board rules"},
    {1, "Downtime this weekend"},    {2, "Turbo Pascal 7 vs C"},   {2, "Need help with interrupts"},
    {2, "Best text editor?"},        {2, "Assembler tricks"},      {2, "Modem init strings"},
    {3, "FS: 14.4 modem"},           {3, "WTB: VGA card"},         {3, "Trading floppy disks"},
    {5, "Hello everybody"},          {5, "Weather in the valley"}, {5, "Café meetup on Friday"},
    {5, "Favourite BBS door games"}, {5, "Recipes: Käsespätzle"},  {5, "Music of the 80s"},
    {5, "Lost cat near the market"}, {5, "Happy new year!"},       {5, "Book club: next title"},
};

// Code page 437 for the few letters outside ASCII that the texts use.
std::string ToCodePage437(const std::string& utf8) {
  struct Letter {
    const char* utf8;
    char cp437;
  };
  const Letter letters[] = {{"ü", '\x81'}, {"é", '\x82'}, {"ä", '\x84'}, {"ß", '\xE1'}, {"ö", '\x94'}};
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    bool mapped = false;
    for (const Letter& letter : letters) {
      std::string key = letter.utf8;
      if (utf8.compare(i, key.size(), key) == 0) {
        out += letter.cp437;
        i += key.size();
        mapped = true;
        break;
      }
    }
    if (!mapped) out += utf8[i++];
  }
  return out;
}

std::string Body(const std::string& subject, const std::string& from) {
  return "Hi,\r\rthis is about " + subject + ".\rSee you online!\r\r-- " + from + "\r";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_base <directory>\n");
    return 2;
  }
  std::vector<MessageDraft> messages;
  const size_t people = sizeof kPeople / sizeof kPeople[0];
  const size_t topics = sizeof kTopics / sizeof kTopics[0];
  for (int i = 0; i < 320; ++i) {
    const Topic& topic = kTopics[Next(static_cast<uint32_t>(topics))];
    MessageDraft message;
    message.board = topic.board;
    message.fromName = ToCodePage437(kPeople[Next(static_cast<uint32_t>(people))]);
    bool toAll = Next(3) == 0;
    message.toName = toAll ? (Next(2) ? "All" : "ALL") : ToCodePage437(kPeople[Next(static_cast<uint32_t>(people))]);
    uint32_t depth = Next(4);  // a reply chain: "Re: ", typed as the reader wrote it
    std::string subject = ToCodePage437(topic.subject);
    if (depth == 1) subject = "Re: " + subject;
    if (depth == 2) subject = "RE: " + subject;
    if (depth == 3) subject = "Re: " + subject + " (long thread, continued)";
    message.subject = subject;
    message.body = Body(message.subject, message.fromName);
    message.attribute = Next(40) == 0 ? 0x01 : 0x00;  // now and then a deleted message
    char date[9];
    std::snprintf(date, sizeof date, "%02u-%02u-94", 1 + Next(12), 1 + Next(28));
    message.date = date;
    char time[6];
    std::snprintf(time, sizeof time, "%02u:%02u", Next(24), Next(60));
    message.time = time;
    messages.push_back(message);
  }
  if (!WriteBase(argv[1], BuildBase(messages))) {
    std::fprintf(stderr, "make_demo_base: cannot write the base into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
