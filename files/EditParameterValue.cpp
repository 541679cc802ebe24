/*
 * Turns an item into the plain view the dialog shows, puts edited values back, and words the
 * reason for a refusal. The apply functions report whether the item changed, so a caller can tell
 * a stored value from an equal one. EditParameterRefusalText makes the same test as
 * ApplyEditedNumber without storing.
 */
#include "files/EditParameterValue.h"

#include "core/TextFormat.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

TEditParameterView EditParameterViewOf(const TParameterItem& item)
{
    TEditParameterView v;
    switch (item.ValueType()) {
    case t_pvalue_single: v.Page = epp_SingleValue; break;
    case t_pvalue_integer: v.Page = epp_IntegerValue; break;
    case t_pvalue_string4:
    case t_pvalue_string: v.Page = epp_StringValue; break;
    }
    v.NumberCaption = item.NumStr() + QStringLiteral(" =");
    v.Unit = item.ValueUnitDim();
    v.Hint = item.Name();
    v.Decimals = v.Page == epp_IntegerValue ? 0 : item.ValueDecimalNum();
    v.Value = item.Value();
    v.Minimum = item.MinValue();
    v.Maximum = item.MaxValue();
    v.MinimumCheck = item.MinValueCheck();
    v.MaximumCheck = item.MaxValueCheck();
    v.Text = item.ValueInStr();
    v.MaxTextLength = item.ValueInStrMaxLength();
    return v;
}

TEditParameterResult ApplyEditedNumber(TParameterItem& item, double value)
{
    // Narrowed first, so that the checks see the number that would be stored. One too large for a
    // float, such as 1e39, becomes infinite and is refused.
    const float f = float(value);
    if (!std::isfinite(f) || !item.ThisValueIsPossibleAssignIn(f))
        return epr_NotAccepted;
    // Compared as floats: 0.1 as a double differs from a stored float 0.1, and each Ok would count
    // as a change. The limits come first, so even an unchanged value is refused when it lies
    // outside them.
    if (f == item.Value())
        return epr_Unchanged;
    if (!item.SetValue(f))
        return epr_NotAccepted;
    item.SetStatusIndex(-1);
    return epr_Stored;
}

TEditParameterResult ApplyEditedText(TParameterItem& item, const QString& text)
{
    if (text == item.ValueInStr())
        return epr_Unchanged;
    const QString before = item.ValueInStr();
    item.SetValueInStr(text);
    // The text is read back, because the item decides what it keeps; if it still holds the old
    // text, nothing counts as stored.
    if (item.ValueInStr() == before)
        return epr_Unchanged;
    item.SetStatusIndex(-1);
    return epr_Stored;
}

QString EditParameterNotAcceptedText()
{
    return QCoreApplication::translate("EditParameterValue", "The entered parameter value is not correct!");
}

QString EditParameterLimitText(const TParameterItem& item)
{
    // The space belongs to the unit, so a limit without a unit gets no trailing blank.
    const QString unit = item.ValueUnitDim().isEmpty() ? QString() : QLatin1Char(' ') + item.ValueUnitDim();
    // The limits as the parameter's box writes its value.
    const auto text = [&](float v) { return BoxNumberText(double(v), item.ValueDecimalNum()) + unit; };
    QString limits;
    if (item.MinValueCheck() && item.MaxValueCheck())
        limits = text(item.MinValue()) + QStringLiteral("..") + text(item.MaxValue());
    else if (item.MinValueCheck())
        limits = QCoreApplication::translate("EditParameterValue", "greater than ") + text(item.MinValue());
    else if (item.MaxValueCheck())
        limits = QCoreApplication::translate("EditParameterValue", "less than ") + text(item.MaxValue());
    if (limits.isEmpty())
        return {};
    return QCoreApplication::translate("EditParameterValue", "The possible values are:") + QStringLiteral(" [") + limits
        + QLatin1Char(']');
}

QString EditParameterRefusalText(const TParameterItem& item, double value)
{
    const float f = float(value);
    return std::isfinite(f) && item.ThisValueIsPossibleAssignIn(f) ? QString() : EditParameterNotAcceptedText(item);
}

QString EditParameterNotAcceptedText(const TParameterItem& item)
{
    // The parameter is named: the message stands alone once the dialog is gone.
    const QString name = QStringList {item.NumStr(), item.Name()}.join(QLatin1Char(' ')).trimmed();
    const QString limits = EditParameterLimitText(item);
    // The colon appears only between two parts that both exist: "P05 Level: The possible values
    // are: [0 m..2.5 m]", but just "P05 Level" without limits.
    const QString line = name.isEmpty() || limits.isEmpty() ? name + limits : name + QStringLiteral(": ") + limits;
    return line.isEmpty() ? EditParameterNotAcceptedText() : EditParameterNotAcceptedText() + QStringLiteral("\r\n") + line;
}
