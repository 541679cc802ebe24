/*
 * Keeps one device's factory identification words, texts and two raw byte tables in memory and
 * announces changes to them. Construction empties everything through Init; afterwards the setters
 * and the two table copies fill it, and AssignTo carries a whole snapshot to another holder of the
 * same type.
 */
#include "devices/DevFactoryIDTablesDataHolder.h"

#include <cstring>

TDeviceFactoryIDTablesDataHolder::TDeviceFactoryIDTablesDataHolder(QObject* owner)
    : TBasePropertyHolderToSubCommandEngine(owner)
{
    // Inside a constructor the virtual call runs this class's Init, not that of a further derived
    // class.
    Init();
}

void TDeviceFactoryIDTablesDataHolder::Init()
{
    TBasePropertyHolderToSubCommandEngine::Init();
    FValid = false;
    FBasicRead = false;
    FP94WValue = FP95WValue = FP96WValue = FP98WValue = FP18WValue = 0;
    FP19Value = 0;
    FHWFeatureSubCode = FFWFeatureSubCode = 0;
    FPartNumber.clear();
    FZorvaneSerialNumber.clear();
    FElteroSzam.clear();
    FSensorSerialNumber.clear();
    FLabeledName.clear();
    FProgramVersionTableBytes.fill(0);
    FFlashIDTableBytes.fill(0);
}

void TDeviceFactoryIDTablesDataHolder::SetProgramVersionTableBytes(const uint8_t* bytes)
{
    if (!bytes)
        return;
    // The caller must supply at least 76 readable bytes; a shorter buffer would be read past its
    // end.
    std::memcpy(FProgramVersionTableBytes.data(), bytes, FProgramVersionTableBytes.size());
    DoChanged();
}

void TDeviceFactoryIDTablesDataHolder::SetFlashIDTableBytes(const uint8_t* bytes)
{
    if (!bytes)
        return;
    std::memcpy(FFlashIDTableBytes.data(), bytes, FFlashIDTableBytes.size());
    DoChanged();
}

bool TDeviceFactoryIDTablesDataHolder::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TDeviceFactoryIDTablesDataHolder*>(dest);
    if (!d)
        return TBasePropertyHolderToSubCommandEngine::AssignTo(dest);
    d->FValid = FValid;
    d->FBasicRead = FBasicRead;
    d->FP94WValue = FP94WValue;
    d->FP95WValue = FP95WValue;
    d->FP96WValue = FP96WValue;
    d->FP98WValue = FP98WValue;
    d->FP18WValue = FP18WValue;
    d->FP19Value = FP19Value;
    d->FHWFeatureSubCode = FHWFeatureSubCode;
    d->FFWFeatureSubCode = FFWFeatureSubCode;
    d->FPartNumber = FPartNumber;
    d->FZorvaneSerialNumber = FZorvaneSerialNumber;
    d->FElteroSzam = FElteroSzam;
    d->FSensorSerialNumber = FSensorSerialNumber;
    d->FLabeledName = FLabeledName;
    d->FProgramVersionTableBytes = FProgramVersionTableBytes;
    d->FFlashIDTableBytes = FFlashIDTableBytes;
    // The fields are copied directly rather than through the setters, so this single notification
    // comes once dest holds the complete set.
    d->DoChanged();
    return true;
}
