#!/usr/bin/env bash
# The layering check on small trees: each case writes one file (and maybe a
# links file) into a tree of empty headers and says whether the check must
# pass, and what its output must hold when it fails.
#   layering_cases_test.sh <path of layering_test.sh>
set -uo pipefail
check=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quorix-layering.XXXXXX")
trap 'rm -rf "$work"' EXIT

failed=0
# run_case <name> <file> <contents> <links or -> <expected: pass, or a text the failure prints>
run_case() {
  local name=$1 file=$2 contents=$3 links=$4 expected=$5 root=$work/tree output status
  rm -rf "$root"
  mkdir -p "$root"/{platform,text,msgbase,stats,console,video,run,tests,bench}
  touch "$root"/platform/platform.h "$root"/text/text_helpers.h "$root"/msgbase/records.h \
        "$root"/stats/tally.h "$root"/console/delay.h "$root"/video/boxes.h "$root"/run/options.h \
        "$root"/tests/helper.h
  mkdir -p "$(dirname "$root/$file")"
  printf '%s\n' "$contents" > "$root/$file"
  if [ "$links" = - ]; then
    output=$(bash "$check" "$root" 2>&1)
  else
    printf '%s\n' "$links" > "$work/links.txt"
    output=$(bash "$check" "$root" "$work/links.txt" 2>&1)
  fi
  status=$?
  if [ "$expected" = pass ]; then
    [ $status -eq 0 ] && return
    echo "FAILED $name: the check refused a dependency that points down:"
  else
    [ $status -eq 1 ] && [[ $output == *"$expected"* ]] && return
    echo "FAILED $name: status $status, wanted 1 and the text: $expected"
  fi
  echo "$output" | sed 's/^/    /'
  failed=1
}

run_case "down from the root" msgbase/a.cc '#include "text/text_helpers.h"' - pass
run_case "down by a relative path" msgbase/a.h '#include "../platform/platform.h"' - pass
run_case "beside the file" msgbase/a.h '#include "records.h"' - pass
run_case "the screen on the console" video/a.cc '#include "console/delay.h"' - pass
run_case "run on the statistics" run/a.cc '#include "stats/tally.h"' - pass
run_case "a system header in quotes" text/a.cc '#include "zlib.h"' - pass
run_case "a test on the test helpers" msgbase/a_test.cc $'#include <gtest/gtest.h>\n#include "tests/helper.h"' - pass
run_case "a commented include" msgbase/a.cc '// #include "stats/tally.h"' - pass
run_case "bench above everything" bench/a.cc '#include "run/options.h"' - pass

run_case "records on the statistics" msgbase/a.cc $'#include "text/text_helpers.h"\n  #  include "stats/tally.h"' - \
  'msgbase/a.cc:2:   #  include "stats/tally.h": msgbase/ may not include stats/'
run_case "up by a relative path" console/a.h '#include "../video/boxes.h"' - \
  'console/a.h:1: #include "../video/boxes.h": console/ may not include video/'
run_case "sideways" stats/a.h '#include "msgbase/records.h"' - 'stats/ may not include msgbase/'
run_case "up to run" text/a.cc '#include "run/options.h"' - 'text/ may not include run/'
run_case "a header not yet written" platform/a.cc '#include "text/new.h"' - 'platform/ may not include text/'
run_case "a helper from tests" video/a.h '#include "tests/helper.h"' - 'video/ may not include tests/'
run_case "test support among the sources" msgbase/a_util.h '#include <gtest/gtest.h>' - \
  'msgbase/a_util.h:1: #include <gtest/gtest.h>: test support among the sources of msgbase/'

run_case "links that point down" msgbase/a.cc '' $'msgbase msgbase text text\nvideo screen console console' pass
run_case "records linking the statistics" msgbase/a.cc '' 'msgbase msgbase stats stats' \
  'msgbase/CMakeLists.txt: msgbase links stats: msgbase/ may not use stats/'

exit $failed
