#!/bin/sh
# check32.sh BUILD_DIR - the black-box check of a 32-bit x86 build (-m32) on the simulated
# machine: the library, the demo and brdctl are 32-bit programs; the demo's dialogue
# and port writes; brdctl on a simulated KORMAN: a sample, a scan and an interrupt-driven
# acquisition to CSV, every value worked out by hand (+-10 V: code = volts / 10 x 32768).
set -e
build=$(cd "$1" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "32-bit check: $*"; exit 1; }

# ELF class byte (offset 4): 1 is 32-bit.
for f in lib/libbrdlib.so.1 demo/wdogdemo tools/brdctl; do
  class=$(od -An -tu1 -j4 -N1 "$build/$f" | tr -d ' ')
  test "$class" = 1 || fail "$f is not a 32-bit program"
done

# The demo, Enter at both counter prompts: 60 s (0x00ea60 ms) in both counters.
printf '\n\nabc' | env BRDLIB_PLATFORM=sim BRDLIB_SIM_TRACE=1 \
  BRDLIB_SIM_MACHINE="$src/demo/wdogdemo.machine" "$build/demo/wdogdemo" >"$work/out" 2>"$work/err" \
  || fail "wdogdemo exited with $?"
printf '\nMirada III Watch Dog Timer Demo\nEnter value for counter 0(maximum of 1024 seconds,minimum-5 Default-60):Enter value for counter 1(maximum of 1024 seconds,minimum-5 Default-60):\nPress any to key to start the watch dog timer\nPress any to key to reload the counters''Inside Reload\n\nPress any to key to stop the watch dog timer\nMirada III Watch Dog Timer Demo Completed' >"$work/dialogue"
cmp -s "$work/out" "$work/dialogue" || fail "the demo's dialogue differs: $(cat "$work/out")"
: >"$work/writes"
for reg in "0x518 0x0" "0x500 0x60" "0x501 0xea" "0x502 0x0" "0x504 0x60" "0x505 0xea" \
           "0x506 0x0" "0x518 0x2" "0x50d 0x1" "0x518 0x0"; do
  printf 'sim: out8 0x50c 0x80\nsim: out8 0x50c 0x86\nsim: out8 %s\n' "$reg" >>"$work/writes"
done
grep '^sim: out8 ' "$work/err" >"$work/seen" || true
cmp -s "$work/seen" "$work/writes" || fail "the demo's port writes differ: $(cat "$work/seen")"

# brdctl on a simulated KORMAN, on virtual time.
echo "KORMAN 0x300 irq=5 ain0=1.25 ain1=-2.5 ain2=5 ain3=-0.625" >"$work/board.machine"
brdctl() { BRDLIB_SIM_CLOCK=virtual "$build/tools/brdctl" --sim "$work/board.machine" "$@"; }
out=$(brdctl ad -t KORMAN -b 0x300 -i 5 -c 2)
test "$out" = "channel  2: code  16384 (0x4000)     5.0000 V" || fail "sample: $out"
brdctl ad -t KORMAN -b 0x300 -i 5 -c 0-3 >"$work/scan"
printf '%s\n' "channel  0: code   4096 (0x1000)     1.2500 V" "channel  1: code  -8192 (0xe000)    -2.5000 V" \
  "channel  2: code  16384 (0x4000)     5.0000 V" "channel  3: code  -2048 (0xf800)    -0.6250 V" >"$work/scan.expected"
cmp -s "$work/scan" "$work/scan.expected" || fail "scan: $(cat "$work/scan")"
brdctl acquire -t KORMAN -b 0x300 -i 5 -c 0-3 -r 10000 -n 2000 -o "$work/scan.csv" 2>"$work/progress"
test "$(head -n 1 "$work/scan.csv")" = "time_s,ch0,ch1,ch2,ch3" || fail "CSV header: $(head -n 1 "$work/scan.csv")"
bad=$(awk -F, 'NR > 1 && ($2 != "1.250000" || $3 != "-2.500000" || $4 != "5.000000" || $5 != "-0.625000" ||
               $1 != sprintf("%.9f", (NR - 2) / 10000)) { n++ } END { print n + 0 }' "$work/scan.csv")
rows=$(($(wc -l <"$work/scan.csv") - 1))
test "$rows" = 2000 && test "$bad" = 0 || fail "acquisition: $rows scans, $bad wrong"
grep -q '^acquire: 100%  8000/8000 samples' "$work/progress" || fail "progress: $(cat "$work/progress")"
echo "32-bit check: the demo's dialogue and port writes, and brdctl's sample, scan and acquisition are as expected"
