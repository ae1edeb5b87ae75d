#!/usr/bin/env bash
# Checks that a built module exports exactly the given symbols, and nothing else.
# Usage: check_exports.sh linux|windows MODULE_FILE SYMBOL...
set -euo pipefail
platform=$1; module=$2; shift 2
expected=$(printf '%s\n' "$@" | sort)

if [ "$platform" = windows ]; then
  actual=$(x86_64-w64-mingw32-objdump -p "$module" \
    | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^[[:space:]]*\[ *[0-9]+\]/ {print $NF}' | sort)
else
  actual=$(nm -D --defined-only "$module" | awk '{print $3}' | sort)
fi

if [ "$actual" != "$expected" ]; then
  echo "$module exports:"; echo "$actual"; echo "expected:"; echo "$expected"
  echo "0 passed, 1 failed"
  exit 1
fi

echo "$module exports exactly: $(echo $actual)"
