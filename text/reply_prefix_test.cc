/*
 * Runs a table of subjects through StripReplyPrefixes, each in its own writable copy because the
 * stripping is done in place, and compares the text left up to the terminator.
 */
#include "text/reply_prefix.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StripReplyPrefixes, RemovesEveryLeadingPrefixAndNothingElse) {
  struct Case {
    const char* subject;
    const char* stripped;
  };
  // Near misses stay whole: "Re^: x" has no number and "Re[2: x" has no closing bracket.
  const Case cases[] = {
      {"Re: Hello", "Hello"},
      {"Re:Re: x", "x"},
      {"RE: re:  Re: x", "x"},
      {"Re^12: x", "x"},
      {"Re[2]: Hi", "Hi"},
      {"RE:", ""},
      {" Re: x", "x"},
      {"Really", "Really"},
      {"Re x", "Re x"},
      {"Re^: x", "Re^: x"},
      {"Re[2: x", "Re[2: x"},
      {"Hello", "Hello"},
      {"Re: Re", "Re"},
      {"Re: Re: Really", "Really"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    std::string text = c.subject;
    StripReplyPrefixes(text.data());
    EXPECT_STREQ(c.stripped, text.c_str());
  }
}

}  // namespace
