#pragma once
// Chooses Qt's own event dispatcher over the glib one; call before the
// application object is made.
//
// The glib dispatcher wakes itself through an eventfd each time a socket
// notifier is switched on or off, and the serial port does so twice per
// answer: that doubled the system calls of every HART exchange. All dialogs
// of the program are Qt's own widgets, so nothing needs the glib loop.
// QT_NO_GLIB set by the user (even empty) is left as it is.
#include <QByteArray>
#include <QtGlobal>

inline void UsePlainEventDispatcher()
{
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}
