#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the normal build's tests (gcc), its window tests once more under de_DE
# (the C library's decimal separator a comma, as where the users are), then
# the headless tests built with clang under the sanitizers: two trees, each
# compiler once.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
# Let ccache reuse objects across clones in other folders (CI builds a fresh clone).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# Precompiled headers are cacheable only with these; the cache holds several trees.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime CCACHE_MAXSIZE=10G
# The two trees and their cache need about 5 GB; a full disk shows up only as
# a compiler crash, so say it plainly first.
read -r free_kb mount < <(df -Pk . | awk 'NR==2 {print $4, $6}')
if [ "${free_kb:-0}" -lt $((5 * 1024 * 1024)) ]; then
  echo "warning: only $((free_kb / 1024)) MB free on $mount; the build needs about 5 GB" >&2
fi
jobs=$(nproc)
cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
ctest --preset gui-comma-locale -j "$jobs"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
