#!/usr/bin/env bash
# scripts/check-layers passes on the real tree and fails on a copy of a few folders (under a
# path with blanks) once a lower folder includes a header of a higher one; an include downwards
# and one from the tests stay allowed.
#   check_layers_test.sh SOURCE_ROOT
set -uo pipefail
root=$1
check=$root/scripts/check-layers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$check" "$root" >/dev/null || fail "the real tree does not pass"

copy="$work/a copy with blanks"
mkdir -p "$copy/src" "$copy/tests"
cp "$root/CMakeLists.txt" "$copy/"
cp -r "$root/src/app" "$root/src/comm" "$root/src/params" "$copy/src/"
cp -r "$root/tests/comm" "$copy/tests/"
"$check" "$copy" >/dev/null || fail "the copy does not pass before an include is planted"

# Downwards (params includes comm) and from the tests: allowed.
printf '#include "comm/param_io.h"\n' >>"$copy/src/params/param_transfer.cpp"
printf '#include "params/param_transfer.h"\n' >>"$copy/tests/comm/param_io_test.cpp"
"$check" "$copy" >/dev/null || fail "an include downwards or from the tests is refused"

# Upwards: comm includes a params header, from a file whose name holds a blank.
printf '#include "params/param_transfer.h"\n' >"$copy/src/comm/planted file.cpp"
out=$("$check" "$copy" 2>&1) && fail "an include upwards passes"
grep -q 'src/comm/planted file.cpp: includes src/params/param_transfer.h' <<<"$out" || fail "the report does not name the include: $out"
rm "$copy/src/comm/planted file.cpp"

# Upwards from a header to the next folder up in the list (app below comm).
printf '#include "comm/guarded.h"\n' >>"$copy/src/app/startup.h"
"$check" "$copy" >/dev/null 2>&1 && fail "app including comm passes"
echo "check-layers: all cases pass"
