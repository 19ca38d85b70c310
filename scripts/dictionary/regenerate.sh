#!/bin/sh
# Regenerates app/quorvel.dic, the dictionary that ships with the program:
#
#     scripts/dictionary/regenerate.sh [build folder]      (or: cmake --build build --target dictionary)
#
# 1. builds the dictionary test (tests/app) and runs it in English: it opens the main window,
#    every registered window and report window and the shell's dialogs, and collects every
#    interface text they show;
# 2. builds app/quorvel.dic from the translation batches (scripts/dictionary/batch-*.tsv) and
#    those texts (scripts/dictionary/build.py).
#
# A text no batch translates yet goes into the dictionary with its English in all three columns
# and is listed in /tmp/dictionary-todo.txt (and by the test, which fails on it): translate it in
# a batch (a new batch-NN-*.tsv, or the batch it belongs with) and run this again until the
# list is empty and tst_app passes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac

# (The build's own "dictionary" target has built the test already.)
[ -n "${QUORVEL_TEST_BUILT:-}" ] || cmake --build "$build" --target tst_app
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The test fails while texts are missing; what it collected is written all the same.
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} QUORVEL_DICTIONARY_OUT="$work/collected.dic" \
  "$build/tests/app/tst_app" coverage >"$work/test.log" 2>&1 || true
if [ ! -s "$work/collected.dic" ]; then
  cat "$work/test.log" >&2
  echo "regenerate: the dictionary test collected nothing (see its output above)" >&2
  exit 1
fi
python3 "$here/build.py" --collected "$work/collected.dic" --todo /tmp/dictionary-todo.txt
