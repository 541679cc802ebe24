/*
 * Hands out the node list from a state shared with the test, so the test can attach or remove
 * devices after the source has been given away. FtdiNode builds a filled-in node for that list.
 */
#pragma once
// A udev stand-in: the USB serial tty nodes a test says are attached.
#include "comm/FTDI_ChipClass.h"

#include <memory>

class TFakeUsbSerialSource : public TUsbSerialSource {
public:
    struct TState {
        bool Available = true;
        bool Fails = false;
        QList<TUsbSerialNode> Nodes;
    };
    explicit TFakeUsbSerialSource(std::shared_ptr<TState> state)
        : FState(std::move(state))
    {
    }
    bool Available() const override { return FState->Available; }
    bool Enumerate(QList<TUsbSerialNode>& out) const override
    {
        // A failure also empties the caller's list.
        out = FState->Fails ? QList<TUsbSerialNode>() : FState->Nodes;
        return !FState->Fails;
    }

private:
    std::shared_ptr<TState> FState;
};

// Bus and device number are fixed and the serial has a default, so nodes that must be told apart
// by serial need their own.
inline TUsbSerialNode FtdiNode(const QString& tty, const QString& product, uint16_t bcd = 0x0600,
    const QString& serial = QStringLiteral("FT123456"))
{
    TUsbSerialNode n;
    n.ttyName = tty;
    n.driver = QStringLiteral("ftdi_sio");
    n.vendorId = 0x0403;
    n.productId = 0x6001;
    n.bcdDevice = bcd;
    n.product = product;
    n.serial = serial;
    n.busNum = 1;
    n.devNum = 7;
    return n;
}
