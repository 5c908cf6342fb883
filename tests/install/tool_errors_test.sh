#!/usr/bin/env bash
# Runs each tool that takes a file or folder with a path that cannot exist (its
# folder is a plain file) and checks that it fails at once with a short message
# on stderr, never with an unhandled exception.
#   tool_errors_test.sh BIN_DIR
set -uo pipefail
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$tmp/runtime"
: >"$tmp/not-a-folder"
bad=$tmp/not-a-folder
failed=0

check() {
  local name=$1
  shift
  if [ ! -x "$bin/$name" ]; then
    echo "skip: $name is not built"
    return
  fi
  timeout 60 "$bin/$name" "$@" >/dev/null 2>"$tmp/err"
  local rc=$?
  local lines bad_run=0
  lines=$(wc -l <"$tmp/err")
  if [ "$rc" -eq 0 ] || [ "$rc" -eq 124 ] || [ "$rc" -ge 128 ]; then
    echo "FAIL: $name $* ended with $rc" >&2
    bad_run=1
  fi
  if grep -q "terminate called" "$tmp/err"; then
    echo "FAIL: $name $* left an exception unhandled" >&2
    bad_run=1
  fi
  if [ "$lines" -lt 1 ] || [ "$lines" -gt 3 ]; then
    echo "FAIL: $name $* wrote $lines lines to stderr" >&2
    bad_run=1
  fi
  if [ "$bad_run" -ne 0 ]; then
    sed 's/^/  | /' "$tmp/err" >&2
    failed=1
  fi
}

check pelora-sql "$bad/x.dll" 'select 1'
check pelora-initdb "$bad/x.dll"
check pelora-backupbench "$bad/x.dll" secret
check pelora-importbench --dir "$bad/d" --entries 10 --rows 10
check pelora-bench --dir "$bad/d" --sizes 10 --runs 1
check pelora-ledgerbench --db "$bad/x.dll" --entries 10 --runs 1
check pelora-loansbench --db "$bad/x.dll" --entries 10 --loans 10 --runs 1
check pelora-printbench show "$bad/x.dll" 2026-01-01 2026-01-31 1

# An option is never taken for the name of a new book.
mkdir "$tmp/cwd"
for option in --help -h -x; do
  (cd "$tmp/cwd" && "$bin/pelora-initdb" "$option" >/dev/null 2>&1)
  if [ -n "$(ls -A "$tmp/cwd")" ]; then
    echo "FAIL: pelora-initdb $option made a file: $(ls -A "$tmp/cwd")" >&2
    rm -rf "$tmp/cwd"/* "$tmp/cwd"/.[!.]*
    failed=1
  fi
done
exit "$failed"
