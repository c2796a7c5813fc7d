#!/usr/bin/env bash
# scripts/check-layers on a small tree of its own: includes along the layers pass; an include against them (a core
# folder reaching up, a core file taking a window header) fails, named with its file and line.
set -euo pipefail
check=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/support" "$root/db/ui"
printf '#pragma once\n' >"$root/support/Text.h"
printf '#pragma once\n#include "support/Text.h"\n' >"$root/db/Conn.h"
printf '#include "Conn.h"\n#include <QCoreApplication>\n' >"$root/db/Conn.cpp"
printf '#include "db/Conn.h"\n#include <QDialog>\n' >"$root/db/ui/Dialog.cpp"

fail() { echo "check-layers-test: $*" >&2; exit 1; }

out=$("$check" "$root") || fail "a tree along the layers fails: $out"
[ -z "$out" ] || fail "a tree along the layers prints: $out"

printf '#include "Text.h"\n#include "db/Conn.h"\n#include <QtWidgets/QWidget>\n' >"$root/support/Text.cpp"
status=0
out=$("$check" "$root") || status=$?
[ "$status" = 1 ] || fail "a wrong include exits with $status, not 1"
expected="$root/support/Text.cpp:2: includes db/Conn.h (db) against the layers
$root/support/Text.cpp:3: includes <QtWidgets/QWidget> (QtWidgets) against the layers"
[ "$out" = "$expected" ] || fail "printed: $out"
echo "check-layers-test: passed"
