#include "windows/ErrorMaskCheckBoxView.h"

#include <QScopedValueRollback>

TMyErrorMasksCheckBoxCustom::TMyErrorMasksCheckBoxCustom(QWidget* parent)
    : QCheckBox(parent)
    , FEMHLink(std::make_unique<TBaseDevErrorMasksEventLink>())
    , FEMBitsItemLink(std::make_unique<TErrorMasksBitsItemEventLink>())
    , FCEMHSettings(std::make_unique<TCompErrorMasksSettingsWOnlyBitsItem>())
    , FCEMHSettingsEventLink(std::make_unique<TCompErrorMasksSettingsEventLink>())
{
    FEMHLink->OnChanged = [this](TObject*) { RefreshFromBitsItem(); };
    FEMHLink->OnBeforeDestroy = [this](TObject*) {
        FErrorMasksHolder = nullptr;
        SetBitsItem(nullptr);
    };
    FEMBitsItemLink->OnChanged = [this](TObject*) { RefreshFromBitsItem(); };
    FEMBitsItemLink->OnBeforeDestroy = [this](TObject*) {
        FErrorMasksBitsItem = nullptr;
        RefreshFromBitsItem();
    };
    FCEMHSettingsEventLink->OnChanged = [this](TObject*) { SettingsChanged(); };
    FCEMHSettings->RegisterLink(FCEMHSettingsEventLink.get());
    FLastBeforeState = GetIsState();
}

TMyErrorMasksCheckBoxCustom::~TMyErrorMasksCheckBoxCustom()
{
    SetDevErrorMasksHolder(nullptr);
    FCEMHSettings->UnRegisterLink(FCEMHSettingsEventLink.get());
}

TCheckBoxState TMyErrorMasksCheckBoxCustom::GetIsState() const
{
    switch (checkState()) {
    case Qt::Checked:
        return cbChecked;
    case Qt::PartiallyChecked:
        return cbGrayed;
    default:
        return cbUnchecked;
    }
}

void TMyErrorMasksCheckBoxCustom::SetDevErrorMasksHolder(TDevErrorMasksHolder* aHolder)
{
    if (aHolder == FErrorMasksHolder)
        return;
    if (FErrorMasksHolder) {
        FErrorMasksHolder->UnRegisterLink(FEMHLink.get());
        SetBitsItem(nullptr);
    }
    FErrorMasksHolder = aHolder;
    if (!aHolder)
        return;
    SetBitsItem(aHolder->ErrorMasksBits()->FoundItemByByteBitID(FCEMHSettings->BitID()));
    aHolder->RegisterLink(FEMHLink.get());
    if (!FLoading && !FErrorMasksBitsItem)
        RefreshFromBitsItem();
}

void TMyErrorMasksCheckBoxCustom::SetBitsItem(TErrorMasksBitsItem* aItem)
{
    if (aItem == FErrorMasksBitsItem)
        return;
    if (FErrorMasksBitsItem)
        FErrorMasksBitsItem->UnRegisterLink(FEMBitsItemLink.get());
    FErrorMasksBitsItem = aItem;
    if (aItem)
        aItem->RegisterLink(FEMBitsItemLink.get());
    if (!FLoading)
        RefreshFromBitsItem();
}

void TMyErrorMasksCheckBoxCustom::RebindBitsItem()
{
    if (FErrorMasksHolder)
        SetBitsItem(FErrorMasksHolder->ErrorMasksBits()->FoundItemByByteBitID(FCEMHSettings->BitID()));
}

void TMyErrorMasksCheckBoxCustom::SetCEMHSettings(const TCompErrorMasksSettingsWOnlyBitsItem* aSettings)
{
    if (aSettings && aSettings != FCEMHSettings.get())
        FCEMHSettings->Assign(aSettings);
    update();
}

void TMyErrorMasksCheckBoxCustom::SettingsChanged()
{
    RebindBitsItem();
    RefreshFromBitsItem();
    update();
}

void TMyErrorMasksCheckBoxCustom::Loaded()
{
    FLoading = false;
    RebindBitsItem();
    if (FCEMHSettings->InitAtLoad())
        RefreshFromBitsItem();
}

void TMyErrorMasksCheckBoxCustom::RefreshFromBitsItem()
{
    if (!FErrorMasksHolder || FEventLocked)
        return;
    if (!FErrorMasksBitsItem) {
        setEnabled(false);
        return;
    }
    {
        const QScopedValueRollback lock(FEventLocked, true);
        const TErrorMaskBoxLook look = ErrorMaskBoxLookFor(FCEMHSettings.get(), *FErrorMasksBitsItem);
        if (look.visibleDecided)
            setHidden(!look.visible);
        if (look.enabledDecided)
            setEnabled(look.enabled);
        QFont f = font();
        if (f.bold() != look.bold) {
            f.setBold(look.bold);
            setFont(f);
        }
        if (FDesigning) {
            if (FCEMHSettings->UseCaptionValueFromItemsCaptionName())
                setText(FErrorMasksBitsItem->CaptionName());
            if (FCEMHSettings->UseHintValueFromItemsHitInfo())
                setToolTip(FErrorMasksBitsItem->CommentHintInfo());
        }
        setCheckState(look.checked ? Qt::Checked : Qt::Unchecked);
    }
    FLastBeforeState = GetIsState();
}

bool TMyErrorMasksCheckBoxCustom::MayToggle() const
{
    // A read-only bit, or a box that shows the saved bit, keeps its state.
    if (FErrorMasksBitsItem && FErrorMasksBitsItem->ReadOnly())
        return false;
    return !FCEMHSettings->SavedValueModeOn();
}

void TMyErrorMasksCheckBoxCustom::SetChecked(bool aChecked)
{
    if (MayToggle())
        setChecked(aChecked);
}

void TMyErrorMasksCheckBoxCustom::nextCheckState()
{
    if (!MayToggle())
        return;
    QCheckBox::nextCheckState();
    WriteStateToBitsItem();
    CallNotify(OnClick, this);
}

void TMyErrorMasksCheckBoxCustom::WriteStateToBitsItem()
{
    if (!FErrorMasksHolder || !FErrorMasksBitsItem || FEventLocked ||
        !ErrorMaskBoxMayWrite(FCEMHSettings.get(), FErrorMasksBitsItem))
        return;
    {
        // The holder's and the item's notices of this write must not come
        // back into the box while it writes.
        const QScopedValueRollback lock(FEventLocked, true);
        switch (GetIsState()) {
        case cbChecked:
            FErrorMasksBitsItem->SetValue(true);
            break;
        case cbGrayed:
            FErrorMasksBitsItem->SetValue(false);
            if (!isTristate())
                setCheckState(Qt::Unchecked);
            break;
        default:
            FErrorMasksBitsItem->SetValue(false);
            break;
        }
        FLastBeforeState = GetIsState();
    }
    // The notices were held back: take the item's new look (bold while modified) once.
    RefreshFromBitsItem();
}
