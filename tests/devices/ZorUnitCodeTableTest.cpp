// The maker's unit tables.
#include "devices/ZorUnitCodeTable.h"

#include "core/HARTDeviceCodes.h"

#include <gtest/gtest.h>

namespace {

// Checks one table object in two states: as constructed, then after the programming window's units
// are loaded into it. The order matters, since the later expectations hold only after the load.
TEST(ZorUnitTable, NextFreeCodeOfDefaultAndWindowTables)
{
    TZorDefHMSUnitCodeTableOneDevice t;
    EXPECT_EQ(t.UnitCodeTable()->DevManufactoryID(), hartcodes::kMakerManufacturerCode);
    EXPECT_EQ(t.UnitCodeTable()->TableItems()->GetNextFreeUnitCode(), 247);
    t.LoadProgrammingWindowTable(hartcodes::kDevTypeKR610);
    EXPECT_EQ(t.UnitCodeTable()->TableItems()->Count(), 8);
    // Loading leaves 247 as the next free code, although the table now holds eight units, code 245
    // among them.
    EXPECT_EQ(t.UnitCodeTable()->TableItems()->GetNextFreeUnitCode(), 247);
    EXPECT_EQ(t.UnitCodeTable()->Caption(), QStringLiteral("KR610 specific units"));
    QString text;
    EXPECT_TRUE(t.GetUnitStrByUnitCode(245, text));
    EXPECT_EQ(text, QStringLiteral("MLiters"));
}

struct TZorUnitCaptionCase {
    uint16_t DevType;
    const char* Caption;
};

// The window's table names the device type it was made for, in its display
// name and in the document it is saved to.
TEST(ZorUnitTable, CaptionNamesTheDeviceType)
{
    // The three P350 family types share one caption, while a type without a caption of its own, 0
    // included, is named by its decimal code, as 193 for the ZB710.
    const TZorUnitCaptionCase cases[] = {
        {hartcodes::kDevTypeP350, "P350 family specific units"},
        {hartcodes::kDevTypePL350, "P350 family specific units"},
        {hartcodes::kDevTypePQ450, "P350 family specific units"},
        {hartcodes::kDevTypeKR610, "KR610 specific units"},
        {0, "Device type 0 specific units"},
        {hartcodes::kDevTypeZB710, "Device type 193 specific units"},
    };
    for (const auto& c : cases) {
        // A fresh table for each case, so no caption or type code carries over from the previous
        // one.
        TZorDefHMSUnitCodeTableOneDevice t;
        t.LoadProgrammingWindowTable(c.DevType);
        const QString caption = QString::fromLatin1(c.Caption);
        EXPECT_EQ(t.UnitCodeTable()->Caption(), caption) << c.DevType;
        // The type code stays the requested one even where the caption is shared, so it still
        // tells a PL350 from a P350.
        EXPECT_EQ(t.UnitCodeTable()->DevTypeID(), c.DevType);
        EXPECT_EQ(t.UnitCodeTable()->DisplayName(),
                  QStringLiteral("UCTableItem_%1 (DMID: %2, DTID: %3)")
                      .arg(caption)
                      .arg(hartcodes::kMakerManufacturerCode)
                      .arg(c.DevType));
        const QByteArray document = t.UnitCodeTableData();
        EXPECT_TRUE(document.contains("<Caption>" + caption.toLatin1() + "</Caption>")) << document.constData();
        // This table never loads the window's units itself, so its eight units and caption can
        // come only from the document.
        THMSUnitCodeTableOneDevice back;
        ASSERT_EQ(back.SetUnitCodeTableData(document), 8);
        EXPECT_EQ(back.UnitCodeTable()->Caption(), caption);
    }
}

} // namespace
