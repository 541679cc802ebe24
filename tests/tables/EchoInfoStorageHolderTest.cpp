#include "tables/EchoInfoStorageHolderComp.h"

#include "EchoFileTestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// A device's holder: echoes, the first map, a threshold map whose points
// stand for the user set's setting points, info values and a distance.
struct DeviceHolder {
    TThresholdCurveDescriptorSettings descriptor;
    TEchoInfoStorageHolder holder;
    explicit DeviceHolder(int typeID)
    {
        holder.SetThresholdCurveDescriptorSettings(&descriptor);
        holder.SetDeviceTypeID(typeID);
        holder.OnAddExtendedDataToXMLHeader = [typeID](TObject*, pugi::xml_node ext) {
            ext.append_child("DeviceIdentifyInfo").append_child("DevTypeID").text().set(typeID);
            return true;
        };
        holder.OnStartReCalcThreholdMaps = [this](TObject*) { BuildThresholdMap(); };
    }
    void BuildThresholdMap()
    {
        TThresholdMapItems* map = holder.ThresholdMap();
        map->DelAllItems();
        TTHSettingsType* user = descriptor.UserSettingsSet();
        for (TThresholdSettings* s : { user->MainThresholdSettings(), user->MaskThresholdSettings() })
            for (int i = 0; i < s->ThresholdSettingsItems()->Count(); ++i) {
                TThresholdSettingsItem* p = s->ThresholdSettingsItems()->GetItem(i);
                map->AddNewItem(p->DistValue(), QStringLiteral("m"), 45, p->ADCValue(), QString(), 0, p->ADCValue(), p,
                                p->ThGroupID(), i, true, false);
            }
    }
    void Fill()
    {
        TEchoListItems* list = holder.EchoList();
        list->SetDistValueUnit(QStringLiteral("m"), 45);
        list->AddNewItem(1.25, 40.5, QString());
        list->AddNewItem(2.5, 30.25, QString());
        list->AddNewItem(3.75, 20.125, QString());
        list->GetItem(1)->SetSelectedPeak(true);
        TEchoMapItems* lf = holder.LFEchoMap();
        lf->SetDistValueUnit(QStringLiteral("m"), 45);
        lf->SetSampleTimeInUSec(97.65625);
        for (int i = 0; i < 5; ++i)
            lf->AddNewItem(uint16_t(100 * i + 7), 1.5 * i, -10.0 * i);
        lf->EchoMapWinInfo()->SetStartPozIndex(2);
        holder.EchoInfoParameters()->SetValueTo(70, 3.0);
        holder.EchoInfoParameters()->SetValueTo(31, QStringLiteral("340.5"));
        holder.SetMDistValue(2.5);
        holder.SetMDistValueValid(true);
        holder.SetMDistValueUnitStr(QStringLiteral("m"));
        holder.SetMDistValueUnitCode(45);
        descriptor.UserSettingsSet()->MaskThresholdSettings()->ThresholdSettingsItems()->GetItem(0)->SetADCValue(777);
        BuildThresholdMap();
    }
};

TEST(EchoInfoStorageHolder, NewHolderShapeAndItsFile)
{
    TEchoInfoStorageHolder h;
    ASSERT_EQ(h.EchoMaps()->Count(), 4);
    EXPECT_EQ(h.EchoMapsItemAt(2)->CaptionName(), QStringLiteral("LW-EchoMap"));
    EXPECT_EQ(h.LFEchoMap()->SiblingEchoMapItems(), h.LWEchoMap());
    EXPECT_EQ(h.SWEchoMap()->SiblingEchoMapItems(), h.SFEchoMap());
    EXPECT_EQ(h.EchoMapParamInfos()->objectName(), QStringLiteral("EchoInfoParameters"));
    EXPECT_EQ(h.EchoInfoParameters()->Count(), 13);
    EXPECT_EQ(h.EchoInfoParameters()->GetUsedOnItemCount(), 12);
    EXPECT_EQ(h.ModuleVersionStr(), QStringLiteral("4.7.0"));
    EXPECT_FALSE(h.RefreshFlag());

    int32_t records = -1;
    const QByteArray bytes = h.SaveToBytes(false, &records);
    EXPECT_EQ(records, 13);
    const char* script = R"PY(
import sys, xml.etree.ElementTree as ET
r = ET.fromstring(sys.stdin.buffer.read())
h = r.find('Header')
print(h.find('VersionInfo').text, h.find('AllRecordCount').text, [c.tag for c in h][-1])
print(r.find('EchoListData').get('RecordNumber'), [m.get('EMapID') + m.get('EMapCaptionName') for m in r if m.tag.endswith('EchoMapData')])
print(len(r.findall('ThresholdMapData')), [i.get('EMapID') + '-' + i.get('SiblingID') for i in r.find('EchoMapsSiblingsSettings')])
md = r.find('MeasuredDistance'); print(md.get('Value'), md.get('ValueValid'))
)PY";
    const auto py = testsupport::RunPython(QString::fromUtf8(script), {}, bytes);
    EXPECT_EQ(py.out.toStdString(),
              "4.7.0 13 AllRecordCount\n0 ['1LF-EchoMap', '2SF-EchoMap', '3LW-EchoMap', '4SW-EchoMap']\n"
              "2 ['1-3', '2-4', '3-1', '4-2']\n0 false\n") << py.err.toStdString();
    TEchoInfoStorageHolder back;
    EXPECT_EQ(back.LoadFromBytes(bytes, true, false), 13);
}

TEST(EchoInfoStorageHolder, FileRoundTripPlainAndEncoded)
{
    for (bool encode : { false, true }) {
        DeviceHolder src(5);
        src.Fill();
        int32_t records = 0;
        const QByteArray bytes = src.holder.SaveToBytes(encode, &records);
        EXPECT_EQ(records, 3 + 5 + 13 + 7);
        const QByteArray check = echotest::PythonCheck(bytes);
        EXPECT_TRUE(check.contains("crc-ok")) << check.toStdString();
        EXPECT_TRUE(check.contains(encode ? "b64 9" : "b64 0")) << check.toStdString();
        EXPECT_TRUE(check.contains("crlf-ok")) << check.toStdString();

        TEchoInfoStorageHolder viewer;
        EXPECT_EQ(viewer.LoadFromBytes(bytes, true, false), records) << encode;
        ASSERT_EQ(viewer.EchoList()->Count(), 3);
        EXPECT_DOUBLE_EQ(viewer.EchoList()->GetItem(2)->AmplValue(), 20.125);
        EXPECT_EQ(viewer.EchoList()->SelectedPeakIndex(), 1);
        EXPECT_EQ(viewer.EchoList()->DistUnitStr(), QStringLiteral("m"));
        ASSERT_EQ(viewer.LFEchoMap()->Count(), 5);
        EXPECT_EQ(viewer.LFEchoMap()->GetItem(4)->ADValue(), 407);
        EXPECT_DOUBLE_EQ(viewer.LFEchoMap()->GetItem(4)->DistValue(), 6.0);
        EXPECT_DOUBLE_EQ(viewer.LFEchoMap()->SampleTimeInUSec(), 97.65625);
        EXPECT_EQ(viewer.LFEchoMap()->EchoMapWinInfo()->StartPozIndex(), 2);
        EXPECT_EQ(viewer.LFEchoMap()->SiblingEchoMapItems(), viewer.LWEchoMap());
        EXPECT_EQ(viewer.ThresholdMap()->Count(), 7);
        EXPECT_EQ(viewer.ThresholdMap()->GetItem(3)->ADValue(), 777);
        EXPECT_DOUBLE_EQ(viewer.EchoInfoParameters()->FindItemByParamNumberID(70)->Value(), 3.0);
        EXPECT_EQ(viewer.EchoInfoParameters()->FindItemByParamNumberID(31)->ValueInStr(), QStringLiteral("340.5"));
        EXPECT_DOUBLE_EQ(viewer.MDistValue(), 2.5);
        EXPECT_TRUE(viewer.MDistValueValid());
    }
}

TEST(EchoInfoStorageHolder, TamperedFileFailsItsCrcAndChangesNothing)
{
    DeviceHolder src(5);
    src.Fill();
    for (bool encode : { false, true }) {
        QByteArray bytes = src.holder.SaveToBytes(encode);
        if (encode) {
            // One Base64 character of the echo list: still Base64, other content.
            const qsizetype at = bytes.indexOf("<ItemsData Encoded=\"true\">") + 40;
            bytes[at] = bytes[at] == 'A' ? 'B' : 'A';
        } else {
            bytes.replace("AmplitudeValue=\"40.5\"", "AmplitudeValue=\"41.5\"");
        }
        TEchoInfoStorageHolder h;
        EXPECT_EQ(h.LoadFromBytes(bytes, true, false), 0);
        EXPECT_TRUE(h.LastLoadedCRCIsError());
        EXPECT_EQ(h.LastLoadedModuleVersionStr(), QStringLiteral("0.0.0"));
        EXPECT_EQ(h.EchoList()->Count(), 0);
        if (!encode) {
            EXPECT_GT(h.LoadFromBytes(bytes, false, false), 0);
            EXPECT_DOUBLE_EQ(h.EchoList()->GetItem(0)->AmplValue(), 41.5);
        }
    }
}

TEST(EchoInfoStorageHolder, FileOfAnotherDeviceTypeIsRefusedWhole)
{
    DeviceHolder other(5);
    other.Fill();
    other.descriptor.SetGain(3);
    const QByteArray bytes = other.holder.SaveToBytes(true);
    DeviceHolder device(6);
    device.BuildThresholdMap();
    EXPECT_EQ(device.holder.LoadFromBytes(bytes, true, true), 0);
    EXPECT_EQ(device.holder.LastLoadError(), TEchoInfoSHLoadError::DeviceTypeMismatch);
    EXPECT_EQ(device.descriptor.Gain(), 0);
    EXPECT_EQ(device.holder.EchoList()->Count(), 0);
    EXPECT_FALSE(device.holder.RefreshFlag());
}

// Loading a file into the device's own holder replaces the descriptor's
// setting points that the threshold map points link to.
TEST(EchoInfoStorageHolder, LoadIntoDeviceHolderRelinksThresholdPoints)
{
    DeviceHolder other(5);
    other.Fill();
    other.descriptor.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(0)->SetADCValue(999);
    const QByteArray bytes = other.holder.SaveToBytes(true);

    DeviceHolder device(5);
    device.BuildThresholdMap();
    TThresholdSettingsItem* oldPoint = device.holder.ThresholdMap()->GetItem(0)->ThresholdSettingsItem();
    ASSERT_NE(oldPoint, nullptr);
    EXPECT_EQ(device.holder.LoadFromBytes(bytes, true, true), 3 + 5 + 13 + 7);
    EXPECT_EQ(device.descriptor.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(0)->ADCValue(), 999);
    // Rebuilt by the recalculation after the descriptor was read; every link is live.
    ASSERT_EQ(device.holder.ThresholdMap()->Count(), 7);
    for (int i = 0; i < 7; ++i) {
        TThresholdMapItem* p = device.holder.ThresholdMap()->GetItem(i);
        ASSERT_NE(p->ThresholdSettingsItem(), nullptr);
        p->SetLocked(true); // reaches the setting point
        EXPECT_TRUE(p->ThresholdSettingsItem()->Locked());
    }
    EXPECT_EQ(device.holder.EchoList()->Count(), 3);
    EXPECT_EQ(device.holder.LFEchoMap()->SiblingEchoMapItems(), device.holder.LWEchoMap());
}

TEST(EchoInfoStorageHolder, ThresholdPointOutlivedBySettingPointDropsItsLink)
{
    DeviceHolder device(5);
    device.BuildThresholdMap();
    TThresholdMapItem* p = device.holder.ThresholdMap()->GetItem(0);
    ASSERT_NE(p->ThresholdSettingsItem(), nullptr);
    TThresholdSettingsItems* main = device.descriptor.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems();
    main->Clear();
    EXPECT_EQ(p->ThresholdSettingsItem(), nullptr);
    p->SetLocked(true);
    EXPECT_TRUE(p->Locked());
}

TEST(EchoInfoStorageHolder, ThresholdEditingRules)
{
    DeviceHolder device(5);
    int recalcs = 0;
    device.holder.OnEndReCalcThresholdMaps = [&](TObject*) { ++recalcs; };
    device.BuildThresholdMap();
    EXPECT_FALSE(device.holder.DelCurrentThresholdMaskPoint(0, true)); // main threshold
    EXPECT_FALSE(device.holder.DelCurrentThresholdMaskPoint(99, true));
    EXPECT_FALSE(device.holder.IsPossibleAddNewThresholdMaskPoint());
    EXPECT_FALSE(device.holder.AddToNewThreholdMaskPoint(10, 100, 0, 1.0, true));
    EXPECT_TRUE(device.holder.DelCurrentThresholdMaskPoint(4, true));
    EXPECT_EQ(recalcs, 1);
    TThresholdSettingsItems* mask = device.descriptor.UserSettingsSet()->MaskThresholdSettings()->ThresholdSettingsItems();
    EXPECT_FALSE(mask->GetItem(1)->Enabled());
    EXPECT_TRUE(device.holder.IsPossibleAddNewThresholdMaskPoint());
    EXPECT_TRUE(device.holder.AddToNewThreholdMaskPoint(10, 100, 0, 1.0, false));
    EXPECT_EQ(mask->GetItem(1)->WidthCoarse(), 20);
    EXPECT_TRUE(mask->GetItem(1)->Modified());
    EXPECT_TRUE(device.holder.SetCurrentThresholdPointLockedStateTo(2, true, false));
    EXPECT_TRUE(device.holder.GetCurrentThresholdPointLockedState(2));
    EXPECT_TRUE(device.descriptor.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(2)->Locked());
    TEchoInfoStorageHolder alone;
    EXPECT_FALSE(alone.IsPossibleAddNewThresholdMaskPoint());
    EXPECT_FALSE(alone.SetResetUserThresholdSetToCalSet());
}

TEST(EchoInfoStorageHolder, CsvHeaderAndRows)
{
    DeviceHolder device(5);
    device.Fill();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_EQ(device.holder.SaveToStreamCSV(&buffer), 5 + 3);
    EXPECT_EQ(buffer.data().toStdString(),
              "Distance [m];Echo map [m];Threshold [ADinc];AD inc. [ADinc];Ampl [uV];EchoList distance [m];"
              "Echo list [dB];EchoList Selected peak\r\n"
              "0,0000;null;null;7;null;1,2500;40,5000;false\r\n"
              "1,5000;null;null;107;null;2,5000;30,2500;true\r\n"
              "3,0000;null;null;207;null;3,7500;20,1250;false\r\n"
              "4,5000;null;null;307;null;;;\r\n"
              "6,0000;null;null;407;null;;;\r\n");
}

TEST(EchoInfoStorageHolder, EachHolderKeepsItsOwnUnitTable)
{
    THARTUnitCodeTableComp tableA, tableB;
    TEchoInfoStorageHolder a, b;
    a.SetUnitCodeTableComp(&tableA);
    b.SetUnitCodeTableComp(&tableB);
    b.LFEchoMap()->AddNewItem(1.0, 2.0);
    EXPECT_EQ(a.LFEchoMap()->UnitCodeTableComp(), &tableA);
    EXPECT_EQ(b.LFEchoMap()->GetItem(0)->UnitCodeTableComp(), &tableB);
    b.LFEchoMap()->SetAutoUnitDimByUnitCode(true);
    b.LFEchoMap()->GetItem(0)->SetDistUnitCode(45);
    EXPECT_EQ(b.LFEchoMap()->GetItem(0)->DistUnitStr(), QStringLiteral("m"));
}

TEST(EchoInfoStorageHolder, AssignResolvesSiblingsAmongOwnMaps)
{
    auto src = std::make_unique<TEchoInfoStorageHolder>();
    src->EchoMaps()->SetItemSibling(1, 2);
    TEchoInfoStorageHolder dst;
    dst.Assign(src.get());
    src.reset();
    EXPECT_EQ(dst.LFEchoMap()->SiblingEchoMapItems(), dst.SFEchoMap());
    EXPECT_EQ(dst.SFEchoMap()->SiblingEchoMapItems(), dst.LFEchoMap());
    // LW still names LF (pairing is one-way until re-paired): our own LF.
    EXPECT_EQ(dst.LWEchoMap()->SiblingEchoMapItems(), dst.LFEchoMap());
}

} // namespace
