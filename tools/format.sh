#!/usr/bin/env bash
# Formats the C++ sources of the repository with clang-format and the style of .clang-format.
# With --check nothing is written: it lists every file whose formatting differs and fails if any.
# Usage: format.sh [--check]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')

if [ "${1:-}" = "--check" ]; then
  unformatted=0
  for file in "${files[@]}"; do
    if ! clang-format --style=file "$file" | cmp -s - "$file"; then
      echo "not formatted: $file"
      unformatted=$((unformatted + 1))
    fi
  done
  if [ $unformatted -ne 0 ]; then
    echo "$unformatted of ${#files[@]} files differ from .clang-format; tools/format.sh formats them"
    exit 1
  fi
else
  clang-format --style=file -i "${files[@]}"
fi
