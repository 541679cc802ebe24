#!/usr/bin/env bash
# Retakes the user guide's pictures and the texts kept beside them, in one go:
#   bash scripts/screenshots.sh
# Builds the GUI tests of the main window, starts Xvfb on a free display, runs
# the user guide's walk on the demo line (GuideDemo in
# tests/app/gui/MainRoadTest.cpp) on it under a comma locale (de_DE.UTF-8)
# with TARVO_SHOTS_DIR=docs/images and stops Xvfb again. Each picture
# docs/images/NN-name.png gets NN-name.txt beside it, the texts its views
# showed, and NN-name.looks, how they looked: each widget's place, size and
# colours. The test tests_app_gui_guide_pictures walks the same road offscreen
# and fails when a window no longer shows those texts or looks otherwise: run
# this script then, look at each picture and commit all three together.
# The screen is the tests' offscreen one (1366 x 768), and the walk draws in
# its own font (fonts-dejavu-core), so what is kept here is what the test sees.
# JOBS (default 3) and CPUS (a taskset list, default all) limit the build.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime CCACHE_MAXSIZE=10G
run() {
  if [ -n "${CPUS:-}" ]; then taskset -c "$CPUS" "$@"; else "$@"; fi
}
cmake --preset default >/dev/null
run cmake --build build -j "${JOBS:-3}" --target tests_app_gui

display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done
Xvfb ":${display}" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display}" ] && break
  sleep 0.1
done

mkdir -p docs/images
# Nothing of the user's desktop settings scales or restyles what is kept.
unset QT_FONT_DPI QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME
DISPLAY=":${display}" QT_QPA_PLATFORM=xcb LANG=de_DE.UTF-8 LC_ALL= LC_NUMERIC= TARVO_TEST_C_DECIMAL_POINT=, TARVO_SHOTS_DIR="$PWD/docs/images" \
  run ./build/tests/tests_app_gui --gtest_filter='GuideDemo.*'
ls -l docs/images
echo "Look at each picture, then commit docs/images/*.png, *.txt and *.looks together." >&2
