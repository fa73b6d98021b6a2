#!/usr/bin/env bash
# scripts/format-changed in a fresh repository under a path with blanks: only the C and C++
# files changed since the format base count (committed, staged or new; a deleted one is
# skipped), --check fails on an unformatted one and passes once the script has formatted it.
#   format_changed_test.sh SOURCE_ROOT
set -uo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v clang-format >/dev/null || fail "clang-format is not installed (scripts/setup)"

repo="$work/a clone with blanks"
mkdir -p "$repo/scripts" "$repo/.ci" "$repo/src/old folder"
cp "$root/scripts/format-changed" "$repo/scripts/"
cp "$root/.clang-format" "$repo/"
cd "$repo" || exit 1
git() { command git -c user.name=test -c user.email=test@localhost "$@"; }
git init -q .
printf 'int  old( ) {return 1;}\n' >"src/old folder/old.cpp"     # unformatted, but before the base
printf 'int gone( ) {return 1;}\n' >"src/old folder/gone.cpp"
git add -A && git commit -qm base
git rev-parse HEAD >.ci/format-base
git add -A && git commit -qm "format base"

scripts/format-changed --check >/dev/null || fail "nothing changed, yet the check fails"

printf 'int  changed( ) {return 2;}\n' >"src/new file.cpp"           # new, not added
printf 'notes  (  )\n' >"src/notes.txt"                             # not C or C++
git rm -q "src/old folder/gone.cpp"
git commit -qm "drop one"
[ "$(scripts/format-changed --list)" = "src/new file.cpp" ] || fail "wrong files: $(scripts/format-changed --list)"
scripts/format-changed --check >/dev/null 2>&1 && fail "an unformatted new file passes"

scripts/format-changed || fail "formatting failed"
scripts/format-changed --check >/dev/null || fail "still unformatted after formatting"
grep -q '^int changed() { return 2; }$' "src/new file.cpp" || fail "not formatted: $(cat "src/new file.cpp")"
grep -q '^int  old( )' "src/old folder/old.cpp" || fail "a file unchanged since the base was formatted"
[ "$(cat src/notes.txt)" = "notes  (  )" ] || fail "a text file was touched"
echo "format-changed: all cases pass"
