#!/bin/sh
# Checks a manual page: mandoc -Tlint -Wwarning, then groff's warnings (the
# formatter that man(1) and lintian use). Any warning fails. Exits 77, which
# CTest counts as skipped, when neither tool is installed.
page=$1
checked=
if command -v mandoc >/dev/null 2>&1; then
  mandoc -Tlint -Wwarning "$page" || { echo "mandoc -Tlint -Wwarning: the page has warnings or errors"; exit 1; }
  checked=mandoc
fi
if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -ww -z -man "$page" 2>&1) || { printf '%s\n' "$warnings"; exit 1; }
  if [ -n "$warnings" ]; then
    printf '%s\n' "$warnings"
    echo "groff -ww: the page has warnings"
    exit 1
  fi
  checked="${checked:+$checked and }groff"
fi
if [ -z "$checked" ]; then
  echo "SKIPPED: neither mandoc nor groff is installed (apt-get install mandoc)"
  exit 77
fi
echo "checked with $checked: no warnings"
