#pragma once
// The echo page of the KR610 programming window: the P350 page with the
// KR610 echo window, which does not read on its first show.
#include "echomap/P350EchoListMapFrame.h"

class TKR610EchoListMapFrame : public TP350EchoListMapFrame {
    Q_OBJECT
public:
    explicit TKR610EchoListMapFrame(QWidget* parent = nullptr);

protected:
    TP350EchoListMapWForm* NewModelWindow() override;
    bool RefreshAtFirstStart() const override { return false; }
};
