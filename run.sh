#!/usr/bin/env bash
# Builds Orrelby and starts it with the given files.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
exec "$root/build/bin/Orrelby" "$@"
