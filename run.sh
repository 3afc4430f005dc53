#!/usr/bin/env bash
# Builds Orrelby and starts it with the given files.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
app="$root/build/bin/Orrelby"
if [[ ! -x $app ]]; then
  echo "Built the libraries; the application itself is not part of the build yet."
  exit 0
fi
exec "$app" "$@"
