// Files written on other systems: their CRC folds the Base64 texts with the
// CR LF line ends they carry on disk. Such files load; a damaged one does not.
#include "tables/EchoInfoStorageHolderComp.h"
#include "tables/ThresholdCurveDescriptorSettings.h"

#include "EchoFileTestSupport.h"

#include <gtest/gtest.h>

namespace {

void FillEchoData(TEchoInfoStorageHolder& h)
{
    TEchoListItems* list = h.EchoList();
    list->SetDistValueUnit(QStringLiteral("m"), 45);
    list->AddNewItem(1.25, 40.5, QString());
    list->AddNewItem(2.5, 30.25, QString());
    TEchoMapItems* lf = h.LFEchoMap();
    lf->SetDistValueUnit(QStringLiteral("m"), 45);
    // Enough samples for several Base64 lines.
    for (int i = 0; i < 300; ++i)
        lf->AddNewItem(uint16_t(i * 7 % 4096), 0.01 * i, 0.0);
}

// Flips one hex digit of the stored CRC.
QByteArray DamageCrc(QByteArray bytes)
{
    const qsizetype at = bytes.indexOf("<CRC>") + 5;
    bytes[at] = bytes[at] == '0' ? '1' : '0';
    return bytes;
}

TEST(EchoFileForeignCrc, EchoMapFileWithCrcOverCrLfTextsLoads)
{
    TEchoInfoStorageHolder src;
    FillEchoData(src);
    int32_t records = 0;
    const QByteArray ours = src.SaveToBytes(true, &records);
    ASSERT_GT(records, 0);
    const QByteArray foreign = echotest::PythonRestampCrcOverCrLf(ours);
    ASSERT_FALSE(foreign.isEmpty());
    // The two forms differ, else this test would prove nothing.
    ASSERT_NE(foreign, ours);

    TEchoInfoStorageHolder back;
    EXPECT_EQ(back.LoadFromBytes(foreign, true, false), records);
    EXPECT_FALSE(back.LastLoadedCRCIsError());
    ASSERT_EQ(back.LFEchoMap()->Count(), 300);
    EXPECT_EQ(back.LFEchoMap()->GetItem(299)->ADValue(), 299 * 7 % 4096);

    TEchoInfoStorageHolder refused;
    EXPECT_EQ(refused.LoadFromBytes(DamageCrc(foreign), true, false), 0);
    EXPECT_TRUE(refused.LastLoadedCRCIsError());
    EXPECT_EQ(refused.LFEchoMap()->Count(), 0);
    // Our own files verify as before.
    EXPECT_EQ(back.LoadFromBytes(ours, true, false), records);
}

TEST(EchoFileForeignCrc, ThresholdCurveFileWithCrcOverCrLfTextsLoads)
{
    TThresholdCurveDescriptorSettings src;
    src.SetGain(2);
    src.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(1)->SetADCValue(1234);
    const QByteArray ours = src.SaveToBytes(0, true);
    ASSERT_FALSE(ours.isEmpty());
    const QByteArray foreign = echotest::PythonRestampCrcOverCrLf(ours);
    ASSERT_FALSE(foreign.isEmpty());
    ASSERT_NE(foreign, ours);

    TThresholdCurveDescriptorSettings back;
    EXPECT_GT(back.LoadFromBytes(foreign, true, true), 0);
    EXPECT_FALSE(back.LastLoadedCRCIsError());
    EXPECT_EQ(back.Gain(), 2);
    EXPECT_EQ(back.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(1)->ADCValue(), 1234);

    TThresholdCurveDescriptorSettings refused;
    EXPECT_EQ(refused.LoadFromBytes(DamageCrc(foreign), true, true), 0);
    EXPECT_TRUE(refused.LastLoadedCRCIsError());
}

} // namespace
