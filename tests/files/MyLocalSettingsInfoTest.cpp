/*
 * Checks the record of separators and date and time formats: when its setters take a value, which
 * format strings pass, and how it goes into and comes out of a LocalSettings XML node. The mode
 * decides what the setters do: in the automatic one they refuse, in the manual one they take a
 * valid, different value. A record loaded from a node ends up in the manual mode.
 */
#include "files/MyLocalSettingsInfo.h"

#include "core/XmlHelpers.h"

#include <gtest/gtest.h>

namespace {

// Puts the record into the mode in which its setters work. It returns the address of the caller's
// own object, so nothing has to be freed.
TMyLocalSettingsInfo* Manual(TMyLocalSettingsInfo& s)
{
    s.SetLocalSettingsMode(LSMode_Manual);
    return &s;
}

TEST(LocalSettingsRecord, SettersRefuseInAutoModeAndEqualValues)
{
    // The same date format is tried three times: refused in the automatic mode, taken in the
    // manual one, then refused as equal to the value already held. False therefore means "nothing
    // changed", not always "invalid".
    TMyLocalSettingsInfo s;
    s.InitDefaultLocalSettings();
    EXPECT_FALSE(s.SetDateFormat(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(s.DateFormat(), QStringLiteral("yyyy.mm.dd"));
    Manual(s);
    EXPECT_TRUE(s.SetDateFormat(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(s.DateFormat(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_FALSE(s.SetDateFormat(QStringLiteral("dd/MM/yyyy")));
    // A blank is no decimal separator, and the comma from the defaults stays. A dash is refused
    // between the parts of a time but taken between those of a date.
    EXPECT_FALSE(s.SetDecimalSeparator(QLatin1Char(' ')));
    EXPECT_EQ(s.DecimalSeparator(), QLatin1Char(','));
    EXPECT_TRUE(s.SetListItemSeparator(QLatin1Char(':')));
    EXPECT_FALSE(s.SetTimeSeparator(QLatin1Char('-')));
    EXPECT_TRUE(s.SetDateSeparator(QLatin1Char('-')));
}

TEST(LocalSettingsRecord, ModeSwitchKeepsOrReloadsValues)
{
    TMyLocalSettingsInfo s;
    const QString localeDate = s.DateFormat();
    Manual(s);
    EXPECT_EQ(s.DateFormat(), localeDate);
    // The machine's locale decides the starting format, so the test picks one that differs from
    // it. An equal value would make the setter return false and stop the test.
    const QString other = localeDate == QStringLiteral("yyyy-mm-dd") ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("yyyy-mm-dd");
    ASSERT_TRUE(s.SetDateFormat(other));
    EXPECT_EQ(s.DateFormat(), other);
    // Going back to the automatic mode drops the format set by hand and reads the locale's again.
    s.SetLocalSettingsMode(LSMode_Auto);
    EXPECT_EQ(s.DateFormat(), localeDate);
}

TEST(LocalSettingsRecord, FormatChecks)
{
    struct Case {
        const char* format;
        bool date;
        bool ok;
    } cases[] = {
        { "dd/MM/yyyy", true, true }, { "yyyy.mm.dd", true, true }, { "dd 'de' MM", true, false },
        { "ddd MM yyyy x", true, false }, { "", true, false }, { "hh:mm:ss", false, true },
        { "hh:nn:ss", false, false }, { "hh:mm:sz", false, false }, { "h:mm:ss AMPM", false, true },
        { "h:mm AM/PM", false, false }, { "", false, false },
        // An A passes only as the start of the AMPM marker: never three other
        // characters behind it, a line break among them (found by fuzzing).
        { "h:mm a\rP aMPM", false, false }, { "Azzz AMPM", false, false }, { "h:mm:ss ampm", false, true },
    };
    // The date flag chooses the checker. The two have different letters: "hh:nn:ss" fails as a
    // time, and quoted text such as 'de' fails in a date.
    for (const Case& c : cases) {
        const QString f = QString::fromLatin1(c.format);
        const bool got = c.date ? TMyLocalSettingsInfo::CheckDateFormatIsOk(f) : TMyLocalSettingsInfo::CheckTimeFormatIsOk(f);
        EXPECT_EQ(got, c.ok) << c.format;
    }
}

TEST(LocalSettingsRecord, NodeWrittenInOrderAndAppended)
{
    TMyLocalSettingsInfo s;
    s.InitDefaultLocalSettings();
    pugi::xml_document doc;
    pugi::xml_node header = doc.append_child("Header");
    ASSERT_TRUE(WriteLocalSettingsToXMLNode(&s, header));
    // A second writer on the same header adds a node beside the first instead of replacing it,
    // hence the count of 2 at the end. Both nodes must carry the six attributes in the same order.
    ASSERT_TRUE(s.GetSettingsInXMLNode(header));
    int nodes = 0;
    for (pugi::xml_node n : header.children("LocalSettings")) {
        ++nodes;
        QStringList names;
        for (pugi::xml_attribute a : n.attributes())
            names << QString::fromUtf8(a.name());
        EXPECT_EQ(names.join(','), QStringLiteral("DecimalSeparator,ListItemSeparator,DateFormat,DateSeparator,TimeFormat,TimeSeparator"));
        EXPECT_STREQ(n.attribute("DecimalSeparator").value(), ",");
        EXPECT_STREQ(n.attribute("TimeFormat").value(), "h:mm:ss");
    }
    EXPECT_EQ(nodes, 2);
    EXPECT_FALSE(WriteLocalSettingsToXMLNode(nullptr, header));
}

TEST(LocalSettingsRecord, ReadersOfTheNode)
{
    pugi::xml_document doc;
    ASSERT_TRUE(ParseXml(doc, R"(<H><LocalSettings DecimalSeparator="." ListItemSeparator=";" DateFormat="dd-MM-yyyy"/></H>)"));
    QChar dec, list;
    QString date, time;
    // The node has no TimeFormat, so the reader reports failure, yet the three values it did find
    // are handed out.
    EXPECT_FALSE(ReadLocalSettingsFromXMLNode(doc.child("H"), dec, list, date, time));
    EXPECT_EQ(dec, QLatin1Char('.'));
    EXPECT_EQ(list, QLatin1Char(';'));
    EXPECT_EQ(date, QStringLiteral("dd-MM-yyyy"));

    struct Case {
        const char* date;
        const char* time;
        char dateSep;
        char timeSep;
    } cases[] = { { "dd-MM-yyyy", "hh.mm", '-', '.' }, { "yyyyMMdd", "hhmmss", '.', ':' } };
    // The separators are not in the node but taken from the formats: "hh.mm" gives a dot.
    // "yyyyMMdd" and "hhmmss" contain none, and then '.' and ':' are expected.
    for (const Case& c : cases) {
        pugi::xml_document d;
        pugi::xml_node n = d.append_child("LocalSettings");
        n.append_attribute("DecimalSeparator") = ",";
        n.append_attribute("ListItemSeparator") = ";";
        n.append_attribute("DateFormat") = c.date;
        n.append_attribute("TimeFormat") = c.time;
        TMyLocalSettingsInfo s;
        ASSERT_TRUE(s.LoadSettingsFromXMLNode(n));
        EXPECT_EQ(s.LocalSettingsMode(), LSMode_Manual);
        EXPECT_EQ(s.DateSeparator(), QLatin1Char(c.dateSep)) << c.date;
        EXPECT_EQ(s.TimeSeparator(), QLatin1Char(c.timeSep)) << c.time;
        EXPECT_EQ(s.DecimalSeparator(), QLatin1Char(','));
    }
}

} // namespace
