/*
 * Ties a combo box to one parameter item. A refresh reloads the entries when the item's selected
 * list has changed, applies the item's look and selects the entry carrying the item's value. A
 * user's choice goes the other way through Change, which writes at once or leaves the write to
 * focusOutEvent. Both directions meet in the binding's event lock: a refresh that finds it held
 * returns without touching the box.
 */
#include "controls/MyPHComboBoxView.h"

#include "controls/CaptionValueEntries.h"
#include "controls/MyPHComboBoxRules.h"
#include "controls/ParamInputCheck.h"
#include "core/BaseParamItem.h"
#include "core/ParameterHolderV3.h"
#include "core/TextFormat.h"

#include <cmath>

TPHCustomComboBox::TPHCustomComboBox(QWidget* parent, bool aExternalSettings)
    : TPHBoundControl<TMyBaseCustomComboBox>(parent, aExternalSettings)
{
    SetCaptionValueMode(true);
    SetCaptionValueSeparator(QLatin1Char('='));
    // A user's choice writes first, then the form hears of it.
    disconnect(this, &QComboBox::activated, this, nullptr);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so selections
    // made by a refresh do not enter Change by this connection.
    connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

void TPHCustomComboBox::SetUseValueNameList(bool aUse)
{
    if (FUseValueNameList == aUse)
        return;
    FUseValueNameList = aUse;
    if (aUse) {
        // Forgets the loaded list, so that if no item is bound yet the first later refresh sees a
        // different index and loads. Switching the mode off leaves the present entries in place.
        FLoadedValueNameListIndex = -1;
        LoadItemsFromValueNameList();
    }
}

void TPHCustomComboBox::LoadItemsFromValueNameList()
{
    TParameterHolderV3* holder = FBinding.ParameterHolder();
    TBaseParamItem* item = FBinding.ParameterItem();
    if (!holder || !item)
        return;
    TValueNameList* list = item->SelectedValueNameList();
    if (!list || list->Count() == 0) {
        clear();
        setEnabled(false);
        return;
    }
    // RefreshFromParameterItem already holds a lock when it calls this method, so the lock has to
    // nest.
    const TPHControlBinding::TLock lock(FBinding);
    // Must be read before SetItems replaces the entries; it is selected again below if the new
    // list still has it, otherwise nothing stays selected.
    const QString before = CaptionValue();
    // Loading the list enables the box, but never past the user's level.
    setEnabled(true);
    ApplyItemLook(*item);
    SetItems(ValueNameListLines(*list, CaptionValueSeparator(), CaptionValueMultiValueSeparator(),
                                item->DecimalSeparator()));
    FLoadedValueNameListIndex = item->SelectedValueNameListsItem()->Index();
    setCurrentIndex(-1);
    SetCaptionValue(before);
    if (CaptionValue() != before)
        setCurrentIndex(-1);
}

void TPHCustomComboBox::RefreshFromParameterItem()
{
    TParameterHolderV3* holder = FBinding.ParameterHolder();
    TBaseParamItem* item = FBinding.ParameterItem();
    if (!holder || !item || FBinding.EventLocked())
        return;
    {
        const TPHControlBinding::TLock lock(FBinding);
        SetReadOnly(item->ReadOnly());
        // No list at all also loads: the box then empties and disables itself.
        if (FUseValueNameList
            && (!item->SelectedValueNameList()
                || IsValueNameListReloadNeeded(item, FLoadedValueNameListIndex, count())))
            LoadItemsFromValueNameList();
        ApplyItemLook(*item);
        // Comes after ApplyItemLook, so an empty box ends up disabled whatever the look has set.
        if (FUseValueNameList && count() == 0)
            setEnabled(false);
        SelectItemValue(*item);
    }
    RefreshDone();
}

QString TPHCustomComboBox::ItemValueText(TBaseParamItem& aItem) const
{
    double v = 0;
    switch (aItem.ParameterType()) {
    case pvt_Float:
        aItem.GetValueAsFloat(v);
        return FloatToStr(v, aItem.DecimalSeparator());
    case pvt_Integer:
    case pvt_Byte:
        aItem.GetValueAsFloat(v);
        // Whole numbers are written without a fraction, so 3.0 becomes "3" and can match an
        // entry's value text.
        return QString::number(qint64(v));
    case pvt_String:
        break;
    }
    return aItem.ValueInStr();
}

void TPHCustomComboBox::SelectItemValue(TBaseParamItem& aItem)
{
    // Entries carry values in the item's own separator; a value no entry carries selects nothing.
    const QString text = ItemValueText(aItem);
    if (captionvalue::FindByValue(Items(), text, CaptionValueSeparator(), CaptionValueMultiValueSeparator()) < 0) {
        // Reports the loss of a selection once; later refreshes with the same unmatched value stay
        // silent. If the report leads to Change, the write stops because currentIndex is already
        // -1.
        if (currentIndex() >= 0) {
            setCurrentIndex(-1);
            DoCaptionValueChanged();
        }
        return;
    }
    SetCaptionValue(text);
}

void TPHCustomComboBox::WriteValueToParameterItem()
{
    // Nothing chosen is no value: never write the -1 that stands for it.
    if (!WriteAllowed() || currentIndex() < 0)
        return;
    TBaseParamItem* item = FBinding.ParameterItem();
    StartWrite();
    const TParamInputAnswer answer = CheckParamInput(FBinding.ParameterHolder(), item, CaptionValue(), CPHSettings());
    if (!answer.Taken) {
        Refused(answer.Reason);
        return;
    }
    TTypedItemValue typed;
    typed.IsText = item->ParameterType() == pvt_String;
    typed.Text = CaptionValue();
    if (!typed.IsText) {
        if (!TryTextToFloat(CaptionValue(), typed.Number, item->DecimalSeparator()))
            return;
        // Integer and byte items get the part before the separator: 7.9 is written as 7.
        if (item->ParameterType() != pvt_Float)
            typed.Number = std::trunc(typed.Number);
    }
    PutTyped(typed);
}

void TPHCustomComboBox::DoCaptionValueChanged()
{
    CallNotify(OnCaptionValueChanged, this);
    if (ChangedEventOnAfterCaptionValueChanged())
        Change();
}

void TPHCustomComboBox::Change()
{
    if (WritesImmediately())
        WriteValueToParameterItem();
    CallNotify(OnChange, this);
}

void TPHCustomComboBox::changeEvent(QEvent* e)
{
    TMyBaseCustomComboBox::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        CallNotify(OnEnabledChanged, this);
}

void TPHCustomComboBox::focusOutEvent(QFocusEvent* e)
{
    TMyBaseCustomComboBox::focusOutEvent(e);
    HintsOnLeaving();
    if (!WritesImmediately())
        WriteValueToParameterItem();
    // Has to follow the deferred write, or the item's old value would replace the user's choice
    // before it was stored.
    RefreshFromParameterItem();
}
