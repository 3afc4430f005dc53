#!/usr/bin/env bash
# Builds Orrelby, checks the layout of the lines changed since scripts/format-base and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/check-format.sh"
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
