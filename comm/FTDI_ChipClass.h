#pragma once
// The FTDI USB-serial chips attached to the PC, with the facts the modem table
// needs: IDs, chip type, USB product string and the tty node. On Linux the
// facts come from udev/sysfs; the device is never opened or detached from its
// kernel driver (that would remove its /dev/ttyUSB node).
#include "core/BaseItem.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

enum ftdiDeviceChipType {
    ftdiDevice232BM,
    ftdiDevice232AM,
    ftdiDevice100AX,
    ftdiDeviceUnknown,
    ftdiDevice2232C,
    ftdiDevice232R,
    ftdiDevice2232H,
    ftdiDevice4232H,
    ftdiDevice232H,
    ftdiDeviceXSeries
};

// The driver's chip type number: 0, 2 and 4..9 keep their value, the rest is unknown.
ftdiDeviceChipType FTDIChipTypeFromDriverNumber(int number);
// Chip type number from the USB descriptor's bcdDevice (FTDI's release numbers).
int FTDIDriverNumberFromBcdDevice(uint16_t bcdDevice);

constexpr uint16_t FTDI_VendorID = 0x0403;
constexpr int FTDI_SerialNumberMaxLen = 16;
constexpr int FTDI_DescriptionMaxLen = 64;
// Flag bit 0: another process has the device open.
constexpr uint32_t FTDI_FlagOpened = 0x1;

// One USB serial tty node as the system describes it.
struct TUsbSerialNode {
    QString ttyName; // "ttyUSB0"
    QString driver; // kernel driver of the USB interface ("ftdi_sio")
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t bcdDevice = 0;
    QString product;
    QString serial;
    uint32_t busNum = 0;
    uint32_t devNum = 0;
    bool heldByOther = false;
};

// Where the USB serial facts come from (udev in the program, a table in tests).
class TUsbSerialSource {
public:
    virtual ~TUsbSerialSource() = default;
    virtual bool Available() const = 0;
    // Fills out with every USB serial tty node; false when the source failed.
    virtual bool Enumerate(QList<TUsbSerialNode>& out) const = 0;
};

// The libudev source; reports itself unavailable when built without libudev
// or when udev cannot be reached.
std::unique_ptr<TUsbSerialSource> CreateUdevUsbSerialSource();

class TFTDI_DeviceNodeItem : public TBaseItem {
public:
    explicit TFTDI_DeviceNodeItem(TMyCollection* collection);

    uint32_t Flags() const { return FFlags; }
    void SetFlags(uint32_t v);
    ftdiDeviceChipType DeviceType() const { return FDeviceType; }
    void SetDeviceType(ftdiDeviceChipType v);
    // Vendor ID in the high word, product ID in the low word.
    uint32_t ID() const { return FID; }
    void SetID(uint32_t v);
    uint32_t LocID() const { return FLocID; }
    void SetLocID(uint32_t v);
    uint16_t ProductID() const { return FProductID; }
    void SetProductID(uint16_t v);
    uint16_t VendorID() const { return FVendorID; }
    void SetVendorID(uint16_t v);
    QString SerialNumber() const { return FSerialNumber; }
    void SetSerialNumber(const QString& v); // cut to 16 characters
    QString Description() const { return FDescription; }
    void SetDescription(const QString& v); // cut to 64 characters
    uint32_t DeviceHandle() const { return FftDeviceHandle; }
    void SetDeviceHandle(uint32_t v);
    QString ComportName() const { return FComportName; }
    void SetComportName(const QString& v);

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    uint32_t FFlags = 0;
    ftdiDeviceChipType FDeviceType = ftdiDeviceUnknown;
    uint32_t FID = 0;
    uint32_t FLocID = 0;
    uint16_t FProductID = 0;
    uint16_t FVendorID = 0;
    QString FSerialNumber;
    QString FDescription;
    uint32_t FftDeviceHandle = 0;
    QString FComportName;
};

class TFTDI_DeviceNodeItems : public TBaseItemsOf<TFTDI_DeviceNodeItem> {
public:
    using TBaseItemsOf<TFTDI_DeviceNodeItem>::TBaseItemsOf;
    // Adds items at the end or deletes the last ones.
    void SetCount(int value);
};

class TFTDIChipClass : public TMyComponent {
public:
    // Without a source the udev one is used.
    explicit TFTDIChipClass(QObject* owner = nullptr, std::unique_ptr<TUsbSerialSource> source = {});
    ~TFTDIChipClass() override;

    // The device facts can be read (libudev present and reachable).
    bool CheckDllFileExists() const;
    // Rebuilds the list; false without a source, without an FTDI device or on failure.
    bool RefreshDeviceInfoList();
    // "Opening" only selects the item: the chip is never touched.
    bool OpenDeviceByIndex(int devItemIndex);
    void CloseDevice();
    // Number of the selected device's tty node (ttyUSB3 gives 3); -1 when none.
    int GetComPortNum() const;

    TFTDI_DeviceNodeItems* FTDI_DeviceInfoList() const { return FDeviceList.get(); }
    bool Connected() const { return FConnected; }
    QString ConncetedComportName() const { return FConnectedComportName; }

    // Builds a device list from source facts (used by the scan thread on its own list).
    static bool FillDeviceList(const TUsbSerialSource& source, TFTDI_DeviceNodeItems& list);
    const TUsbSerialSource* Source() const { return FSource.get(); }

private:
    std::unique_ptr<TUsbSerialSource> FSource;
    std::unique_ptr<TFTDI_DeviceNodeItems> FDeviceList;
    int fDeviceCountOld = 0;
    int FOpenIndex = -1;
    bool FConnected = false;
    QString FConnectedComportName;
};
