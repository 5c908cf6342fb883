#!/usr/bin/env bash
# How scripts/check-deps decides whether a package the build used gets installed
# on a fresh machine, on a small fixture of package records.
#   check_deps_test.sh CHECK_DEPS STATUS_FILE
set -uo pipefail
check=$1 status=$2
failures=0

# expected outcome | packages named by install-deps | packages the build used |
# the missing names the message must give (exactly)
while IFS='|' read -r expect listed used missing; do
  [ -n "$expect" ] || continue
  out=$("$check" --status "$status" --listed "$listed" --used "$used" 2>&1)
  rc=$?
  first=$(head -n1 <<<"$out")
  case $expect in
    ok) [ $rc -eq 0 ] || { echo "FAIL used '$used' with '$listed': $out"; failures=$((failures + 1)); } ;;
    missing)
      want="check-deps: scripts/install-deps lacks packages the build used: $missing"
      if [ $rc -ne 1 ] || [ "$first" != "$want" ]; then
        echo "FAIL used '$used' with '$listed': got rc $rc, '$first', want '$want'"
        failures=$((failures + 1))
      fi ;;
  esac
done <<'CASES'
ok|g++|g++-12 gcc-12 binutils libc6-dev linux-libc-dev libstdc++-12-dev cpp|
ok|g++|libc6 libgcc-s1 libacl1 coreutils|
ok|qt6-charts-dev|libqt6charts6 qt6-base-dev libgl-dev libgl1|
ok|qt6-charts-dev|libqt6core6|
ok|libgl-dev|libglvnd-mesa|
ok|qt6-base-dev|vulkan-headers libglx-choice|
missing|qt6-charts-dev|libqt6charts6 libqt6opengl6-dev|libqt6opengl6-dev
missing|qt6-base-dev|libglx-other|libglx-other
missing|qt6-base-dev|libvulkan-dev|libvulkan-dev
missing|g++|fonts-extra libqt6core6 libstdc++-12-dev|fonts-extra libqt6core6
ok|g++ qt6-charts-dev libqt6opengl6-dev fonts-extra|libqt6opengl6-dev fonts-extra libgl1 cpp|
CASES

[ $failures -eq 0 ] || exit 1
echo "check-deps resolution: all cases passed"
