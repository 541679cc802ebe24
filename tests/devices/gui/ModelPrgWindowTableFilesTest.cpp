// The OC-Table page of the model windows with the table files, on the
// simulator's PL350, P350 and KR610: a table read from the device, saved in
// each form the page writes and loaded back, is the table it was (each point's
// values and units, the unit panel's units) and calculates; a device with no
// table leaves the panel's units to the points typed next.
#include "ModelPrgWindowLine.h"
#include "files/VMTListWTPanelV3Frame.h"

#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Each point as the user sees it and the device gets it: values and units of
// the device pair and of the user pair.
QStringList OCTableRows(THARTZorModelPrgWForm& w)
{
    QStringList rows;
    TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
    const TVMTableItems_V3* t = f->VMT_Holders()->VMTable();
    for (int i = 0; i < t->Count(); ++i) {
        QStringList cells;
        for (TVMTColumn c : kVMTColumns) {
            const TVMTUnit u = t->Items(i)->Unit(c);
            cells << QString::number(t->Items(i)->Value(c), 'g', 6) << u.Str << QString::number(u.Code);
        }
        rows << cells.join(QLatin1Char(' '));
    }
    return rows;
}

class ModelTableFiles : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    }
    QTemporaryDir dir;
};

TEST_P(ModelTableFiles, EveryFormTheDeviceTableIsSavedInLoadsBackAsSaved)
{
    device->SetLinearisation({ { 1.0f, 0.5f }, { 5.0f, 1.0f }, { 9.0f, 1.8f } });
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        const QStringList read = OCTableRows(w);
        ASSERT_EQ(read.size(), 3);
        EXPECT_EQ(read[0].toStdString(), "1 m 45 0.5 CuMt 43 1 m 45 0.5 CuMt 43");
        const QStringList panel = TablePanelTexts(w);
        EXPECT_EQ(Shown(panel.mid(2)), "Volume | CuMt");

        const struct {
            const char* name;
            int filter; // of the save dialog: 1 the table file, 2 CSV
        } forms[] = { { "oc.lin", 1 }, { "oc.csv", 2 } };
        for (const auto& form : forms) {
            SCOPED_TRACE(form.name);
            FileAnswer = dir.filePath(QLatin1String(form.name));
            FilterAnswer = form.filter;
            f->SaveButton()->click();
            ASSERT_TRUE(QFile::exists(FileAnswer));
            // Something else in the list first: the load replaces it.
            editSource = 2;
            editOutput = 3;
            ASSERT_TRUE(AddTablePoint(w));
            ASSERT_EQ(TableCount(w), 4);

            FilterAnswer = 0;
            const size_t before = line->Requests().size();
            asked.clear();
            f->LoadButton()->click();
            EXPECT_EQ(Shown(OCTableRows(w)), Shown(read)) << asked.join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(Shown(TablePanelTexts(w)), Shown(panel));
            asked.clear();
            ASSERT_TRUE(CalcTableValues(w));
            EXPECT_TRUE(asked.join(QLatin1Char(' ')).contains(QStringLiteral("completed successfully")))
                << asked.join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(Shown(OCTableRows(w)), Shown(read));
            EXPECT_EQ(line->Requests().size(), before) << "a file goes nowhere but into the list";
        }
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

TEST_P(ModelTableFiles, AnEmptyDeviceTableLeavesThePanelUnitsToThePointsTyped)
{
    device->SetLinearisation({});
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(UseTable(w));
        const QStringList panel = TablePanelTexts(w);
        ASSERT_EQ(panel.size(), 4);
        EXPECT_FALSE(panel[1].isEmpty());
        EXPECT_FALSE(panel[3].isEmpty());
        const size_t before = line->Requests().size();
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_EQ(nettest::CommandsSince(line->Requests(), before, 133) + nettest::CommandsSince(line->Requests(), before, 144),
                  1)
            << "the count or the first page: no point";
        EXPECT_EQ(Shown(TablePanelTexts(w)), Shown(panel));

        editSource = 1;
        editOutput = 0.5;
        ASSERT_TRUE(AddTablePoint(w));
        ASSERT_EQ(TableCount(w), 1);
        const TVMTableItem_V3* p = w.VMT_OnOffWitRPanelListWTP_Frm->VMT_Holders()->VMTable()->Items(0);
        EXPECT_EQ(p->Unit(vmtcUserInput).Str.toStdString(), panel[1].toStdString());
        EXPECT_EQ(p->Unit(vmtcUserOutput).Str.toStdString(), panel[3].toStdString());
        EXPECT_NE(p->Unit(vmtcUserOutput).Code, 0);
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Family, ModelTableFiles,
                         ::testing::Values(sim::DeviceKind::PL350, sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
