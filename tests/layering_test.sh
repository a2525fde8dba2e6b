#!/usr/bin/env bash
# Dependencies between the folders run one way:
#   platform < text < msgbase, stats < run      platform < console < video
# and msgbase and stats may use text and platform. Nothing includes run/ but
# run/ itself; nothing includes tests/ but the tests.
#
#   layering_test.sh <source root> [<links file>]
#
# Checks the `#include "..."` lines of every source of the library folders
# that is not a test (*_test.cc), and with a links file (written by
# tests/CMakeLists.txt, one line "<folder> <target> <linked folder>
# <linked target>" for each link of a folder's target that is not a test
# program) the CMake links too. Prints each offending line and ends with
# status 1 if there is one. A quoted include is looked up beside the file
# first, then from the source root, as the compiler does. The test programs
# and the folders above the libraries (bench/, fuzz/, examples/, tests/)
# may use any folder and are not checked.
set -uo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: layering_test.sh <source root> [<links file>]" >&2
  exit 2
fi
root=$(cd "$1" && pwd) || exit 2
links=${2:-}

# The folders each library folder may use besides itself.
declare -A allowed=(
  [platform]=""
  [text]="platform"
  [msgbase]="text platform"
  [stats]="text platform"
  [run]="stats msgbase text platform"
  [console]="platform"
  [video]="console text platform"
)
folders=(platform text msgbase stats console video run)

may_use() {  # may_use <folder> <used folder>
  [ "$1" = "$2" ] && return 0
  local f
  for f in ${allowed[$1]}; do [ "$f" = "$2" ] && return 0; done
  return 1
}

failures=0
report() {
  echo "$1"
  failures=$((failures + 1))
}

# The folder of the project that a quoted include of `file` names, or
# nothing for a header from outside the project.
included_folder() {  # included_folder <file relative to root> <include>
  local beside path
  beside=$(realpath -m --relative-to="$root" "$root/$(dirname "$1")/$2")
  if [ -e "$root/$beside" ]; then
    path=$beside
  else
    path=$(realpath -m --relative-to="$root" "$root/$2")
  fi
  case $path in ../* | /*) return ;; esac
  local folder=${path%%/*}
  [ "$folder" = "$path" ] && return  # a file at the root, or outside
  [ -d "$root/$folder" ] || [ -n "${allowed[$folder]+set}" ] && echo "$folder"
}

check_file() {  # check_file <folder> <file relative to root>
  local folder=$1 file=$2 number line include used
  while IFS=: read -r number line; do
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      include=${BASH_REMATCH[1]}
      used=$(included_folder "$file" "$include")
      if [ -n "$used" ] && ! may_use "$folder" "$used"; then
        report "$file:$number: $line: $folder/ may not include $used/ (it may use: ${allowed[$folder]:-no other folder})"
      fi
    elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(gtest|gmock)/ ]]; then
      report "$file:$number: $line: test support among the sources of $folder/ (it belongs in tests/)"
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$root/$file")
}

for folder in "${folders[@]}"; do
  [ -d "$root/$folder" ] || continue
  while IFS= read -r file; do
    check_file "$folder" "${file#"$root"/}"
  done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cc' -o -name '*.h.in' \) ! -name '*_test.cc' | sort)
done

if [ -n "$links" ]; then
  while read -r folder target used linked; do
    [ -n "${allowed[$folder]+set}" ] || continue
    if ! may_use "$folder" "$used"; then
      report "$folder/CMakeLists.txt: $target links $linked: $folder/ may not use $used/ (it may use: ${allowed[$folder]:-no other folder})"
    fi
  done < "$links"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures dependencies against the order of the folders"
  exit 1
fi
echo "Every include${links:+ and link} of ${folders[*]/%//} points down"
