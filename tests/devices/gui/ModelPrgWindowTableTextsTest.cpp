// What the OC-Table page shows, on the simulator's KR610 and P350: every user
// output unit the panel offers is one "Calc. table values" takes; the "No."
// column counts the rows after an insert and a delete; a value shows the
// digits it needs (0.0005 and 0.001 are told apart).
#include "ModelPrgWindowLine.h"
#include "common/UserNumberText.h"
#include "controls/MyPHComboBoxView.h"
#include "controls/VMTableListView.h"
#include "echomap/gui/PressKey.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "tables/VMTContainerV3.h"

#include <iostream>

namespace {

// Drives the program's model window against a simulated device and compares the table page's list
// and messages with exact expected text. SetUp starts the device kind the test is run for and
// gives it an empty table with known units; each test then does its work in a lambda handed to
// Run. TypePoint leaves its two values in editSource and editOutput before it adds a point, and
// Said joins the messages gathered in asked, so asked is cleared before the step whose messages
// matter.
class ModelTableTexts : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override
    {
        // A fatal failure inside Start only returns from Start; this wrapper ends SetUp too,
        // before device is used.
        ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
        device->SetLinearisation({});
        ASSERT_TRUE(device->SetParam(1, 2)); // a volume as the primary value
        // Code 45 is m for the source, 43 is CuMt for the output.
        device->SetLinearisationUnits(45, 43);
    }
    QString Said() const { return asked.join(QStringLiteral(" | ")); }
    void TypePoint(THARTZorModelPrgWForm& w, double source, double output)
    {
        editSource = source;
        editOutput = output;
        ASSERT_TRUE(AddTablePoint(w));
    }
    static QStringList Numbers(THARTZorModelPrgWForm& w)
    {
        return TableListRows(w.VMT_OnOffWitRPanelListWTP_Frm, {kColTagNo});
    }
};

TEST_P(ModelTableTexts, EveryOfferedOutputUnitCalculates)
{
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        ASSERT_TRUE(SetTableKinds(w, 2, 1));
        TMyPHComboBox* units = f->OutputUnitPHComboBox;
        QStringList offered;
        for (int i = 0; i < units->count(); ++i)
            offered << units->itemText(i);
        std::cout << "user output units offered: " << Shown(offered) << "\n";
        for (int i = 0; i < units->count(); ++i) {
            const QString unit = units->itemText(i);
            SCOPED_TRACE(unit.toStdString());
            // Start each unit from an empty table, so that no point typed under the previous unit
            // takes part in the calculation.
            f->VMT_Holders()->VMTable()->DelAllItems();
            units->setCurrentIndex(i);
            // Qt sends activated only for a user's choice, not for setCurrentIndex, so the handler
            // has to be triggered by hand.
            emit units->activated(i); // as the user picks it
            ASSERT_NO_FATAL_FAILURE(TypePoint(w, 2, 100));
            asked.clear();
            ASSERT_TRUE(CalcTableValues(w));
            std::cout << unit.toStdString() << ": " << Said().toStdString() << "\n";
            EXPECT_TRUE(Said().contains(QStringLiteral("completed successfully"))) << Said().toStdString();
        }
    });
}

TEST_P(ModelTableTexts, TheNumberColumnCountsTheRowsAfterInsertAndDelete)
{
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        ASSERT_NO_FATAL_FAILURE(TypePoint(w, 1, 10));
        ASSERT_NO_FATAL_FAILURE(TypePoint(w, 3, 30));
        ASSERT_NO_FATAL_FAILURE(TypePoint(w, 4, 40));
        TVMTableListView* view = f->VMTableListView;
        view->setFocus();
        view->SetSelected(1);
        // Set before the key press, which takes the new point from these fields; 2 -> 20 lies
        // between its neighbours 1 -> 10 and 3 -> 30.
        editSource = 2;
        editOutput = 20;
        PressKey(view, Qt::Key_Insert, Qt::ShiftModifier);
        ASSERT_EQ(TableCount(w), 4);
        std::cout << "No. after an insert before row 2: " << Shown(Numbers(w)) << "\n";
        EXPECT_EQ(Shown(Numbers(w)), "01 | 02 | 03 | 04");
        view->SetSelected(0);
        PressKey(view, Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(TableCount(w), 3);
        std::cout << "No. after row 1 deleted: " << Shown(Numbers(w)) << "\n";
        // Numbers that stayed with their points would read 02 | 03 | 04 here.
        EXPECT_EQ(Shown(Numbers(w)), "01 | 02 | 03");
    });
}

TEST_P(ModelTableTexts, AValueShowsTheDigitsItNeeds)
{
    Run([&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(UseTable(w));
        // As a file in litres brings them (0.5 l is 0.0005 CuMt).
        TVMTableItems_V3* t = w.VMT_OnOffWitRPanelListWTP_Frm->VMT_Holders()->VMTable();
        // The first pair is spelled out because the element type of the braced list is deduced
        // from it.
        for (auto [in, out] : {std::pair{1.0, 0.0005}, {2.0, 0.001}, {3.0, 1.5}}) {
            ASSERT_NE(t->AddNewItem(in, out, QString()), nullptr);
            // The check below reads the user columns, so the device values just added are copied
            // there first.
            t->LastItem()->CopyDevDataToUserData();
        }
        const QStringList rows = TableListRows(w.VMT_OnOffWitRPanelListWTP_Frm, {vmtTag_UserOutput, vmtTag_UserOutputUnit});
        std::cout << "outputs 0.0005, 0.001, 1.5 CuMt shown: " << Shown(rows) << "\n";
        // Three decimals would round 0.0005 to 0.001 or 0.000; the fourth is shown because the
        // value needs it, while 1.5 is still padded to 1.500.
        EXPECT_EQ(rows.value(0), UserTyped("0.0005") + QStringLiteral(" CuMt"));
        EXPECT_EQ(rows.value(1), UserTyped("0.001") + QStringLiteral(" CuMt"));
        EXPECT_EQ(rows.value(2), UserTyped("1.500") + QStringLiteral(" CuMt"));
    });
}

// The kind's name becomes the test's suffix, so it must be unique and hold only characters
// googletest accepts.
INSTANTIATE_TEST_SUITE_P(Family, ModelTableTexts, ::testing::Values(sim::DeviceKind::KR610, sim::DeviceKind::P350),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
