#pragma once
// The simulated TQM719 modem behind the scripted Bluetooth LE platform: every
// written frame goes to the modem and its answer comes back in notifications.
#include "FakeBluetoothLEBackend.h"
#include "comm/TQM719ComPort.h"
#include "sim/TQM719Modem.h"

#include <memory>

class TSilentHart : public sim::LinePeer {
public:
    void Receive(const uint8_t*, size_t, sim::Clock::time_point, std::vector<sim::PeerExchange>&) override {}
};

// Answers come back in notifications of ChunkSize bytes.
class TModemBehindBLE : public TFakeBluetoothLEBackend {
public:
    explicit TModemBehindBLE(sim::TQM719Modem& modem)
        : FModem(modem)
    {
    }
    int ChunkSize = 20;
    bool Answers = true;
    QList<int> NotificationSizes;

    bool Write(const QUuid& service, const QUuid& characteristic, const QByteArray& value) override
    {
        if (!TFakeBluetoothLEBackend::Write(service, characteristic, value))
            return false;
        std::vector<sim::PeerExchange> out;
        FModem.Receive(reinterpret_cast<const uint8_t*>(value.constData()), size_t(value.size()), sim::Clock::now(), out);
        for (const sim::PeerExchange& e : out)
            if (e.reply && Answers)
                SendInChunks(QByteArray(reinterpret_cast<const char*>(e.reply->data()), qsizetype(e.reply->size())));
        return true;
    }
    // All parts in one go: a loaded machine cannot stretch the pause between them past the gap.
    void SendInChunks(const QByteArray& answer)
    {
        QTimer::singleShot(0, QCoreApplication::instance(), [this, answer] {
            for (qsizetype at = 0; at < answer.size(); at += ChunkSize) {
                const QByteArray part = answer.mid(at, ChunkSize);
                NotificationSizes.append(int(part.size()));
                Notify(part);
            }
        });
    }

private:
    sim::TQM719Modem& FModem;
};

// A platform that lists the modem under one identifier with the maker's service.
inline void ListModemAs(TFakeBluetoothLEBackend& backend, const QString& identifier)
{
    backend.Devices = { { identifier, QStringLiteral("TQM719"), true } };
    backend.Services = { { zorble::ServiceUUID,
        { { zorble::ReadCharacteristicUUID, bleProp_Read | bleProp_Notify },
            { zorble::WriteCharacteristicUUID, bleProp_Write } } } };
}
