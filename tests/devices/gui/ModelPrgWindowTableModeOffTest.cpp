// The OC-Table page on the simulator's P350 and KR610 while the device works
// by its tank shape (P40's calculation mode 0): the list, the unit panel and
// Send, Save and Del All stay disabled, whatever the bound boxes' own refresh
// (the window's opening read, a Get) would make of them, and they look so;
// Get and Load stay usable; with "OC table" chosen they follow the table
// again. The total tank volume of the other page is not the table's and stays
// as it is.
#include "ModelPrgWindowLine.h"
#include "controls/MyPHComboBoxView.h"
#include "controls/MyPHSpinEditView.h"
#include "controls/VMTableListView.h"
#include "files/VMTListWTPanelV3Frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

namespace {

// The frame's controls that follow the table's mode, by the names the page shows them with.
std::vector<std::pair<const char*, QWidget*>> TableControls(TVMT_OnOffWitRPanelListWTP_FrameV3* f)
{
    return {{"list", f->VMTableListView},
            {"source Value", f->SourceOszlopSettingseComboBox},
            {"source Unit", f->SourceUnitPHComboBox},
            {"output Value", f->OutputOszlopSettingsComboBox},
            {"output Unit", f->OutputUnitPHComboBox},
            {"source Auto value converting On", f->AutoConvertByUnitCodeSourceUnitCheckBox},
            {"output Auto value converting On", f->AutoConvertByUnitCodeOutputUnitCheckBox},
            {"Calc. table values", f->VMTCalcGomb},
            {"Show device data fields values", f->ShowDeviceVMTDataFieldsOnCheckBox},
            {"Total tank volume", f->TotalTankVolumeSPE},
            {"Send", f->SendButton()},
            {"Save", f->SaveButton()},
            {"Del All", f->DelAllButton()}};
}

// A disabled control painted in other text colours than the style's disabled
// ones looks usable.
bool LooksEnabled(const QWidget* w)
{
    if (w->isEnabled())
        return true;
    const QPalette style = QApplication::palette(w);
    for (QPalette::ColorRole r : {QPalette::Text, QPalette::ButtonText})
        if (w->palette().color(QPalette::Disabled, r) != style.color(QPalette::Disabled, r))
            return true;
    return false;
}

// The names of those controls that are (and look) usable, or are not.
QStringList TableControlsEnabled(TVMT_OnOffWitRPanelListWTP_FrameV3* f, bool enabled)
{
    QStringList names;
    for (const auto& [name, w] : TableControls(f))
        if ((enabled ? LooksEnabled(w) : !w->isEnabled()))
            names << QString::fromLatin1(name);
    return names;
}

// The total tank volume's boxes of the window's other pages.
std::vector<TMyPHSpinEditCustom*> OtherTotalVolumeBoxes(THARTZorModelPrgWForm& w)
{
    std::vector<TMyPHSpinEditCustom*> boxes;
    // The class has no meta object of its own: qobject_cast would take any spin box for it.
    for (QWidget* child : w.findChildren<QWidget*>())
        if (auto* s = dynamic_cast<TMyPHSpinEditCustom*>(child); s && s->CPHSettings()
            && s->CPHSettings()->ParameterNumberID() == vmtpanel::ParamTotalVolume
            && !w.VMT_OnOffWitRPanelListWTP_Frm->isAncestorOf(s))
            boxes.push_back(s);
    return boxes;
}

class ModelTableModeOff : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    // Tank shape: every control of the table is off, Get and Load are not.
    static void ExpectTableOff(TVMT_OnOffWitRPanelListWTP_FrameV3* f, const char* when)
    {
        EXPECT_FALSE(f->VMTOnStateCheckBox->isChecked()) << when;
        EXPECT_EQ(TableControlsEnabled(f, true), QStringList()) << when;
        EXPECT_TRUE(f->GetButton()->isEnabled()) << when;
        EXPECT_TRUE(f->LoadButton()->isEnabled()) << when;
    }
};

} // namespace

TEST_P(ModelTableModeOff, TheTableAndItsUnitPanelStayOffInTankShape)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    ASSERT_EQ(int(device->Param(40).value) / 1000 % 10, 0) << "a fresh device works by its tank shape";
    const float p40 = device->Param(40).value;
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(f);
        ASSERT_TRUE(ShowPage(w, QStringLiteral("OC-Table")));
        ASSERT_EQ(CalculationModeText(w), QStringLiteral("Tank shape"));
        const std::vector<TMyPHSpinEditCustom*> others = OtherTotalVolumeBoxes(w);
        ASSERT_FALSE(others.empty()) << "another page shows the total tank volume too";

        struct Step {
            const char* when;
            std::function<void()> act;
        };
        const std::vector<Step> steps {
            {"after the window's opening read", [] {}},
            {"after a Get",
             [&] {
                 f->GetButton()->click();
                 ASSERT_TRUE(WaitIdle(w));
             }},
            {"after the window's Refresh",
             [&] {
                 w.DownloadDeviceSettingsFromDeviceGomb->click();
                 ASSERT_TRUE(WaitIdle(w));
             }},
        };
        for (const Step& s : steps) {
            ASSERT_NO_FATAL_FAILURE(s.act());
            ExpectTableOff(f, s.when);
            for (TMyPHSpinEditCustom* other : others)
                EXPECT_TRUE(other->isEnabled()) << "the other page's total tank volume, " << s.when;
        }

        // "OC table": the list and its panel follow the table again; back to
        // "Tank shape", they are off again. Nothing is sent.
        ASSERT_TRUE(UseTable(w));
        const QStringList off = TableControlsEnabled(f, false);
        for (const char* panel : {"source Value", "source Unit", "output Value", "output Unit",
                                  "source Auto value converting On", "output Auto value converting On",
                                  "Calc. table values", "Show device data fields values", "Total tank volume", "list"})
            EXPECT_FALSE(off.contains(QString::fromLatin1(panel))) << panel << " with the OC table";
        EXPECT_EQ(f->SendButton()->isEnabled(), TableCount(w) > 0);
        ASSERT_TRUE(Pick(f->CalculationModeVMTOnOff, 0));
        ExpectTableOff(f, "back to Tank shape");
    });
    EXPECT_EQ(device->Param(40).value, p40) << "nothing was sent";
}

INSTANTIATE_TEST_SUITE_P(Family, ModelTableModeOff, ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });
