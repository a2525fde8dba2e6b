// The program's console texts as the tests expect them, worked out by hand:
// shared by the end-to-end tests and the tests of the run on the fake
// platform.
#ifndef TESTS_CONSOLE_TEXTS_H_
#define TESTS_CONSOLE_TEXTS_H_

#include <string>

inline const std::string kBanner =
    "\n\nQuorix; Version 1.00 ; Hudson Message Base Statistics;\n"
    "By the Quorix developers; free for every sysop to use and share.\n\n";

inline const std::string kUsage =
    "Please supply all the arguments\n\a"
    "\n Usage:\n\n Quorix <board#> <outfile> [<BoardName>]\n\n"
    "   where,\n\n"
    "   <board#> is a number from 1 to 200, which is the actual Conference #\n"
    "   <outfile> is a File Name with optional Path where you want the results\n"
    "   [<BoardName>] is an OPTIONAL entry of the Conference Name\n";

#endif  // TESTS_CONSOLE_TEXTS_H_
