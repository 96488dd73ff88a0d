#!/usr/bin/env bash
# Formats every C++ source of the project with the one .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs clang-format -i
