#!/usr/bin/env bash
# Builds the .deb, unpacks it into a scratch root as dpkg would install it,
# checks its dependencies and files, validates the desktop entry, and starts
# the installed program twice on a fresh user data location: the first start
# lays out the delivered book, the second keeps what the user wrote into it;
# then the installed dunvell-cli backs up that same book, as the README's
# scheduler line has it.
set -euo pipefail
build=$1 validate=${2:-} cpack=${3:-cpack}
work=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The package, with the default install rules.
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/dunvell_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libzip4 fonts-wqy-microhei libc6; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p"
done
root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/dunvell usr/bin/dunvell-cli usr/share/applications/dunvell.desktop \
         usr/share/icons/hicolor/scalable/apps/dunvell.svg \
         usr/share/icons/hicolor/48x48/apps/dunvell.png usr/share/icons/hicolor/256x256/apps/dunvell.png \
         usr/share/dunvell/data/data.dat usr/share/dunvell/data/sdata.dat \
         usr/share/dunvell/data/interface.rez usr/share/dunvell/manual/index.html; do
  [ -f "$root/$f" ] || fail "missing /$f"
done
# Nothing of the build is shipped: no developer book, no tools, no tests.
if dpkg-deb -c "$deb" | grep -qE 'mkbook|tst_|/build/|\.stamp'; then fail "stray files in the package"; fi

if [ -n "$validate" ]; then
  "$validate" "$root/usr/share/applications/dunvell.desktop" || fail "desktop-file-validate"
fi

# A fresh user: own home, data and temporary folders.
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share TMPDIR=$work/tmp
mkdir -p "$HOME" "$TMPDIR"
books=$XDG_DATA_HOME/dunvell
start() {
  "$root/usr/bin/dunvell" >"$work/run.log" 2>&1 &
  pid=$!
  # The lock beside the book is taken once the data folder is settled.
  for _ in $(seq 1 200); do
    [ -e "$books/dunvell.lock" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/run.log"; fail "the program ended at once"; }
    sleep 0.05
  done
  [ -e "$books/dunvell.lock" ] || fail "the program did not start"
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
  rm -f "$books/dunvell.lock"
}

start
for f in data.dat sdata.dat interface.rez; do
  cmp -s "$books/$f" "$root/usr/share/dunvell/data/$f" || fail "$f not laid out from the template"
done
[ -w "$books/data.dat" ] || fail "the book is not writable"

echo "my vouchers" >"$books/marker"
printf 'x' >>"$books/data.dat"
start
[ -f "$books/marker" ] || fail "the second start lost the user's files"
cmp -s "$books/data.dat" "$root/usr/share/dunvell/data/data.dat" && fail "the second start replaced the book"

# The command line finds the window's book, without --data.
mkdir -p "$work/nightly"
out=$("$root/usr/bin/dunvell-cli" backup --to "$work/nightly" 2>"$work/cli.log") \
  || { cat "$work/cli.log"; fail "dunvell-cli backup from the installed layout"; }
[ "$out" = "备份完成：$work/nightly/backup.bak" ] || fail "dunvell-cli backup said: $out"
[ -f "$work/nightly/backup.bak" ] || fail "no backup.bak"
[ -e "$root/usr/bin/data" ] && fail "dunvell-cli made a data folder beside the program"
logged=$(sqlite3 "$books/data.dat" "select object from customer_czrz where kind='数据备份'")
[ "$logged" = "$work/nightly/backup.bak" ] || fail "the backup is not in the user's book's log: $logged"
echo "package, installed start and installed dunvell-cli: ok"
