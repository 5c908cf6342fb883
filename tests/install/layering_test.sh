#!/usr/bin/env bash
# The layering check refuses what it is there to refuse: a small tree with one
# allowed include of each kind passes; each bad include alone fails it.
#   layering_test.sh CHECK_LAYERING
set -euo pipefail
check=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tree() {
  rm -rf "$tmp/src"
  mkdir -p "$tmp/src"/{store,widgets,ledger,reports,accounts,shell}
  echo '#include "store/money.h"' >"$tmp/src/widgets/a.cpp"
  echo '#include "widgets/grid.h"' >"$tmp/src/ledger/page.cpp"
  echo '#include "accounts/account_totals.h"' >"$tmp/src/ledger/totals.cpp"
  echo '#include "ledger/page.h"' >"$tmp/src/shell/pages.cpp"
  echo '#include "own.h"' >"$tmp/src/reports/own.cpp"
}

tree
"$check" "$tmp/src" >/dev/null 2>&1 || fail "a tree with only allowed includes was refused"

while IFS='|' read -r file include; do
  tree
  echo "#include \"$include\"" >>"$tmp/src/$file"
  if "$check" "$tmp/src" >/dev/null 2>&1; then
    fail "$file including $include was let through"
  fi
done <<'CASES'
ledger/page.cpp|reports/report_grid.h
reports/own.cpp|accounts/accounts_page.h
store/query.cpp|widgets/formats.h
widgets/a.cpp|ledger/entry_page.h
store/query.cpp|shell/main_window.h
CASES
echo "layering check: refuses every bad include tried"
