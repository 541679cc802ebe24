/*
 * Turns a parameter's number into the names that a built-in device model gives it. Choosing a
 * device type loads the model; a lookup then tries the parameter as a whole and, failing that,
 * splits it into digits and joins their names. Without a loaded model the names come back empty.
 */
#include "devices/ZorModelValueNames.h"

#include "core/ParameterHolderV3.h"
#include "core/RealParamItem.h"
#include "core/parametercontener.h"
#include "devices/DeviceModels.h"

#include <cmath>

namespace {

// Each digit's share of the value, as the model splits the parameter (decimal
// digits A to D when it does not say).
bool SharesOf(const TParameterItemsPHV3* items, int number, double value, qint64 (&shares)[4])
{
    // The first digit item that is a real parameter decides the split for the whole number.
    for (int d = pdst_DigitA; d <= pdst_DigitD; ++d)
        if (const TBaseParamItem* item = items->GetItemByParamNumberIDAndParamDigitSType(number, TParamDigitSType(d)))
            if (const TRealParamItem* real = item->MyRealParamItem())
                return real->SegmentShares(value, shares);
    return TRealParamItem::DecimalDigitShares(value, shares);
}

} // namespace

// Defined here because destroying FModel needs the complete TParameterHolderV3, which the header
// just declares.
TZorModelValueNames::TZorModelValueNames() = default;
TZorModelValueNames::~TZorModelValueNames() = default;

void TZorModelValueNames::UseDeviceType(int devTypeID)
{
    if (devTypeID == FDevTypeID)
        return;
    // Stored before loading, so a type whose model fails to load is not tried again until another
    // type is chosen.
    FDevTypeID = devTypeID;
    FModel.reset();
    const TZorDeviceModel* row = devTypeID >= 0 ? ZorDeviceModelByType(devTypeID) : nullptr;
    if (!row || !row->DefinitionsFile)
        return;
    auto model = std::make_unique<TParameterHolderV3>();
    if (model->LoadBuiltInModel(QString::fromLatin1(row->DefinitionsFile)) <= 0)
        return;
    FModel = std::move(model);
}

QString TZorModelValueNames::NameOf(const TParameterItem& item) const
{
    if (!FModel || item.ValueType() == t_pvalue_string || item.ValueType() == t_pvalue_string4)
        return {};
    const TParameterItemsPHV3* items = FModel->Parameters();
    const int number = item.ParameterNumberID();
    const double value = double(item.Value());
    // A whole-value item wins, even when it has no name for this value.
    if (const TBaseParamItem* whole = items->GetItemByParamNumberIDAndParamDigitSType(number, pdst_NotSegmented))
        return whole->NameOfWholeValue(value);
    qint64 shares[4] = {0, 0, 0, 0};
    // A fraction has no digits to name: 12.5 truncates to 12 and is turned away.
    if (std::trunc(value) != value || !SharesOf(items, number, value, shares))
        return {};
    QStringList names;
    for (int d = pdst_DigitA; d <= pdst_DigitD; ++d) {
        const qint64 share = shares[d - pdst_DigitA];
        const TBaseParamItem* digit = items->GetItemByParamNumberIDAndParamDigitSType(number, TParamDigitSType(d));
        if (!digit) {
            if (share != 0)
                return {}; // a digit no page names: the number says it
            continue;
        }
        const QString name = digit->NameOfWholeValue(double(share));
        if (name.isEmpty())
            return {};
        names << name;
    }
    return names.join(QStringLiteral(", "));
}
