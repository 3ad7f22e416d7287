#!/usr/bin/env bash
# Usage: result-line.sh LOG
# Succeeds when LOG ends its checks with "N passed, 0 failed" and N > 0.
set -euo pipefail
line=$(tr -d '\r' < "$1" | grep -E '^[0-9]+ passed, [0-9]+ failed$' | tail -n 1 || true)
if [ -z "$line" ]; then
  echo "no result line in $1" >&2
  exit 1
fi
read -r passed _ failed _ <<< "$line"
if [ "$failed" -ne 0 ] || [ "$passed" -eq 0 ]; then
  echo "$1 reports: $line" >&2
  exit 1
fi
