#!/bin/bash
# Runs the spooler tests of TEST_BINARY against a private cupsd.
#   run_spooler_tests.sh TEST_BINARY [GTEST_ARGS...]
set -eu
. "$(dirname "$0")/spooler.sh"
test_binary=${1:?usage: $0 TEST_BINARY [GTEST_ARGS...]}
shift
spooler_start
export QUILLORY_TEST_SPOOL=$SPOOL QUILLORY_TEST_QUEUE=$QUEUE
"$test_binary" --gtest_filter='*Spooler*' "$@" || spooler_fail "spooler tests failed"
