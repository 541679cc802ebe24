#pragma once
// Drives the offset Apply of the model echo window that shows, as the user
// does it, from a file that does not include the window headers (the node
// headers clash with them).
#include <QString>

// Switches threshold editing on, types the distance into the edit of P04 (or
// P05) and clicks Apply (unless told not to). False when no window shows or Apply is disabled.
bool TypeDistanceAndApply(int paramNumber, const QString& typed, bool apply = true);

enum class TEchoInfoMark { None, Other, Changed, Refused };
// The mark of the parameter's row in the echo list of the window that shows.
TEchoInfoMark ShownEchoInfoMark(int paramNumber);
