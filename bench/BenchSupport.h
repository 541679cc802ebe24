#pragma once
// What benchmarks that drive the event loop share.
#include <QCoreApplication>

// The transport and the network need an application object for their timers.
inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tarvo_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
}
