#pragma once
// The basic page of a device's HART identity: short address, tag,
// descriptor, date, message and long tag, with Refresh buttons. It only shows
// values and reports edits and clicks; its host does the device work.
// Filling it through the setters raises no change event.
#include "windows/HARTGenericPrgRules.h"

#include <QDate>
#include <QFrame>

#include <array>
#include <cstdint>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TIdentityDateEdit;
class TIdentityMark;
struct TIdentityDate;

using TDevAddressChangedEvent = std::function<void(QObject* Sender, uint8_t NewAddress)>;
using TDevStringChangedEvent = std::function<void(QObject* Sender, const QString& NewText)>;
using TDevDateChangedEvent = std::function<void(QObject* Sender, const QDate& NewDate)>;
using TButtonClickEvent = std::function<void(QObject* Sender)>;

class TDevIDAndInfo_Frame : public QFrame {
    Q_OBJECT
public:
    explicit TDevIDAndInfo_Frame(QWidget* parent = nullptr);

    uint8_t DevAddress() const;
    void SetDevAddress(uint8_t value);
    uint8_t DevMaxPossibleAddress() const;
    void SetDevMaxPossibleAddress(uint8_t value);
    QString DevTag() const;
    void SetDevTag(const QString& value);
    QString DevDesctription() const;
    void SetDevDesctription(const QString& value);
    // The date typed; invalid while the text names no date the device keeps.
    QDate DevDate() const;
    // Today when the picker cannot take the date.
    void SetDevDate(const QDate& value);
    // A held date: a refused text shows as it was typed.
    void SetDevDateValue(const TIdentityDate& value);
    QString DevMessage() const;
    void SetDevMessage(const QString& value);
    QString DevLongTag() const;
    void SetDevLongTag(const QString& value);
    bool DevLongTagUseable() const { return FLongTagUseable; }
    void SetDevLongTagUseable(bool value);
    // The maker's window names the address differently.
    void SetAddressCaption(const QString& text);
    // The mark of a group's field, as the host's identification page shows it
    // (the final assembly number has no field here).
    void SetGroupLook(TDevSettingsGroup group, TMyImageIndexType look, const QString& reason);
    TIdentityMark* GroupMark(TDevSettingsGroup group) const { return FMarks[group]; }
    TIdentityMark* LongTagMark() const { return FLongTagMark; }

    TDevAddressChangedEvent OnDevAddressChanged;
    TDevStringChangedEvent OnDevTagChanged;
    TDevStringChangedEvent OnDevDestriptionChanged;
    TDevDateChangedEvent OnDevDateChanged;
    TDevStringChangedEvent OnDevMessageChanged;
    TDevStringChangedEvent OnDevLongTagChanged;
    TButtonClickEvent OnTagRefreshButtonClick;
    TButtonClickEvent OnDestriptionRefreshButtonClick;
    // The date's Refresh (the one Refresh of the three once, hence its name).
    TButtonClickEvent OnTagDestrDateRefreshButtonClick;
    TButtonClickEvent OnMessageRefreshButtonClick;
    TButtonClickEvent OnLongTagRefreshButtonClick;

    QSpinBox* PollingAddressEdit() const { return PollingAddress; }
    QLineEdit* TagLineEdit() const { return TagEdit; }
    QLineEdit* DescriptorLineEdit() const { return DesctriptorEdit; }
    QLineEdit* MessageLineEdit() const { return MessageEdit; }
    QLineEdit* LongTagLineEdit() const { return DeviceLongTagEdit; }
    TIdentityDateEdit* DatePicker() const { return DateTimePicker; }
    QPushButton* TagRefreshButton() const { return ReadTagGomb; }
    QPushButton* DescriptorRefreshButton() const { return ReadDesctriptorGomb; }
    QPushButton* DateRefreshButton() const { return ReadTagAndDescriptorGomb; }
    QPushButton* MessageRefreshButton() const { return ReadMessageGomb; }
    QPushButton* LongTagRefreshButton() const { return ReadDevLongTagGomb; }
    QGroupBox* LongTagGroup() const { return DeviceLongTagGroupBox; }

private:
    // Runs a setter's control write without raising the frame's events.
    template <typename F>
    void Quietly(F&& write);
    void SetTextQuietly(QLineEdit* edit, const QString& text);
    void EmitText(const TDevStringChangedEvent& event, const QString& text);

    QLabel* PollingAddressLabel = nullptr;
    QSpinBox* PollingAddress = nullptr;
    QLineEdit* TagEdit = nullptr;
    QPushButton* ReadTagGomb = nullptr;
    QLineEdit* DesctriptorEdit = nullptr;
    QPushButton* ReadDesctriptorGomb = nullptr;
    TIdentityDateEdit* DateTimePicker = nullptr;
    QPushButton* ReadTagAndDescriptorGomb = nullptr; // the date's
    QLineEdit* MessageEdit = nullptr;
    QPushButton* ReadMessageGomb = nullptr;
    QGroupBox* DeviceLongTagGroupBox = nullptr;
    QLineEdit* DeviceLongTagEdit = nullptr;
    QPushButton* ReadDevLongTagGomb = nullptr;
    std::array<TIdentityMark*, kDevSettingsGroupCount> FMarks {};
    TIdentityMark* FLongTagMark = nullptr;
    bool FEventChangeDisabled = false;
    bool FLongTagUseable = false;
};
