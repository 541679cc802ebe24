#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it.
# With --demo, a simulated HART line with two devices is started beside it;
# add a network on the port it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
demo=0
if [ "${1:-}" = "--demo" ]; then
  demo=1
  shift
fi
bash scripts/install-deps.sh
cmake --preset default >/dev/null
if [ ! -x build/app/tarvo2 ]; then
  echo "First build: the program and the simulator take about 15 minutes of processor time (some 8 minutes on 2 cores, 3 on 8); later builds redo only what changed." >&2
fi
targets=(tarvo2)
[ "$demo" = 1 ] && targets+=(tarvo2-sim)
# One target at a time, so that the message names the one that failed.
for target in "${targets[@]}"; do
  if ! cmake --build --preset default -j "$(nproc)" --target "$target"; then
    echo "error: the build of $target failed (see the compiler's messages above); nothing was started." >&2
    exit 1
  fi
done
if [ "$demo" = 1 ]; then
  port="${XDG_RUNTIME_DIR:-/tmp}/tarvo2-demo-line"
  ./build/sim/tarvo2-sim --link "$port" --device p350@0 --device kr610@1 >/dev/null &
  sim_pid=$!
  trap 'kill $sim_pid 2>/dev/null' EXIT
  # The simulator makes its line at once; without it the demo has nothing to show.
  for _ in $(seq 50); do
    [ -e "$port" ] && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -e "$port" ]; then
    echo "error: the simulated line did not start (tarvo2-sim made no $port); the program was not started." >&2
    exit 1
  fi
  export TARVO2_EXTRA_PORTS="$port${TARVO2_EXTRA_PORTS:+:$TARVO2_EXTRA_PORTS}"
  echo "Simulated HART line on $port (a P350 at address 0, a KR610 at address 1): choose it in \"Add Network\"."
fi
./build/app/tarvo2 "$@"
