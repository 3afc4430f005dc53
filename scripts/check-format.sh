#!/usr/bin/env bash
# Fails when a C++ line changed since the commit named in scripts/format-base is not laid out
# as .clang-format says. Only changed lines are checked, so older code is never reformatted
# wholesale; a new file is checked whole. Needs the history back to that commit.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed" >&2
  exit 2
fi
base=$(tr -d '[:space:]' <scripts/format-base)
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "check-format: commit $base is not in this clone; fetch the full history" >&2
  exit 2
fi

# The --lines options of the lines a file gained or changed since the base.
changed_lines() {
  git diff -U0 --no-color "$base" -- "$1" |
    sed -n -E 's/^@@ -[0-9,]+ \+([0-9]+)(,([0-9]+))? @@.*/\1 \3/p' |
    awk '{ n = ($2 == "" ? 1 : $2); if (n > 0) print "--lines=" $1 ":" ($1 + n - 1) }'
}

status=0
while IFS= read -r -d '' file; do
  mapfile -t lines < <(changed_lines "$file")
  if ((${#lines[@]})); then
    clang-format --dry-run -Werror "${lines[@]}" "$file" || status=1
  fi
done < <(git diff -z --name-only --diff-filter=d "$base" -- '*.cpp' '*.h')

while IFS= read -r -d '' file; do
  clang-format --dry-run -Werror "$file" || status=1
done < <(git ls-files -z --others --exclude-standard -- '*.cpp' '*.h')

if ((status)); then
  echo "check-format: format the changed lines with: git clang-format $base" >&2
fi
exit "$status"
