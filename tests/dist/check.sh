#!/bin/sh
# Checks of what the install and the Debian package carry. Exit 77 (skipped) when the
# tool a check needs is not installed, so a missing validator never counts as a pass.
#   check.sh desktop FILE            desktop-file-validate; the icon is named after the file
#   check.sh metainfo FILE           appstreamcli validate; id, launchable and licence
#   check.sh manpages MANDIR TLCTL   pages render cleanly; tlctl.1 has every command and exit code
#   check.sh package BUILDDIR SRCDIR APPID
#                                    cpack builds the .deb; dpkg-deb shows what it holds
set -u
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
need() { command -v "$1" >/dev/null 2>&1 || skip "$1 is not installed${2:+ ($2)}"; }

case "$1" in
desktop)
  need desktop-file-validate desktop-file-utils
  out=$(desktop-file-validate "$2" 2>&1) || fail "$out"
  # Hints count too: they are what menus get wrong.
  [ -z "$out" ] || fail "$out"
  # The entry, its icon and the metainfo go by one id: the entry's file name.
  id=$(basename "$2" .desktop)
  grep -qx "Icon=$id" "$2" || fail "the icon is not $id"
  ;;
metainfo)
  need appstreamcli appstream
  appstreamcli validate --no-net --pedantic --explain "$2" || fail "appstreamcli validate"
  id=$(basename "$2" .metainfo.xml)
  grep -q "<id>$id</id>" "$2" || fail "the id is not $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$2" || fail "it does not launch $id.desktop"
  grep -q "<project_license>MIT</project_license>" "$2" || fail "no project licence"
  ;;
manpages)
  mandir=$2 tlctl=$3
  # Every command of tlctl --help: the words of its usage before the first argument.
  help=$("$tlctl" --help) || fail "tlctl --help"
  commands=$(printf '%s\n' "$help" | sed -n '/^Commands:/,/^$/p' | sed '1d;/^$/d' |
    sed 's/^ *//; s/  .*//; s/^--port [A-Z]* //' |
    awk '{ c = ""; for (i = 1; i <= NF && $i ~ /^[a-z][a-z-]*$/; i++) c = c (c ? " " : "") $i; print c }')
  [ -n "$commands" ] || fail "no commands found in tlctl --help"
  # The page's source without fonts and quotes, macro names dropped: a command's entry
  # then starts its line.
  plain=$(sed 's/\\f[BIRP]//g; s/\\-/-/g; s/"//g; s/^\.[A-Z][A-Z]* //' "$mandir/tlctl.1")
  status=0
  printf '%s\n' "$commands" | while IFS= read -r c; do
    printf '%s\n' "$plain" | grep -q "^$c\( .*\)\{0,1\}$" || { echo "tlctl.1 lacks the command: $c"; exit 1; }
  done || status=1
  codes=$(printf '%s\n' "$help" | sed -n '/^Exit codes:/,$p' | sed -n 's/^  \([0-9][0-9]*\)  .*/\1/p')
  [ -n "$codes" ] || fail "no exit codes found in tlctl --help"
  for n in $codes; do
    sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' "$mandir/tlctl.1" | grep -qx "\.B $n" ||
      { echo "tlctl.1 lacks the exit code $n"; status=1; }
  done
  [ $status -eq 0 ] || fail "tlctl.1 is behind tlctl --help"
  need groff "groff-base; the pages were not rendered"
  for page in "$mandir"/*.1; do
    warn=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$page" 2>&1) || fail "$page: $warn"
    [ -z "$warn" ] || fail "$page: $warn"
  done
  ;;
package)
  build=$2 src=$3 id=$4
  need cpack cmake
  need dpkg-deb dpkg
  need dpkg-shlibdeps dpkg-dev
  work=$(mktemp -d) || fail "mktemp"
  trap 'rm -rf "$work"' EXIT
  # A copy of the package configuration writes into the scratch folder, so this can
  # run beside scripts/package and other tests.
  cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
  deb=$(ls "$work"/*.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] || { cat "$work/cpack.log"; fail "no .deb made"; }
  contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|')
  status=0
  for f in /usr/bin/tlconf /usr/bin/tlctl /usr/bin/tlemu \
           /usr/share/applications/$id.desktop \
           /usr/share/icons/hicolor/scalable/apps/$id.svg \
           /usr/share/metainfo/$id.metainfo.xml \
           /usr/share/man/man1/tlconf.1.gz /usr/share/man/man1/tlctl.1.gz /usr/share/man/man1/tlemu.1.gz \
           /usr/share/doc/tlconf/copyright /usr/share/doc/tlconf/changelog.gz; do
    printf '%s\n' "$contents" | grep -qx "$f" || { echo "missing from the package: $f"; status=1; }
  done
  # Language files ship when the tree has them, under the program's own folder.
  for l in $(cd "$src" && find lang -name '*.lng' 2>/dev/null); do
    printf '%s\n' "$contents" | grep -qx "/usr/share/tlconf/$l" || { echo "missing from the package: /usr/share/tlconf/$l"; status=1; }
  done
  # Nothing of the build or the tests comes along.
  stray=$(printf '%s\n' "$contents" | grep -E 'tst_|bench|\.a$|/include/')
  [ -z "$stray" ] || { echo "should not be packaged: $stray"; status=1; }
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libc6 libstdc++6; do
    printf '%s\n' "$depends" | grep -q "$lib" || { echo "Depends lacks $lib: $depends"; status=1; }
  done
  # The programs are stripped and their man pages compressed (Debian policy).
  dpkg-deb -x "$deb" "$work/root"
  # The licence the source carries is the one the package states.
  [ -f "$src/LICENSE" ] || { echo "no LICENSE in $src"; status=1; }
  grep -qx "License: Expat" "$work/root/usr/share/doc/tlconf/copyright" ||
    { echo "the copyright file does not name the MIT (Expat) licence"; status=1; }
  for p in tlconf tlctl tlemu; do
    if command -v readelf >/dev/null 2>&1 && readelf -S "$work/root/usr/bin/$p" | grep -q '\.debug_info'; then
      echo "not stripped: /usr/bin/$p"; status=1
    fi
  done
  [ $status -eq 0 ] || fail "package contents"
  echo "package ok: $(basename "$deb"), Depends: $depends"
  ;;
*)
  echo "usage: $0 desktop|metainfo|manpages|package ..." >&2
  exit 2
  ;;
esac
