#!/usr/bin/env bash
# pelora-import and the book's lock: a dry run leaves the file as it was to the byte
# and makes nothing beside it; a book open in the program, or locked by another
# computer, is refused with the program's message and a non-zero exit, booked or not.
#   import_lock_test.sh BIN_DIR BILL
set -uo pipefail
bin=$1
bill=$2
tmp=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$tmp/runtime" "$tmp/book"
book=$tmp/book/fmy.dll
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

"$bin/pelora-initdb" "$book" >/dev/null || {
  echo "FAIL: pelora-initdb" >&2
  exit 1
}
before=$(sha256sum <"$book")

# A dry run reads only.
"$bin/pelora-import" "$book" "$bill" --dry-run >"$tmp/out" 2>"$tmp/err" || fail "dry run ended with $?"
[ "$(sha256sum <"$book")" = "$before" ] || fail "the dry run changed the book"
[ "$(ls -A "$tmp/book")" = "fmy.dll" ] || fail "the dry run left files: $(ls -A "$tmp/book" | tr '\n' ' ')"

refused() {
  local what=$1 words=$2
  shift 2
  for dry in --dry-run ""; do
    "$bin/pelora-import" "$book" "$bill" $dry >/dev/null 2>"$tmp/err"
    local rc=$?
    [ "$rc" -ne 0 ] || fail "$what: pelora-import $dry went ahead"
    grep -q "$words" "$tmp/err" || fail "$what: pelora-import $dry said: $(cat "$tmp/err")"
    [ "$(sha256sum <"$book")" = "$before" ] || fail "$what: pelora-import $dry changed the book"
  done
}

# Open in the program on this computer: its lock file names a live process and is
# held by it.
lock=$book.lock
(exec 9>>"$lock" && flock --nonblock 9 && exec sleep 60) >/dev/null 2>&1 &
holder=$!
printf '%s\nPelora\n%s\n' "$holder" "$(hostname)" >"$lock"
sleep 0.3
refused "open in the program" "账本已经打开了"
kill "$holder" 2>/dev/null
wait 2>/dev/null

# Locked by another computer (a folder synced from there).
printf '4242\nPelora\nwohnzimmer-pc\n' >"$lock"
refused "locked by another computer" "wohnzimmer-pc"
[ -e "$lock" ] || fail "the other computer's lock file was removed"

exit $failed
