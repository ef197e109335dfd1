#!/bin/bash
# Runs the spooler tests of TEST_BINARY against a private cupsd; with
# SPOOLER_JOB_HISTORY=No, the ones for a server that keeps no job history;
# with SPOOLER_AUTHENTICATED=Yes, a job's way from start to end against a
# server that asks who the user is for every job operation.
#   run_spooler_tests.sh TEST_BINARY [GTEST_ARGS...]
set -eu
. "$(dirname "$0")/spooler.sh"
test_binary=${1:?usage: $0 TEST_BINARY [GTEST_ARGS...]}
shift
spooler_start
export QUILLORY_TEST_SPOOL=$SPOOL QUILLORY_TEST_QUEUE=$QUEUE QUILLORY_TEST_SPOOLER_PID=$SPOOLER_PID
filter='*Spooler*:-*SpoolerWithoutHistory*'
if [ "${SPOOLER_JOB_HISTORY:-Yes}" = No ]; then
  export QUILLORY_TEST_NO_HISTORY=1
  filter='*SpoolerWithoutHistory*'
fi
if [ "${SPOOLER_AUTHENTICATED:-No}" = Yes ]; then
  filter='Spooler.BytesArrive*:Spooler.CancelledBySomeoneElse:Spooler.AJobHeld*:Spooler.EscWhileTheJobIsFollowed*'
fi
"$test_binary" --gtest_filter="$filter" "$@" || spooler_fail "spooler tests failed"
