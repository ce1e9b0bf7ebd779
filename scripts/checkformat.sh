#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format makes of it (.clang-format).
# With a revision (e.g. origin/main), only the files changed since it are checked.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  files=$(git diff --name-only --diff-filter=d "$1" -- '*.cpp' '*.h')
else
  files=$(git ls-files '*.cpp' '*.h')
fi
[ -z "$files" ] && exit 0
bad=0
for f in $files; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f (clang-format -i $f)"
    bad=1
  fi
done
exit $bad
