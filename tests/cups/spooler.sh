# shellcheck shell=bash
# A private print spooler for the tests, sourced by a test script: a cupsd
# of its own in a temporary folder, listening on a Unix socket that
# CUPS_SERVER names, with one raw queue on the test printer (test_backend).
# The spooler and the folder go away however the script ends.
#
#   spooler_start          starts it: queue $QUEUE (also the default
#                          destination) and ${QUEUE}_DENIED that takes no
#                          one's jobs; the test printer's control file is
#                          $SPOOL/control/mode, what it printed $SPOOL/out/job-ID
#   spooler_mode WORD      what the test printer does next (see test_backend)
#   spooler_jobs           the queue's jobs not yet done, one line each
#   spooler_slow_link RATE a slow link to the spooler (slow_link.py) on the
#                          socket $SLOW_SERVER: what a client sends goes at
#                          most RATE bytes a second
#   spooler_stop           ends cupsd and the slow link (also on exit)

export PATH="$PATH:/usr/sbin:/sbin"
HERE=$(cd "$(dirname "${BASH_SOURCE:-$0}")" && pwd)
QUEUE=QTEST
SPOOL=$(mktemp -d "${TMPDIR:-/tmp}/quillory-cups.XXXXXX")
# A Unix socket's path holds at most 107 bytes.
if [ ${#SPOOL} -gt 90 ]; then
  rmdir "$SPOOL"
  SPOOL=$(mktemp -d /tmp/quillory-cups.XXXXXX)
fi
SPOOLER_PID=
SLOW_LINK_PID=
SLOW_SERVER=$SPOOL/slow.sock
SPOOLER_WAIT_SECONDS=${SPOOLER_WAIT_SECONDS:-20}

spooler_stop() {
  if [ -n "$SLOW_LINK_PID" ]; then
    kill "$SLOW_LINK_PID" 2>/dev/null || true
    wait "$SLOW_LINK_PID" 2>/dev/null || true
    SLOW_LINK_PID=
  fi
  if [ -n "$SPOOLER_PID" ]; then
    kill "$SPOOLER_PID" 2>/dev/null || true
    local i=0
    while kill -0 "$SPOOLER_PID" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    kill -9 "$SPOOLER_PID" 2>/dev/null || true
    wait "$SPOOLER_PID" 2>/dev/null || true
    SPOOLER_PID=
  fi
}

spooler_cleanup() {
  spooler_stop
  rm -rf "$SPOOL"
}
trap spooler_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

spooler_fail() {
  echo "FAIL: $*" >&2
  echo "--- cupsd's error log:" >&2
  tail -n 40 "$SPOOL/log/error_log" >&2 2>/dev/null || true
  exit 1
}

# With SPOOLER_AUTHENTICATED=Yes every job operation asks who the user is
# (on the local socket, its credentials), as the stock "authenticated"
# policy does.
spooler_job_limits() {
  [ "${SPOOLER_AUTHENTICATED:-No}" = Yes ] || return 0
  cat <<LIMITS
  <Limit Create-Job Print-Job Send-Document Cancel-Job Get-Job-Attributes Get-Notifications Create-Printer-Subscriptions Renew-Subscription Cancel-Subscription>
    AuthType Default
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
LIMITS
}

spooler_start() {
  command -v cupsd >/dev/null || spooler_fail "cupsd is not installed (cups-daemon)"
  local system_bin=/usr/lib/cups
  mkdir -p "$SPOOL/etc/ppd" "$SPOOL/etc/ssl" "$SPOOL/bin/backend" "$SPOOL/bin/filter" \
    "$SPOOL/spool/tmp" "$SPOOL/cache" "$SPOOL/state/certs" "$SPOOL/log" "$SPOOL/control" "$SPOOL/out"
  # The system's helpers (filters, daemon, notifiers...) and the test printer.
  local d
  for d in "$system_bin"/*; do
    [ -e "$d" ] || continue
    case ${d##*/} in
      backend) ;;
      filter) for f in "$d"/*; do [ -e "$f" ] && ln -s "$f" "$SPOOL/bin/filter/"; done ;;
      *) ln -s "$d" "$SPOOL/bin/" ;;
    esac
  done
  install -m 755 "$HERE/test_backend" "$SPOOL/bin/backend/testbackend"
  echo print >"$SPOOL/control/mode"
  # cupsd runs its jobs as lp when it runs as root: the test printer must
  # reach its folders.
  chmod 755 "$SPOOL" "$SPOOL/control"
  chmod 644 "$SPOOL/control/mode"
  chmod 1777 "$SPOOL/out"
  local user=''
  if [ "$(id -u)" = 0 ]; then user='User lp
Group lp'; fi
  cat >"$SPOOL/etc/cups-files.conf" <<CONF
$user
SystemGroup root $(id -gn)
ServerRoot $SPOOL/etc
ServerBin $SPOOL/bin
RequestRoot $SPOOL/spool
TempDir $SPOOL/spool/tmp
CacheDir $SPOOL/cache
StateDir $SPOOL/state
AccessLog $SPOOL/log/access_log
ErrorLog $SPOOL/log/error_log
PageLog $SPOOL/log/page_log
Printcap $SPOOL/etc/printcap
FileDevice No
CONF
  cat >"$SPOOL/etc/cupsd.conf" <<CONF
LogLevel debug
Listen $SPOOL/cups.sock
Browsing Off
WebInterface No
DefaultAuthType $([ "${SPOOLER_AUTHENTICATED:-No}" = Yes ] && echo Basic || echo None)
JobRetryInterval 1
PreserveJobHistory ${SPOOLER_JOB_HISTORY:-Yes}
MaxJobs 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
$(spooler_job_limits)
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
  export CUPS_SERVER="$SPOOL/cups.sock"
  # No client.conf or lpoptions of the user gets in the way.
  export CUPS_USER=${CUPS_USER:-$(id -un)}
  export HOME="$SPOOL"
  unset LPDEST PRINTER
  cupsd -f -c "$SPOOL/etc/cupsd.conf" -s "$SPOOL/etc/cups-files.conf" \
    >"$SPOOL/log/cupsd.out" 2>&1 &
  SPOOLER_PID=$!
  # cupsd never outlives this script, however it ends.
  (
    trap '' INT TERM
    while kill -0 $$ 2>/dev/null; do sleep 1; done
    kill -9 "$SPOOLER_PID" 2>/dev/null
  ) </dev/null >/dev/null 2>&1 &
  local i=0
  until lpstat -r 2>/dev/null | grep -q 'is running'; do
    kill -0 "$SPOOLER_PID" 2>/dev/null || { cat "$SPOOL/log/cupsd.out" >&2; spooler_fail "cupsd did not start"; }
    [ $i -lt $((SPOOLER_WAIT_SECONDS * 10)) ] || spooler_fail "cupsd does not answer"
    sleep 0.1
    i=$((i + 1))
  done
  # A raw queue that gives up a job its printer fails on, so the next job
  # prints without anyone restarting the queue.
  lpadmin -p "$QUEUE" -E -v testbackend:/ -o printer-error-policy=abort-job \
    >"$SPOOL/log/lpadmin.out" 2>&1 || { cat "$SPOOL/log/lpadmin.out" >&2; spooler_fail "lpadmin failed"; }
  if ! cupsaccept "$QUEUE" || ! cupsenable "$QUEUE"; then spooler_fail "the queue does not start"; fi
  lpadmin -d "$QUEUE" || spooler_fail "no default destination"
  # A queue that takes jobs from nobody.
  lpadmin -p "${QUEUE}_DENIED" -E -v testbackend:/ -u allow:quillory-nobody >>"$SPOOL/log/lpadmin.out" 2>&1 ||
    spooler_fail "lpadmin failed"
}

spooler_mode() { echo "$1" >"$SPOOL/control/mode"; }

spooler_jobs() { lpstat -o "$QUEUE" 2>/dev/null || true; }

spooler_slow_link() {
  [ -z "$SLOW_LINK_PID" ] || return 0
  python3 "$HERE/slow_link.py" "$SLOW_SERVER" "$CUPS_SERVER" "$1" </dev/null &
  SLOW_LINK_PID=$!
  local i=0
  until [ -S "$SLOW_SERVER" ]; do
    kill -0 "$SLOW_LINK_PID" 2>/dev/null || spooler_fail "the slow link did not start"
    [ $i -lt $((SPOOLER_WAIT_SECONDS * 10)) ] || spooler_fail "the slow link does not listen"
    sleep 0.1
    i=$((i + 1))
  done
}
