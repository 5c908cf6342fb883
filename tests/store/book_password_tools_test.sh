#!/usr/bin/env bash
# The tools and a book with its own password: pelora-initdb makes an owner-only book
# whatever the umask; pelora-sql, pelora-export and pelora-import read the password
# from --password-file, say so when it is wrong, and without a terminal or a file say
# how to give it. The book gets its own password from the sqlcipher shell.
#   book_password_tools_test.sh BIN_DIR BILL
set -uo pipefail
bin=$1
bill=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$tmp/runtime"
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

for mask in 022 077 000; do
  rm -f "$tmp/m.dll"
  (umask $mask && "$bin/pelora-initdb" "$tmp/m.dll") || fail "pelora-initdb under umask $mask"
  [ "$(stat -c %a "$tmp/m.dll")" = 600 ] || fail "umask $mask: the book is $(stat -c %a "$tmp/m.dll")"
done

book=$tmp/fmy.dll
"$bin/pelora-initdb" "$book" || exit 1
key=qz7k4w9r2t8m
if [ -f "$bin/sys_set.ini" ]; then
  set_key=$(sed -n 's/^dbpwd=//p' "$bin/sys_set.ini" | tr -d '\r')
  [ -n "$set_key" ] && key=$set_key
fi
sqlcipher "$book" "PRAGMA key='$key'; PRAGMA cipher_page_size=4096; PRAGMA rekey='家里的 密码';" \
  >/dev/null || exit 1
printf '家里的 密码\n' >"$tmp/right"
printf 'wrong\n' >"$tmp/wrong"

out=$("$bin/pelora-sql" --password-file "$tmp/right" "$book" 'select count(*) as n from s_user' \
  </dev/null 2>"$tmp/err") || fail "pelora-sql with the right password: $(cat "$tmp/err")"
[ "$(echo "$out" | head -1)" = n ] || fail "pelora-sql printed: $out"

"$bin/pelora-sql" --password-file "$tmp/wrong" "$book" 'select 1' </dev/null >/dev/null 2>"$tmp/err" \
  && fail "pelora-sql took a wrong password"
grep -q '账本密码不正确' "$tmp/err" || fail "a wrong password said: $(cat "$tmp/err")"

"$bin/pelora-sql" "$book" 'select 1' </dev/null >/dev/null 2>"$tmp/err" \
  && fail "pelora-sql opened the book without its password"
grep -q -- '--password-file' "$tmp/err" || fail "without a password it said: $(cat "$tmp/err")"

"$bin/pelora-export" --password-file "$tmp/right" "$book" 2026-01-01 2026-12-31 支出 "$tmp/out.csv" \
  </dev/null 2>"$tmp/err" || fail "pelora-export: $(cat "$tmp/err")"
[ -f "$tmp/out.csv" ] || fail "pelora-export wrote nothing"

"$bin/pelora-import" --password-file "$tmp/right" "$book" "$bill" --dry-run </dev/null >/dev/null \
  2>"$tmp/err" || fail "pelora-import: $(cat "$tmp/err")"

exit $failed
