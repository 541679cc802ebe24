#include "windows/H7DevAStatusErrorItems.h"

#include <QCoreApplication>

namespace {

QString TrH7DevAStatusErrorItems(const char* text)
{
    return QCoreApplication::translate("TH7DevAStatusErrorFrame", text);
}

QStringList Texts(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << TrH7DevAStatusErrorItems(t);
    while (list.size() < 8)
        list << QStringLiteral("-");
    return list;
}

} // namespace

std::vector<TH7RollOutItem> H7GenericRollOuts()
{
    std::vector<TH7RollOutItem> items {
        { TrH7DevAStatusErrorItems(QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Operating Mode:")), 7, {}, false },
        { TrH7DevAStatusErrorItems(QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Extended Status:")), 6,
          Texts({ QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Maintenance Required"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Device Variable Alert"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Critical Power Failure"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Failure"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Out of Specification"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Function Check") }),
          true },
        { TrH7DevAStatusErrorItems(QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Analog Channel Saturated:")), 10,
          Texts({ QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Secondary Analog Channel Saturated"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Tertiary Analog Channel Saturated"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Quatemary Analog Channel Saturated"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Quinary Analog Channel Saturated") }),
          true },
        { TrH7DevAStatusErrorItems(QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Analog Channel Fixed:")), 13,
          Texts({ QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Secondary Analog Channel Fixed"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Tertiary Analog Channel Fixed"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Quatemary Analog Channel Fixed"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Quinary Analog Channel Fixed") }),
          true },
        { TrH7DevAStatusErrorItems(QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Standardized Status 0:")), 8,
          Texts({ QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Device Variable Simulation Active"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Non-Volatile Memory Defect"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Volatile Memory Defect"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Watchdog Reset Executed"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Power Supply Conditions Out of Range"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Enviromental Conditions Out of Range"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Electronic Defect"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Device Configuration Locked") }),
          true },
        { TrH7DevAStatusErrorItems(QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Standardized Status 1:")), 9,
          Texts({ QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Status Simulation Active"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Discrete Variable Simulation Active"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Event Notification Overflow"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Battery or Power Supply needs Maintenance") }),
          true },
        { TrH7DevAStatusErrorItems(QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Standardized Status 2:")), 11,
          Texts({ QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Sub-Device List Changed"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Duplicate Master Detected"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Sub-Device Mismatch"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Sub-Device with Duplicate IDs Found"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Stale Data Notice") }),
          true },
        { TrH7DevAStatusErrorItems(QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Standardized Status 3:")), 12,
          Texts({ QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Capacity Denied"), "-",
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Bandwidth allocation pending"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Block Transfer Pending"),
                  QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Radio Failure") }),
          true },
    };
    const QString status = TrH7DevAStatusErrorItems(QT_TRANSLATE_NOOP("TH7DevAStatusErrorFrame", "Status %1:"));
    for (int n = 0; n <= 16; ++n) {
        const int byte = n <= 5 ? n : n + 8; // device-specific bytes 0-5, then 14-24
        items.push_back({ status.arg(n), byte, {}, false, true });
    }
    return items;
}

void H7LabelDeviceSpecificBytes(std::vector<TH7RollOutItem>& items, const std::array<QStringList, 6>& bytes)
{
    for (TH7RollOutItem& item : items) {
        if (!item.DeviceSpecific || item.ByteIndex < 0 || item.ByteIndex > 5)
            continue;
        item.Bits = bytes[size_t(item.ByteIndex)];
        item.Enabled = true;
    }
}

TH7ByteView H7ByteView(const TBaseStatusAndErrorHolder* holder, int byteIndex)
{
    TH7ByteView view;
    uint8_t value = 0;
    if (!holder || byteIndex < 0 || !holder->GetValue(byteIndex, value))
        return view;
    if (holder->GetUsedOnEnabledValue(byteIndex)) {
        view.TextEnabled = true;
        view.Hex = QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    }
    for (size_t bit = 0; bit < view.Bits.size(); ++bit)
        view.Bits[bit] = (value >> bit) & 1u;
    return view;
}
