#!/usr/bin/env bash
# Writes tests/costs/TREE.txt (TREE: release or sanitize) from the times of
# the last ctest run in build/TREE: the tests of at least half a second,
# longest first. Run the whole suite there first, the way make check does
# (ctest -j 2 on 2 cores gives the figures the file holds now):
#
#   (cd build/sanitize && ctest -j 2) && scripts/test-costs.sh sanitize
set -euo pipefail
cd "$(dirname "$0")/.."
tree="${1:?usage: scripts/test-costs.sh release|sanitize}"
log="build/$tree/Testing/Temporary/LastTest.log"
out="tests/costs/$tree.txt"
[ -f "$log" ] || { echo "test-costs.sh: $log not found (run ctest in build/$tree first)" >&2; exit 1; }
{
  sed -n '/^#/p' "$out" 2>/dev/null || true
  awk '/^[0-9]+\/[0-9]+ Testing: /{ sub(/^[0-9]+\/[0-9]+ Testing: /, ""); name = $0 }
       /^Test time = /{ if (name != "" && $4 >= 0.5) printf "%.1f %s\n", $4, name; name = "" }' "$log" |
    sort -k1,1rn -k2,2
} > "$out.new"
mv "$out.new" "$out"
echo "$out: $(grep -vc '^#' "$out") tests"
