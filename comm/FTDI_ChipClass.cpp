/*
 * Finds USB serial adapters through udev and keeps those of the FTDI kind as a list of device
 * items. A source delivers raw nodes, FillDeviceList filters them and writes them into the items,
 * and RefreshDeviceInfoList does this for the object's own list. Opening a device touches no
 * hardware: it only remembers the index and the port name, from which GetComPortNum later takes
 * the number. The order is therefore refresh, open by index, ask for the number, close. In a build
 * without udev the default source is never available, and these calls then fail or do nothing.
 */
#include "comm/FTDI_ChipClass.h"

#include "comm/CommItemField.h"

#include <QFile>
#include <QRegularExpression>

#ifdef TARVO_HAVE_UDEV
#include <libudev.h>
#endif

ftdiDeviceChipType FTDIChipTypeFromDriverNumber(int number)
{
    // Accepts 0, 2 and 4 to 9; the gaps 1 and 3 and anything outside give the unknown type, so the
    // cast cannot produce a value outside these.
    if (number == 0 || number == 2 || (number >= 4 && number <= 9))
        return static_cast<ftdiDeviceChipType>(number);
    return ftdiDeviceUnknown;
}

// The match is exact: 0x0600 gives ftdiDevice232R, while 0x0601 falls through to unknown.
// FillDeviceList passes the result on to FTDIChipTypeFromDriverNumber.
int FTDIDriverNumberFromBcdDevice(uint16_t bcdDevice)
{
    switch (bcdDevice) {
    case 0x0400: return ftdiDevice232BM;
    case 0x0200: return ftdiDevice232AM;
    case 0x0500: return ftdiDevice2232C;
    case 0x0600: return ftdiDevice232R;
    case 0x0700: return ftdiDevice2232H;
    case 0x0800: return ftdiDevice4232H;
    case 0x0900: return ftdiDevice232H;
    case 0x1000: return ftdiDeviceXSeries;
    default: return ftdiDeviceUnknown;
    }
}

#ifdef TARVO_HAVE_UDEV
namespace {

QString SysAttr(udev_device* dev, const char* name)
{
    // A null device and a missing attribute both give an empty string, so callers need no check of
    // their own.
    const char* v = dev ? udev_device_get_sysattr_value(dev, name) : nullptr;
    return v ? QString::fromUtf8(v).trimmed() : QString();
}

uint16_t HexAttr(udev_device* dev, const char* name)
{
    bool ok = false;
    // sysfs writes these values in hex without a prefix: "0403" becomes 0x0403. Text that is
    // missing or not a number gives 0.
    const uint v = SysAttr(dev, name).toUInt(&ok, 16);
    return ok ? static_cast<uint16_t>(v) : 0;
}

// A serial port opened through QSerialPort or another UUCP-style user leaves a lock file.
bool HasLockFile(const QString& ttyName)
{
    // For ttyUSB0 the name is "LCK..ttyUSB0"; a file in either directory is enough.
    return QFile::exists(QStringLiteral("/run/lock/LCK..") + ttyName)
        || QFile::exists(QStringLiteral("/var/lock/LCK..") + ttyName);
}

class TUdevUsbSerialSource : public TUsbSerialSource {
public:
    TUdevUsbSerialSource()
        : FUdev(udev_new())
    {
    }
    ~TUdevUsbSerialSource() override
    {
        if (FUdev)
            udev_unref(FUdev);
    }
    // udev_new can fail; the source then stays usable as an object but reports itself unavailable,
    // and Enumerate returns false.
    bool Available() const override { return FUdev != nullptr; }

    bool Enumerate(QList<TUsbSerialNode>& out) const override
    {
        out.clear();
        if (!FUdev)
            return false;
        udev_enumerate* en = udev_enumerate_new(FUdev);
        if (!en)
            return false;
        udev_enumerate_add_match_subsystem(en, "tty");
        if (udev_enumerate_scan_devices(en) < 0) {
            udev_enumerate_unref(en);
            return false;
        }
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(en))
        {
            udev_device* dev = udev_device_new_from_syspath(FUdev, udev_list_entry_get_name(entry));
            // A device can vanish between the scan and this lookup; it is skipped and the scan
            // goes on.
            if (!dev)
                continue;
            // A tty without a USB device above it, such as a built-in port, has no such parent and
            // is passed over. The parents belong to dev: they are not released separately and must
            // not be used after dev is.
            udev_device* usb = udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_device");
            if (usb) {
                TUsbSerialNode node;
                node.ttyName = QString::fromUtf8(udev_device_get_sysname(dev));
                // The serial driver is bound to the interface, not to the USB device as a whole,
                // so its name is read there.
                udev_device* intf = udev_device_get_parent_with_subsystem_devtype(dev, "usb", "usb_interface");
                const char* drv = intf ? udev_device_get_driver(intf) : nullptr;
                node.driver = drv ? QString::fromUtf8(drv) : QString();
                node.vendorId = HexAttr(usb, "idVendor");
                node.productId = HexAttr(usb, "idProduct");
                node.bcdDevice = HexAttr(usb, "bcdDevice");
                node.product = SysAttr(usb, "product");
                node.serial = SysAttr(usb, "serial");
                node.busNum = SysAttr(usb, "busnum").toUInt();
                node.devNum = SysAttr(usb, "devnum").toUInt();
                node.heldByOther = HasLockFile(node.ttyName);
                out.append(node);
            }
            // Runs for skipped ttys too, since each lookup above took a reference.
            udev_device_unref(dev);
        }
        udev_enumerate_unref(en);
        return true;
    }

private:
    udev* FUdev;
};

} // namespace

std::unique_ptr<TUsbSerialSource> CreateUdevUsbSerialSource()
{
    return std::make_unique<TUdevUsbSerialSource>();
}
#else
namespace {
// Serves builds without udev: FillDeviceList stops at Available and leaves its list alone.
class TNoUsbSerialSource : public TUsbSerialSource {
public:
    bool Available() const override { return false; }
    bool Enumerate(QList<TUsbSerialNode>& out) const override
    {
        out.clear();
        return false;
    }
};
} // namespace

std::unique_ptr<TUsbSerialSource> CreateUdevUsbSerialSource()
{
    return std::make_unique<TNoUsbSerialSource>();
}
#endif

// ---- TFTDI_DeviceNodeItem

TFTDI_DeviceNodeItem::TFTDI_DeviceNodeItem(TMyCollection* collection)
    : TBaseItem(collection)
{
}

void TFTDI_DeviceNodeItem::SetFlags(uint32_t v) { SetItemField(this, FFlags, v); }
void TFTDI_DeviceNodeItem::SetDeviceType(ftdiDeviceChipType v) { SetItemField(this, FDeviceType, v); }
void TFTDI_DeviceNodeItem::SetID(uint32_t v) { SetItemField(this, FID, v); }
void TFTDI_DeviceNodeItem::SetLocID(uint32_t v) { SetItemField(this, FLocID, v); }
void TFTDI_DeviceNodeItem::SetProductID(uint16_t v) { SetItemField(this, FProductID, v); }
void TFTDI_DeviceNodeItem::SetVendorID(uint16_t v) { SetItemField(this, FVendorID, v); }
// Cut to the maximum length before it is stored; the description is handled likewise.
void TFTDI_DeviceNodeItem::SetSerialNumber(const QString& v) { SetItemField(this, FSerialNumber, v.left(FTDI_SerialNumberMaxLen)); }
void TFTDI_DeviceNodeItem::SetDescription(const QString& v) { SetItemField(this, FDescription, v.left(FTDI_DescriptionMaxLen)); }
void TFTDI_DeviceNodeItem::SetDeviceHandle(uint32_t v) { SetItemField(this, FftDeviceHandle, v); }
void TFTDI_DeviceNodeItem::SetComportName(const QString& v) { SetItemField(this, FComportName, v); }

bool TFTDI_DeviceNodeItem::AssignTo(TPersistent* dest) const
{
    // A destination of another type is left to the base class to accept or refuse.
    auto* d = dynamic_cast<TFTDI_DeviceNodeItem*>(dest);
    if (!d)
        return TBaseItem::AssignTo(dest);
    TBaseItem::AssignTo(dest);
    // The fields are written directly instead of through the setters, and one change notice
    // follows after the last of them.
    d->FFlags = FFlags;
    d->FDeviceType = FDeviceType;
    d->FID = FID;
    d->FLocID = FLocID;
    d->FProductID = FProductID;
    d->FVendorID = FVendorID;
    d->FSerialNumber = FSerialNumber;
    d->FDescription = FDescription;
    d->FftDeviceHandle = FftDeviceHandle;
    d->FComportName = FComportName;
    d->DoChanged(false);
    return true;
}

void TFTDI_DeviceNodeItems::SetCount(int value)
{
    if (value < 0)
        value = 0;
    // Items are added and removed at the end only, so the lower ones keep their data: going from 3
    // to 1 deletes index 2, then 1. A negative count empties the list.
    BeginUpdate();
    while (Count() < value)
        Add();
    while (Count() > value)
        Delete(Count() - 1);
    EndUpdate();
}

// ---- TFTDIChipClass

TFTDIChipClass::TFTDIChipClass(QObject* owner, std::unique_ptr<TUsbSerialSource> source)
    : TMyComponent(owner)
    , FSource(source ? std::move(source) : CreateUdevUsbSerialSource())
    , FDeviceList(std::make_unique<TFTDI_DeviceNodeItems>(this))
{
}

TFTDIChipClass::~TFTDIChipClass() = default;

bool TFTDIChipClass::CheckDllFileExists() const
{
    return FSource && FSource->Available();
}

bool TFTDIChipClass::FillDeviceList(const TUsbSerialSource& source, TFTDI_DeviceNodeItems& list)
{
    if (!source.Available())
        return false;
    QList<TUsbSerialNode> nodes;
    if (!source.Enumerate(nodes))
        return false;
    QList<TUsbSerialNode> ftdi;
    // Either sign is enough: an adapter with another vendor number still counts when the ftdi_sio
    // driver runs it.
    for (const TUsbSerialNode& n : nodes)
        if (n.vendorId == FTDI_VendorID || n.driver == QLatin1String("ftdi_sio"))
            ftdi.append(n);
    // Like the failures above, this returns before the list is touched, so the former items
    // remain.
    if (ftdi.isEmpty())
        return false;

    // Both update brackets must be closed again, so a new early return must not be placed between
    // them.
    list.BeginUpdate();
    list.SetCount(static_cast<int>(ftdi.size()));
    for (int i = 0; i < ftdi.size(); ++i) {
        const TUsbSerialNode& n = ftdi[i];
        TFTDI_DeviceNodeItem* item = list.GetItem(i);
        item->BeginUpdate();
        item->SetFlags(n.heldByOther ? FTDI_FlagOpened : 0);
        // A device another program holds keeps what the last pass knew of it.
        if (!n.heldByOther) {
            item->SetDeviceType(FTDIChipTypeFromDriverNumber(FTDIDriverNumberFromBcdDevice(n.bcdDevice)));
            // Vendor in the upper half, product in the lower: 0x0403 and 0x6001 give 0x04036001.
            item->SetID((uint32_t(n.vendorId) << 16) | n.productId);
            // Bus in the upper half, device number in the lower: bus 1, device 5 gives 0x00010005.
            // The mask keeps the device number out of the bus half.
            item->SetLocID((n.busNum << 16) | (n.devNum & 0xFFFF));
            item->SetSerialNumber(n.serial);
            item->SetDescription(n.product);
            item->SetDeviceHandle(0);
            item->SetProductID(n.productId);
            item->SetVendorID(n.vendorId);
            item->SetComportName(n.ttyName);
        }
        item->EndUpdate();
    }
    list.EndUpdate();
    return true;
}

bool TFTDIChipClass::RefreshDeviceInfoList()
{
    if (!FSource || !FillDeviceList(*FSource, *FDeviceList))
        return false;
    // Updated only after a successful pass; a failed one leaves both the count and the list.
    fDeviceCountOld = FDeviceList->Count();
    return true;
}

bool TFTDIChipClass::OpenDeviceByIndex(int devItemIndex)
{
    if (!CheckDllFileExists())
        return false;
    // Only one device can be open at a time; CloseDevice must come before the next open.
    if (FConnected) {
        qWarning("TFTDIChipClass.OpenDeviceByIndex: Already open");
        return false;
    }
    const TFTDI_DeviceNodeItem* item = FDeviceList->GetItem(devItemIndex);
    if (!item)
        return false;
    FOpenIndex = devItemIndex;
    FConnected = true;
    // The name is kept apart from the item, so a later refresh of the list does not change what
    // GetComPortNum answers.
    FConnectedComportName = item->ComportName();
    return true;
}

void TFTDIChipClass::CloseDevice()
{
    if (!CheckDllFileExists())
        return;
    if (!FConnected) {
        qWarning("TFTDIChipClass.CloseDevice: Not open");
        return;
    }
    // These three fields change together: not connected goes with index -1 and an empty name.
    FConnected = false;
    FOpenIndex = -1;
    FConnectedComportName.clear();
}

int TFTDIChipClass::GetComPortNum() const
{
    if (!CheckDllFileExists())
        return -1;
    if (!FConnected) {
        qWarning("TFTDIChipClass.GetComPortNum: Not open");
        return -1;
    }
    static const QRegularExpression trailingDigits(QStringLiteral("(\\d+)$"));
    const QRegularExpressionMatch m = trailingDigits.match(FConnectedComportName);
    // "ttyUSB3" gives 3. Zero is a real port number, so -1 stands for each failure: no source,
    // nothing open, or a name without digits at its end.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
