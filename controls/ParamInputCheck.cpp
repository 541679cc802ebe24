/*
 * Decides whether a typed text or number may go into an item and words the reason when it may not.
 * Access is checked first, then the text is converted if the item is numeric, and the limits come
 * last, so the user is told the first obstacle met. Nothing is written to the item here. The last
 * two functions build the message for values that are already held by items but not valid.
 */
#include "controls/ParamInputCheck.h"

#include "controls/MyHintWindowRules.h"
#include "core/BaseParamItem.h"
#include "core/CompPHSettings.h"
#include "core/ParameterHolderV3.h"
#include "core/TextFormat.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// The middle value is always false here, in contrast to LimitAnswer, where a value outside the
// limits may still be let through.
TParamInputAnswer Refused(TParamInputVerdict aVerdict, const TBaseParamItem* aItem)
{
    return {aVerdict, false, ParamInputReasonText(aVerdict, aItem)};
}

// The checks that do not depend on the value; piv_Taken when all pass.
TParamInputVerdict AccessVerdict(const TParameterHolderV3* aHolder, const TBaseParamItem* aItem,
                                 const TCompPHSettingsBase* aSettings)
{
    if (!aItem)
        return piv_NoItem;
    if (aItem->ReadOnly())
        return piv_ReadOnly;
    // Missing settings mean that the check is made, for the level here and for the version below.
    // ItemWriteAllowed does the opposite and skips the level check without settings.
    const bool checkLevel = !aSettings || aSettings->CheckUserSecurityLevel();
    if (checkLevel && aHolder && aHolder->CheckOnUserSecurityLevel()
        && !aItem->IsWriteableMe(aHolder->ActualUserSecurityLevel()))
        return piv_NotPermittedAtLevel;
    const bool checkVersion = !aSettings || aSettings->CheckVersionCInfo();
    if (checkVersion && aHolder && !aHolder->GetVersionEditable(aItem))
        return piv_NotAllowedByFirmware;
    return piv_Taken;
}

TParamInputAnswer LimitAnswer(bool aInLimits, const TBaseParamItem* aItem)
{
    if (aInLimits)
        return {piv_Taken, true, {}};
    // The verdict is piv_OutOfLimits either way; whether the value may be assigned all the same
    // depends on the item's DisabledWrongValueAssigment.
    return {piv_OutOfLimits, !aItem->DisabledWrongValueAssigment(), ParamInputReasonText(piv_OutOfLimits, aItem)};
}

} // namespace

QString ParamInputReasonText(TParamInputVerdict aVerdict, const TBaseParamItem* aItem)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("ParamInputCheck", text); };
    switch (aVerdict) {
    case piv_Taken:
        return {};
    case piv_NoItem:
        return tr("No parameter is bound.");
    case piv_ReadOnly:
        return tr("The parameter is read-only.");
    case piv_NotPermittedAtLevel:
        return tr("Not permitted at your access level.");
    case piv_NotAllowedByFirmware:
        return tr("Not allowed by the firmware version of the device.");
    case piv_NotANumber:
        return tr("Not a number.");
    case piv_OutOfLimits:
        return hintrules::GetLimitText(aItem, true, true);
    }
    return {};
}

TParamInputAnswer CheckParamInput(const TParameterHolderV3* aHolder, TBaseParamItem* aItem, const QString& aText,
                                  const TCompPHSettingsBase* aSettings)
{
    const TParamInputVerdict access = AccessVerdict(aHolder, aItem, aSettings);
    if (access != piv_Taken)
        return Refused(access, aItem);
    // Strings leave before the conversion, since a text such as "abc" would otherwise be refused
    // as not a number.
    if (aItem->ParameterType() == pvt_String)
        return LimitAnswer(aItem->NewValueIsPossibleAssignIn(aText), aItem);
    double value = 0;
    // The text is read with the item's own decimal separator, not with that of the system.
    if (!TryTextToFloat(aText, value, aItem->DecimalSeparator()))
        return Refused(piv_NotANumber, aItem);
    return LimitAnswer(aItem->NewValueIsPossibleAssignIn(value), aItem);
}

TParamInputAnswer CheckParamInput(const TParameterHolderV3* aHolder, TBaseParamItem* aItem, double aValue,
                                  const TCompPHSettingsBase* aSettings)
{
    const TParamInputVerdict access = AccessVerdict(aHolder, aItem, aSettings);
    if (access != piv_Taken)
        return Refused(access, aItem);
    return LimitAnswer(aItem->NewValueIsPossibleAssignIn(aValue), aItem);
}

QString RefusedValueText(const QString& aCaption, const TBaseParamItem* aItem)
{
    // An empty result means there is nothing to report, so callers can collect just the texts that
    // are not empty.
    if (!aItem || aItem->ValueValid())
        return {};
    QString caption = aCaption.trimmed();
    // "Value:" with parameter number 7 becomes "Value (P07)". A negative number adds nothing, and
    // a caption that already contains "(P" is left as it is.
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    // Two pages' lines may share a caption ("Value:"): the parameter tells them apart.
    if (const int number = aItem->ParameterNumberID(); number >= 0 && !caption.contains(QStringLiteral("(P")))
        caption += QStringLiteral(" (P%1)").arg(number, 2, 10, QLatin1Char('0'));
    QString value = aItem->ValueInStr();
    // A value whose digits the item's decimals hide (0,0004 m shown as 0) is
    // named as it goes, never as a number it is not.
    double number = 0, shown = 0;
    // Both numbers are compared as float, so digits beyond single precision do not count as a
    // difference. The finite test keeps out NaN, which is unequal even to itself.
    if (aItem->ParameterType() != pvt_String && aItem->GetValueAsFloat(number) && std::isfinite(number)
        && TryTextToFloat(value, shown, aItem->DecimalSeparator()) && float(shown) != float(number))
        value = DeviceSingleToStr(number, aItem->DecimalSeparator());
    if (aItem->ValueUnitVisible() && !aItem->ValueUnit().isEmpty())
        value += QLatin1Char(' ') + aItem->ValueUnit();
    return caption + QStringLiteral(" = ") + value + QStringLiteral("\r\n") + hintrules::GetLimitText(aItem, true, true);
}

// The heading comes back for an empty list too, so whether there is anything to report must be
// settled before the call.
QString RefusedValuesSendText(const QStringList& aLines)
{
    return QCoreApplication::translate("ParamInputCheck",
                                       "Nothing was sent: these values are not accepted by their parameters. "
                                       "Correct them first!")
        + QStringLiteral("\r\n\r\n") + aLines.join(QStringLiteral("\r\n\r\n"));
}
