/*
 * Turns a version held in the digits of one real parameter into a whole number for another. The
 * source value becomes eight-digit text, three characters are picked from it, and the target is
 * set only after the checks on items, transfer kind and digits have passed.
 */
#include "core/ParamSpecValueConvert.h"

#include "core/RealParamItem.h"

#include <cmath>

namespace {
constexpr int32_t kHexAttribute = 17;

int DigitValueAt(const QString& text, int index)
{
    return index < text.size() && text.at(index).isDigit() ? text.at(index).digitValue() : -1;
}
} // namespace

bool ParamSpecVersionDigitsValue(double sourceValue, int32_t sourceAttribute, double& result)
{
    // The bound lies below 2^63, so neither the cast to qint64 nor the later negation can
    // overflow.
    if (!std::isfinite(sourceValue) || std::fabs(sourceValue) >= 9.2e18)
        return false;
    const qint64 whole = static_cast<qint64>(std::trunc(sourceValue));
    QString text;
    // The cast keeps the low 32 bits, so the text has eight characters: 519 is 0x207, reads
    // "00000207" and gives 207.
    if (sourceAttribute == kHexAttribute)
        text = QString::number(static_cast<quint32>(whole), 16).rightJustified(8, QLatin1Char('0'));
    else
        text = (whole < 0 ? QStringLiteral("-") : QString())
               + QString::number(whole < 0 ? -whole : whole).rightJustified(8, QLatin1Char('0'));
    const int units = DigitValueAt(text, 5), tens = DigitValueAt(text, 6), ones = DigitValueAt(text, 7);
    // A hexadecimal letter in one of the three places fails the call and leaves result untouched.
    if (units < 0 || tens < 0 || ones < 0)
        return false;
    // Whole number arithmetic: 2.07 must give exactly 207.
    result = double(units * 100 + tens * 10 + ones);
    return true;
}

bool ParameterHolderV3Parameters130MySpecValueConvertFunction(TBaseParamItem* aMyBaseItem,
                                                               TBaseParamItem* aDepParamItem,
                                                               TDependenceValueWhichValueSettings aWhichValueSettings)
{
    if (!aMyBaseItem || !aDepParamItem || aWhichValueSettings != dpVWhichValueSet_RealToReal)
        return false;
    TRealParamItem* source = aDepParamItem->MyRealParamItem();
    TRealParamItem* target = aMyBaseItem->MyRealParamItem();
    double value = 0;
    if (!source || !target || !ParamSpecVersionDigitsValue(source->Value(), source->Attribute(), value))
        return false;
    target->SetValue(value);
    return true;
}
