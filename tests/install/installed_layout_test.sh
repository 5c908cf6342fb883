#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses the installed programs
# there: the tools make and read a database with the settings file of the
# installed data folder, and the launcher makes the user's data folder once.
#   installed_layout_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1 build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$tmp/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for f in bin/pelora bin/pelora-initdb bin/pelora-sql bin/pelora-cal bin/pelora-import \
         bin/pelora-export bin/pelora-launch; do
  [ -x "$prefix/$f" ] || fail "$f is not installed as a program"
done
for f in share/pelora/SkinBag.rcc share/applications/pelora.desktop \
         share/icons/hicolor/scalable/apps/pelora.svg; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
entry=$prefix/share/applications/pelora.desktop
for line in 'Name=家庭记账本' 'Categories=Office;Finance;' 'Icon=pelora' \
            "Exec=\"$prefix/bin/pelora-launch\""; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done

# The tools find sys_set.ini in share/pelora: a database made with its password
# opens with it and no longer once the file is gone.
printf '[Main_set]\ndbpwd=installed-layout-key\n' >"$prefix/share/pelora/sys_set.ini"
db=$tmp/data/fmy.dll
mkdir -p "$tmp/data"
"$prefix/bin/pelora-initdb" "$db" >/dev/null
members=$("$prefix/bin/pelora-sql" "$db" 'SELECT count(*) AS n FROM s_user' | tail -n1)
[ "$members" -ge 1 ] 2>/dev/null || fail "the installed pelora-sql read no member: $members"
rm "$prefix/share/pelora/sys_set.ini"
if "$prefix/bin/pelora-sql" "$db" 'SELECT count(*) FROM s_user' >/dev/null 2>&1; then
  fail "the database opened with the default password: sys_set.ini was not read"
fi

# The launcher, with a stand-in for the window that reports where it started.
# It runs in the data folder; the starter database is made once and then kept.
fake=$tmp/fakebin
mkdir -p "$fake"
cp "$prefix/bin/pelora-launch" "$fake/"
ln -s "$prefix/bin/pelora-initdb" "$fake/pelora-initdb"
printf '#!/bin/sh\npwd >"%s"\n' "$tmp/started-in" >"$fake/pelora"
chmod +x "$fake/pelora"
export XDG_DATA_HOME=$tmp/xdg
"$fake/pelora-launch" 2>/dev/null
data=$XDG_DATA_HOME/Pelora
[ "$(cat "$tmp/started-in")" = "$data" ] || fail "pelora started in $(cat "$tmp/started-in")"
[ -s "$data/fmy.dll" ] || fail "the launcher made no starter database"
before=$(cksum <"$data/fmy.dll")
"$fake/pelora-launch" 2>/dev/null
[ "$(cksum <"$data/fmy.dll")" = "$before" ] || fail "the launcher touched an existing database"

echo "installed layout: all checks passed"
