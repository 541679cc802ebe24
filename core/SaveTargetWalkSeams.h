#pragma once
// The walk's test seams, set only through the test scopes of SafeFileSave.h
// and InPlaceFile.h; the savers include SaveTargetWalk.h without them.
#include <QString>

#include <functional>

namespace savewalk {

void SetLinkOwnerSeam(long uid);
long LinkOwnerSeam();
void SetFileOwnerSeam(long uid);
long FileOwnerSeam();
using TWalkHook = std::function<void(const QString& folder)>;
void SetWalkHook(TWalkHook hook);
TWalkHook WalkHook();

} // namespace savewalk
