/*
 * Supplies the echo page's model window: a KR610 echo window, created without a parent.
 */
#include "echomap/KR610EchoListMapFrame.h"

#include "echomap/KR610EchoListMapWForm.h"

TKR610EchoListMapFrame::TKR610EchoListMapFrame(QWidget* parent)
    : TP350EchoListMapFrame(parent)
{
}

TP350EchoListMapWForm* TKR610EchoListMapFrame::NewModelWindow() { return new TKR610EchoListMapWForm(nullptr); }
