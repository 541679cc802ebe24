/*
 * Builds a form of identity fields and passes the user's edits and clicks to callbacks that the
 * host assigns. Edits go out only while FEventChangeDisabled is false and a callback is set;
 * Refresh clicks need only the callback. The address and text setters raise that flag around their
 * writes, so filled-in values do not come back as edits, while dates go through the picker's
 * ShowValue. The mark beside each field is kept by group in FMarks, where SetGroupLook finds it.
 */
#include "windows/DevIDAndInfoFrame.h"

#include "controls/NumberBoxView.h"
#include "windows/DevIdentityValues.h"
#include "windows/IdentityDateEditView.h"
#include "windows/IdentityMarkView.h"
#include "windows/IdentityTextEditView.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Creates the controls first and connects them last, so the initial range and date set here reach
// no callback. The widgets get parents and are deleted with the frame.
TDevIDAndInfo_Frame::TDevIDAndInfo_Frame(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("DevIDAndInfo_Frame"));
    auto* layout = new QVBoxLayout(this);

    auto* identity = new QGroupBox(tr("Device identity"), this);
    auto* form = new QFormLayout(identity);
    PollingAddressLabel = new QLabel(tr("Device Short HART Address:"), identity);
    PollingAddress = new TIntegerSpinBox(identity);
    // Only the upper bound can change later, through SetDevMaxPossibleAddress; the lower one stays
    // 0.
    PollingAddress->setRange(0, 15);
    // WithIdentityMark sets the mark pointer passed to it and returns the widget to place in the
    // row, so field and mark are laid out together.
    form->addRow(PollingAddressLabel, WithIdentityMark(PollingAddress, FMarks[dsg_PollingAddress]));
    // Each value with its own Refresh, which takes that value alone from the
    // device's answer: an edit waiting in another field stays.
    auto fieldRow = [&](const QString& caption, QWidget* field, TIdentityMark*& mark, QPushButton*& refresh) {
        // refresh and mark are references to the frame's members: the pointers set here are the
        // ones connected below and used by SetGroupLook.
        refresh = new QPushButton(tr("Refresh"), identity);
        auto* row = new QHBoxLayout;
        // The stretch of 1 gives the spare width to the field, and the button keeps its natural
        // size.
        row->addWidget(WithIdentityMark(field, mark), 1);
        row->addWidget(refresh);
        form->addRow(caption, row);
    };
    TagEdit = new QLineEdit(identity);
    SetPackedASCIIEdit(TagEdit, kTagMaxLength);
    fieldRow(tr("Tag:"), TagEdit, FMarks[dsg_Tag], ReadTagGomb);
    DesctriptorEdit = new QLineEdit(identity);
    SetPackedASCIIEdit(DesctriptorEdit, kDescriptorMaxLength);
    fieldRow(tr("Descriptor:"), DesctriptorEdit, FMarks[dsg_Descriptor], ReadDesctriptorGomb);
    DateTimePicker = new TIdentityDateEdit(identity);
    DateTimePicker->setDate(QDate::currentDate());
    fieldRow(tr("Date:"), DateTimePicker, FMarks[dsg_Date], ReadTagAndDescriptorGomb);
    MessageEdit = new QLineEdit(identity);
    SetPackedASCIIEdit(MessageEdit, kMessageMaxLength);
    fieldRow(tr("Message:"), MessageEdit, FMarks[dsg_Message], ReadMessageGomb);
    layout->addWidget(identity);

    DeviceLongTagGroupBox = new QGroupBox(tr("Long tag"), this);
    auto* longTagRow = new QHBoxLayout(DeviceLongTagGroupBox);
    DeviceLongTagEdit = new QLineEdit(DeviceLongTagGroupBox);
    // Only the length is limited here; the packed ASCII setup of the other text fields is not
    // applied to the long tag.
    DeviceLongTagEdit->setMaxLength(kLongTagMaxLength);
    ReadDevLongTagGomb = new QPushButton(tr("Refresh"), DeviceLongTagGroupBox);
    longTagRow->addWidget(WithIdentityMark(DeviceLongTagEdit, FLongTagMark), 1);
    // The copy has to follow WithIdentityMark, which sets FLongTagMark. With it SetGroupLook
    // reaches the long tag like any other group.
    FMarks[dsg_LongTag] = FLongTagMark;
    longTagRow->addWidget(ReadDevLongTagGomb);
    // Matches the initial false of FLongTagUseable; SetDevLongTagUseable(true) brings the group
    // into view.
    DeviceLongTagGroupBox->hide();
    layout->addWidget(DeviceLongTagGroupBox);
    layout->addStretch();
    // Each value, then the button that reads it: the mark boxes the edits
    // sit in came last and would put every Refresh button before its value.
    // Tab goes from the tag through the descriptor to the date, as the three
    // are typed in one go: the tag's and the descriptor's Refresh take a
    // click; the date's follows the date.
    ReadTagGomb->setFocusPolicy(Qt::ClickFocus);
    ReadDesctriptorGomb->setFocusPolicy(Qt::ClickFocus);
    // Each call puts the second widget right after the first, so the pairs must be given as one
    // chain from start to end.
    setTabOrder(PollingAddress, TagEdit);
    setTabOrder(TagEdit, DesctriptorEdit);
    setTabOrder(DesctriptorEdit, DateTimePicker);
    setTabOrder(DateTimePicker, ReadTagAndDescriptorGomb);
    setTabOrder(ReadTagAndDescriptorGomb, MessageEdit);
    setTabOrder(MessageEdit, ReadMessageGomb);
    setTabOrder(ReadMessageGomb, DeviceLongTagEdit);
    setTabOrder(DeviceLongTagEdit, ReadDevLongTagGomb);

    // The cast to uint8_t loses nothing: the minimum is 0 and the maximum is either 15 or a value
    // that came in as uint8_t.
    connect(PollingAddress, &QSpinBox::valueChanged, this, [this](int value) {
        if (!FEventChangeDisabled && OnDevAddressChanged)
            OnDevAddressChanged(this, uint8_t(value));
    });
    // textChanged also fires on setText, unlike textEdited, so the flag tested in EmitText is what
    // separates typing from a setter's write.
    connect(TagEdit, &QLineEdit::textChanged, this, [this](const QString& t) { EmitText(OnDevTagChanged, t); });
    connect(DesctriptorEdit, &QLineEdit::textChanged, this, [this](const QString& t) { EmitText(OnDevDestriptionChanged, t); });
    connect(MessageEdit, &QLineEdit::textChanged, this, [this](const QString& t) { EmitText(OnDevMessageChanged, t); });
    connect(DeviceLongTagEdit, &QLineEdit::textChanged, this, [this](const QString& t) { EmitText(OnDevLongTagChanged, t); });
    // The picker's callback carries no value, so the date is read back here. It may be invalid
    // while the typed text names no date, and the host receives it as such.
    DateTimePicker->OnValueChanged = [this] {
        if (!FEventChangeDisabled && OnDevDateChanged)
            OnDevDateChanged(this, DateTimePicker->date());
    };
    connect(ReadTagGomb, &QPushButton::clicked, this, [this] {
        if (OnTagRefreshButtonClick)
            OnTagRefreshButtonClick(this);
    });
    connect(ReadDesctriptorGomb, &QPushButton::clicked, this, [this] {
        if (OnDestriptionRefreshButtonClick)
            OnDestriptionRefreshButtonClick(this);
    });
    connect(ReadTagAndDescriptorGomb, &QPushButton::clicked, this, [this] {
        if (OnTagDestrDateRefreshButtonClick)
            OnTagDestrDateRefreshButtonClick(this);
    });
    connect(ReadMessageGomb, &QPushButton::clicked, this, [this] {
        if (OnMessageRefreshButtonClick)
            OnMessageRefreshButtonClick(this);
    });
    connect(ReadDevLongTagGomb, &QPushButton::clicked, this, [this] {
        if (OnLongTagRefreshButtonClick)
            OnLongTagRefreshButtonClick(this);
    });
}

// Puts back the earlier flag instead of clearing it, so calls can nest: the outer one saves false,
// an inner one saves true and restores true, and events stay off until the outer one ends. The
// write has to return normally for the flag to be restored.
template <typename F>
void TDevIDAndInfo_Frame::Quietly(F&& write)
{
    const bool was = FEventChangeDisabled;
    FEventChangeDisabled = true;
    write();
    FEventChangeDisabled = was;
}

void TDevIDAndInfo_Frame::SetTextQuietly(QLineEdit* edit, const QString& text)
{
    // The same text again leaves the edit alone: its cursor stays where the user types.
    if (edit->text() != text)
        Quietly([&] { edit->setText(text); });
}

// Calling an empty std::function throws, hence the test for a callback the host has not set.
void TDevIDAndInfo_Frame::EmitText(const TDevStringChangedEvent& event, const QString& text)
{
    if (!FEventChangeDisabled && event)
        event(this, text);
}

uint8_t TDevIDAndInfo_Frame::DevAddress() const
{
    return uint8_t(PollingAddress->value());
}

// The spin box clamps to its range: with a maximum of 15, a value of 20 shows as 15. A host that
// needs larger addresses has to raise the maximum first.
void TDevIDAndInfo_Frame::SetDevAddress(uint8_t value)
{
    if (PollingAddress->value() != value)
        Quietly([&] { PollingAddress->setValue(value); });
}

uint8_t TDevIDAndInfo_Frame::DevMaxPossibleAddress() const
{
    return uint8_t(PollingAddress->maximum());
}

void TDevIDAndInfo_Frame::SetDevMaxPossibleAddress(uint8_t value)
{
    // A lower maximum may clamp the shown address: that is no user edit.
    Quietly([&] { PollingAddress->setMaximum(value); });
}

QString TDevIDAndInfo_Frame::DevTag() const
{
    return TagEdit->text();
}

void TDevIDAndInfo_Frame::SetDevTag(const QString& value)
{
    SetTextQuietly(TagEdit, value);
}

QString TDevIDAndInfo_Frame::DevDesctription() const
{
    return DesctriptorEdit->text();
}

void TDevIDAndInfo_Frame::SetDevDesctription(const QString& value)
{
    SetTextQuietly(DesctriptorEdit, value);
}

QDate TDevIDAndInfo_Frame::DevDate() const
{
    return DateTimePicker->date();
}

void TDevIDAndInfo_Frame::SetDevDate(const QDate& value)
{
    SetDevDateValue(TIdentityDate::Of(value));
}

void TDevIDAndInfo_Frame::SetDevDateValue(const TIdentityDate& value)
{
    DateTimePicker->ShowValue(value);
}

QString TDevIDAndInfo_Frame::DevMessage() const
{
    return MessageEdit->text();
}

void TDevIDAndInfo_Frame::SetDevMessage(const QString& value)
{
    SetTextQuietly(MessageEdit, value);
}

QString TDevIDAndInfo_Frame::DevLongTag() const
{
    return DeviceLongTagEdit->text();
}

void TDevIDAndInfo_Frame::SetDevLongTag(const QString& value)
{
    SetTextQuietly(DeviceLongTagEdit, value);
}

void TDevIDAndInfo_Frame::SetDevLongTagUseable(bool value)
{
    // Kept apart from the widget's own state: isVisible() is also false while the whole page is
    // hidden, even when the long tag is usable.
    FLongTagUseable = value;
    DeviceLongTagGroupBox->setVisible(value);
}

void TDevIDAndInfo_Frame::SetAddressCaption(const QString& text)
{
    PollingAddressLabel->setText(text);
}

void TDevIDAndInfo_Frame::SetGroupLook(TDevSettingsGroup group, TMyImageIndexType look, const QString& reason)
{
    // A group without a field on this page has a null slot and is skipped. The group is used as an
    // unchecked array index, so it must be below kDevSettingsGroupCount.
    if (TIdentityMark* mark = FMarks[group])
        mark->ShowLook(look, reason);
}
