#!/usr/bin/env bash
# Runs setup-debian.sh with stand-in dpkg-query, apt-get, sudo and id first on PATH, as root and
# as an ordinary user, and checks which install commands it runs.
# The stand-ins write one line per call to $FAKE_LOG. sudo behaves like the real one by default:
# it drops the caller's environment and runs the command as uid 0. apt-get refuses to run
# unless it is uid 0, as the real one does for update/install.
set -uo pipefail
script=${1:?usage: tst_setupdebian.sh path/to/setup-debian.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir -p "$bin"

cat > "$bin/id" <<'SH'
#!/bin/sh
[ "$1" = "-u" ] && { echo "$FAKE_UID"; exit 0; }
echo "id stand-in: unexpected arguments: $*" >&2; exit 2
SH
cat > "$bin/dpkg-query" <<'SH'
#!/bin/sh
# dpkg-query -W -f=... <package>: a package is missing when listed in $FAKE_MISSING ("*" = all).
for p; do pkg=$p; done
case " $FAKE_MISSING " in
  *" * "*|*" $pkg "*) echo "dpkg-query: no packages found matching $pkg" >&2; exit 1 ;;
esac
printf 'install ok installed'
SH
cat > "$bin/apt-get" <<'SH'
#!/bin/sh
echo "apt-get uid=$FAKE_UID frontend=${DEBIAN_FRONTEND:-} $*" >> "$FAKE_LOG"
[ "$FAKE_UID" = 0 ] || { echo "E: are you root?" >&2; exit 100; }
exit 0
SH
cat > "$bin/sudo" <<'SH'
#!/bin/sh
echo "sudo $*" >> "$FAKE_LOG"
[ "$FAKE_UID" = 0 ] && { echo "sudo stand-in: root has no sudo on a fresh machine" >&2; exit 127; }
case "$1" in -*) echo "sudo stand-in: options are not expected: $1" >&2; exit 1 ;; esac
exec env -i PATH="$PATH" FAKE_UID=0 FAKE_LOG="$FAKE_LOG" "$@"
SH
cat > "$bin/locale" <<'SH'
#!/bin/sh
# locale -a: the generated locales are those listed in $FAKE_LOCALES.
[ "$1" = "-a" ] || { echo "locale stand-in: unexpected arguments: $*" >&2; exit 2; }
printf 'C\nC.utf8\nPOSIX\n'
for l in ${FAKE_LOCALES-}; do echo "$l"; done
SH
cat > "$bin/localedef" <<'SH'
#!/bin/sh
echo "localedef uid=$FAKE_UID $*" >> "$FAKE_LOG"
[ "$FAKE_UID" = 0 ] || { echo "localedef: cannot write the locale archive" >&2; exit 4; }
SH
chmod +x "$bin"/*

failures=0
fail() { echo "FAIL: $case_name: $*"; failures=$((failures + 1)); }

# run <uid> <missing packages or *>: runs the script, leaves its status in $status and the
# stand-ins' calls in $log.
run() {
  : > "$work/log"
  FAKE_UID=$1 FAKE_MISSING=$2 FAKE_LOG="$work/log" FAKE_LOCALES=${FAKE_LOCALES-uk_UA.utf8} PATH="$bin:$PATH" \
    timeout 30 bash "$script" > "$work/out" 2>&1
  status=$?
  log=$(cat "$work/log")
}

# The script's own package list, read from the install line when everything is missing.
case_name="root, all missing"
run 0 "*"
[ $status -eq 0 ] || fail "exit status $status: $(cat "$work/out")"
all=$(sed -n 's/^apt-get uid=0 frontend=noninteractive install -y -qq --no-install-recommends //p' <<< "$log")
read -r -a packages <<< "$all"
if [ ${#packages[@]} -lt 2 ]; then
  fail "no install line with the package list in: $log"
  exit 1
fi
first=${packages[0]}
last=${packages[${#packages[@]}-1]}
expect_two="apt-get uid=0 frontend=noninteractive update -qq
apt-get uid=0 frontend=noninteractive install -y -qq --no-install-recommends $first $last"

case_name="root, some missing"
run 0 "$first $last"
[ $status -eq 0 ] || fail "exit status $status: $(cat "$work/out")"
[ "$log" = "$expect_two" ] || fail "calls were:
$log
expected:
$expect_two"

case_name="user with sudo, some missing"
run 1000 "$last $first"
[ $status -eq 0 ] || fail "exit status $status: $(cat "$work/out")"
expect_user="sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
apt-get uid=0 frontend=noninteractive update -qq
sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $first $last
apt-get uid=0 frontend=noninteractive install -y -qq --no-install-recommends $first $last"
[ "$log" = "$expect_user" ] || fail "calls were:
$log
expected:
$expect_user"

for uid in 0 1000; do
  case_name="uid $uid, nothing missing"
  run $uid ""
  [ $status -eq 0 ] || fail "exit status $status: $(cat "$work/out")"
  [ -z "$log" ] || fail "expected no calls, got:
$log"
done

for uid in 0 1000; do
  case_name="uid $uid, Ukrainian locale missing"
  FAKE_LOCALES="" run $uid ""
  [ $status -eq 0 ] || fail "exit status $status: $(cat "$work/out")"
  expect="localedef uid=0 -i uk_UA -f UTF-8 uk_UA.UTF-8"
  [ $uid -eq 0 ] || expect="sudo env DEBIAN_FRONTEND=noninteractive localedef -i uk_UA -f UTF-8 uk_UA.UTF-8
$expect"
  [ "$log" = "$expect" ] || fail "calls were:
$log
expected:
$expect"
done

case_name="root, install fails"
cat > "$bin/apt-get" <<'SH'
#!/bin/sh
echo "apt-get $*" >> "$FAKE_LOG"
case "$1" in install) exit 100 ;; esac
exit 0
SH
run 0 "$first"
[ $status -ne 0 ] || fail "a failed install must fail the set-up"

[ $failures -eq 0 ] && echo "PASS: set-up script as root and as a user" || exit 1
