#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C, a closed terminal) end the
// program the way its own close does, so that it gives its serial ports back
// as it found them (not exclusive, their old settings) and keeps its settings
// file whole. The handler only wakes the event loop; `onStop` runs there,
// once, with the signal's number. A second signal ends the program at once,
// as one would without the handler. Call after the application object exists.
#include <functional>

bool InstallStopSignals(std::function<void(int signal)> onStop);
