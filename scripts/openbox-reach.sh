#!/usr/bin/env bash
# Walks every window of the program on a desktop with a window manager (Xvfb and openbox) at
# 1024x768, and at 1366x768 scaled to 125 % and 150 %, in English, Malay and Chinese, and lists
# every control out of reach (the CI runs the same walk over the windows once found out of reach):
#   scripts/openbox-reach.sh build            (three screens side by side)
# QUORVEL_DISPLAYS=":45 :46 :47" takes those display numbers; QUORVEL_REACH_ONLY names windows.
set -uo pipefail
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
read -r -a displays <<<"${QUORVEL_DISPLAYS:-}"
screens=("1024x768 1 100" "1366x768 1.25 125" "1366x768 1.5 150")
pids=()
for i in 0 1 2; do
  read -r size scale percent <<<"${screens[$i]}"
  (
    [ -n "${displays[$i]:-}" ] && export QUORVEL_DISPLAY=${displays[$i]}
    bash "$ROOT/scripts/openbox-run.sh" "$size" env QT_SCALE_FACTOR="$scale" QUORVEL_REACH=1 \
      QUORVEL_REACH_LANGUAGES=English,Malay,Chinese QTEST_FUNCTION_TIMEOUT=3600000 \
      "$BUILD/tests/app/tst_app" -only tst_Dictionary reachableOnThisScreen >"/tmp/openbox-reach-$percent.log" 2>&1
    echo "$size at $percent %: exit $? (/tmp/openbox-reach-$percent.log)"
  ) &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done
grep -h -A400 "Out of reach" /tmp/openbox-reach-*.log | grep -v "^   Loc" || echo "Nothing out of reach."
