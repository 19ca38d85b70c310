#!/usr/bin/env bash
# Writes reports/FactoryHistory.txt: the hash of every earlier factory text of every report layout,
# so that a newer program can tell a layout a school never edited (framework/RbRepIO.h). It reads
# every version of reports/*.json in the git history up to the given commit (default HEAD) and
# keeps the lines of the file already there.
#   scripts/factory-history.sh [build folder] [commit]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
upto=${2:-HEAD}
cmake --build "$build" -j3 --target qv_factory_history
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for commit in $(git rev-list "$upto" -- reports/); do
  git ls-tree "$commit" reports/ | awk '$2 == "blob" && $4 ~ /\.json$/ {print $3}'
done | sort -u | while read -r blob; do
  git cat-file blob "$blob" >"$tmp/$blob.json"
done
out=reports/FactoryHistory.txt
{
  echo "# folder<TAB>name<TAB>hash of an earlier factory text (scripts/factory-history.sh)"
  { if [ -f "$out" ]; then grep -v '^#' "$out" || true; fi; QT_QPA_PLATFORM=offscreen "$build/framework/qv_factory_history" "$tmp"; } | sort -u
} >"$out.new"
mv "$out.new" "$out"
echo "$(grep -vc '^#' "$out") layout texts in $out"
