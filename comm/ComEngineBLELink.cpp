/*
 * Joins a transport engine to its Bluetooth LE link. The constructor hooks the link's callbacks,
 * so log rows, connection events and received bytes flow into the engine, while Write and
 * ReconnectForFrame carry frames and reconnect requests the other way. InstallBluetoothLELink
 * builds the pair and hands ownership to the engine.
 */
#include "comm/ComEngineBLELink.h"

#include "comm/ComLog.h"

TComEngineBLELink::TComEngineBLELink(TComEngine* engine, std::unique_ptr<TBluetoothLEBackend> backend)
    : FEngine(engine)
    , FLink(std::move(backend))
{
    FLink.OnLog = [this](const QString& tag, const QString& text) {
        // The log is looked up for each row; with none attached, the row is dropped.
        if (TComLog* log = FEngine->LogForm())
            log->Add_Log(tag, text, LogClass_AutoByClassName);
    };
    FLink.OnStartConnecting = [this] { CallNotify(FEngine->OnStartConnecting, FEngine); };
    FLink.OnConnectingEnd = [this](bool ok) {
        if (FEngine->OnConnectingEnd)
            FEngine->OnConnectingEnd(FEngine, ok);
    };
    FLink.OnError = [this](const QString& text) {
        if (FEngine->OnError)
            FEngine->OnError(FEngine, text);
    };
    FLink.OnMessage = [this](const QString& text) {
        if (FEngine->OnMessage)
            FEngine->OnMessage(FEngine, text);
    };
    FLink.OnDisconnected = [this] { CallNotify(FEngine->OnDisconnected, FEngine); };
    FLink.OnReceived = [this](const QByteArray& bytes) {
        FEngine->LinkBytesReceived(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    };
    // The held frame is the engine's transmit buffer.
    FLink.OnPendingSend = [this](const QByteArray&) { FEngine->SendPendingFrame(); };
}

int TComEngineBLELink::Write(const uint8_t* buffer, int count)
{
    if (count <= 0 || !FLink.LinkUsable())
        return 0;
    // The result is all or nothing: either count or 0, never a partial length.
    return FLink.WriteFrame(QByteArray(reinterpret_cast<const char*>(buffer), count)) ? count : 0;
}

bool TComEngineBLELink::ReconnectForFrame()
{
    if (!FLink.BluetoothBLSettings()->EnabledAutoReConnect())
        return false;
    // Set before Open, so the request to send the held frame is in place however soon the
    // connection completes.
    FLink.SetSendDataBytesAfterConnectOn(true);
    FLink.Open(true);
    return true;
}

TComEngineBLELink* InstallBluetoothLELink(TComEngine& engine, std::unique_ptr<TBluetoothLEBackend> backend)
{
    auto link = std::make_unique<TComEngineBLELink>(&engine, backend ? std::move(backend) : CreateQtBluetoothLEBackend());
    // Taken before the move empties link; the engine owns the object, so the caller must not
    // delete it.
    TComEngineBLELink* raw = link.get();
    engine.SetBLELink(std::move(link));
    return raw;
}
