#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it.
# With --demo, a simulated HART line with two devices is started beside it;
# add a network on the port it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tarvo2
if [ "${1:-}" = "--demo" ] && cmake --build --preset default --target tarvo2-sim >/dev/null 2>&1; then
  shift
  port="${XDG_RUNTIME_DIR:-/tmp}/tarvo2-demo-line"
  ./build/sim/tarvo2-sim --link "$port" --device p350@0 --device kr610@1 >/dev/null &
  sim_pid=$!
  trap 'kill $sim_pid 2>/dev/null' EXIT
  export TARVO2_EXTRA_PORTS="$port${TARVO2_EXTRA_PORTS:+:$TARVO2_EXTRA_PORTS}"
  echo "Simulated HART line on $port (a P350 at address 0, a KR610 at address 1): choose it in \"Add Network\"."
fi
./build/app/tarvo2 "$@"
