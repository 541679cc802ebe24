#include "tables/ThresholdXmlRead.h"

#include "core/XmlHelpers.h"

#include <QCoreApplication>
#include <algorithm>
#include <charconv>
#include <cstring>

namespace thresholdxml {

namespace {

QString TrThresholdXmlRead(const char* s)
{
    return QCoreApplication::translate("ThresholdXmlRead", s);
}

} // namespace

TRead ReadInteger(pugi::xml_node n, const char* name, int64_t lo, int64_t hi, int64_t& value)
{
    const pugi::xml_attribute a = n.attribute(name);
    if (!a)
        return TRead::Missing;
    const QByteArray text = QByteArray(a.value()).trimmed();
    const char* begin = text.constData();
    const char* end = begin + text.size();
    const bool negative = begin != end && *begin == '-';
    const char* digits = begin + (negative ? 1 : 0);
    if (digits == end || !std::all_of(digits, end, [](char c) { return c >= '0' && c <= '9'; }))
        return TRead::Bad;
    int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || ptr != end || v < lo || v > hi)
        return TRead::Bad;
    value = v;
    return TRead::Ok;
}

TRead ReadReal(pugi::xml_node n, const char* name, double& value)
{
    if (!n.attribute(name))
        return TRead::Missing;
    return ReadAttr(n, name, value) ? TRead::Ok : TRead::Bad;
}

TRead ReadBool(pugi::xml_node n, const char* name, bool& value)
{
    if (!n.attribute(name))
        return TRead::Missing;
    return ReadAttr(n, name, value) ? TRead::Ok : TRead::Bad;
}

void TStrictReader::RefuseInteger(const char* name, int64_t lo, int64_t hi)
{
    Refuse(TrThresholdXmlRead("%1 is not a whole number from %2 to %3").arg(QuotedXmlAttribute(FNode, name)).arg(lo).arg(hi));
}

void TStrictReader::RefuseReal(const char* name)
{
    Refuse(XmlNotANumberText(FNode, name));
}

void TStrictReader::RefuseBool(const char* name)
{
    Refuse(TrThresholdXmlRead("%1 is neither true nor false").arg(QuotedXmlAttribute(FNode, name)));
}

} // namespace thresholdxml
