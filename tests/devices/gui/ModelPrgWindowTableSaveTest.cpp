// The OC-Table page's Save, Calculation Mode and Del All on the simulator's
// P350 and KR610: a table file holds the points the user sees, as typed and in
// the units the window shows them in (a form that cannot is refused with the
// reason); the
// calculation mode's change of P40 shows on the Parameters page until Send
// takes it; after Del All the list is what the device holds.
#include "ModelPrgWindowLine.h"
#include "common/UserNumberText.h"
#include "controls/MyPHComboBoxView.h"
#include "files/ParameterRowsModel.h"
#include "files/ParametersFrame.h"
#include "controls/VMTableListView.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "files/VMTSaveAndLoader.h"
#include "tables/VMTContainer.h"

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <iostream>

namespace {

constexpr int kCentimetre = 48, kLitre = 41;

class ModelTableSave : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
        device->SetLinearisation({});
        // A volume as the primary value: the table's output is a volume.
        ASSERT_TRUE(device->SetParam(1, 2));
    }
    QString Said() const { return asked.join(QStringLiteral(" | ")); }
    void TypePoint(THARTZorModelPrgWForm& w, double source, double output)
    {
        editSource = source;
        editOutput = output;
        ASSERT_TRUE(AddTablePoint(w));
    }
    // The table on, its points typed as levels and volumes.
    static void TypedTable(THARTZorModelPrgWForm& w)
    {
        ASSERT_TRUE(UseTable(w));
        ASSERT_TRUE(SetTableKinds(w, 2, 1));
    }
    // "Save" of the page, the file dialog answered with this name and filter.
    void SaveAs(THARTZorModelPrgWForm& w, const char* name, int filter)
    {
        FileAnswer = dir.filePath(QLatin1String(name));
        FilterAnswer = filter;
        asked.clear();
        w.VMT_OnOffWitRPanelListWTP_Frm->SaveButton()->click();
    }
    static QByteArray FileBytes(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// 100 cm -> 500 l typed and calculated (1 m -> 0.5 CuMt for the device):
// the table file keeps both pairs, and loading it shows the points and the
// unit boxes as they were, not the device's metres and cubic metres.
TEST_P(ModelTableSave, PointsTypedInTheUsersUnitsComeBackAsTyped)
{
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_NO_FATAL_FAILURE(TypedTable(w));
        ASSERT_TRUE(Pick(f->SourceUnitPHComboBox, kCentimetre));
        ASSERT_TRUE(Pick(f->OutputUnitPHComboBox, kLitre));
        const QStringList panel = TablePanelTexts(w);
        ASSERT_NO_FATAL_FAILURE(TypePoint(w, 100, 500));
        ASSERT_TRUE(CalcTableValues(w));
        ASSERT_TRUE(Said().contains(QStringLiteral("completed successfully"))) << Said().toStdString();
        EXPECT_NEAR(TablePoint(w, 0).in, 1.0, 1e-9);
        EXPECT_NEAR(TablePoint(w, 0).out, 0.5, 1e-9);

        SaveAs(w, "typed.lin", 1);
        EXPECT_TRUE(Said().contains(QStringLiteral("The table has been saved (1 points)"))) << Said().toStdString();
        const QByteArray bytes = FileBytes(FileAnswer);
        EXPECT_TRUE(bytes.contains("UserInputValue=\"100\"") && bytes.contains("UserOutputValue=\"500\""))
            << bytes.toStdString();

        // Something else in the list first: the load replaces it.
        ASSERT_NO_FATAL_FAILURE(TypePoint(w, 200, 700));
        ASSERT_EQ(TableCount(w), 2);
        FilterAnswer = 0;
        asked.clear();
        f->LoadButton()->click();
        ASSERT_EQ(TableCount(w), 1) << Said().toStdString();
        EXPECT_NEAR(UserTablePoint(w, 0).in, 100, 1e-9);
        EXPECT_NEAR(UserTablePoint(w, 0).out, 500, 1e-9);
        EXPECT_NEAR(TablePoint(w, 0).in, 1.0, 1e-9);
        EXPECT_NEAR(TablePoint(w, 0).out, 0.5, 1e-9);
        EXPECT_EQ(Shown(TablePanelTexts(w)), Shown(panel));
    });
}

// A point typed but not calculated has no device values yet. The table file
// holds every point's device values: they are calculated from the values
// typed as the file is written (never the pair (0, 0), which the device takes
// for the end of its table), beside the values typed; the list keeps its
// point as it was. Both readers read the file. The CSV form holds device
// values only and is refused, saying why; where the device values cannot be
// calculated (a unit the device's table cannot take), the table file is
// refused too, saying why, and nothing is written.
TEST_P(ModelTableSave, APointNotYetCalculatedIsSavedWithItsDeviceValues)
{
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        TVMTableListModel* list = f->VMTableListView->Model();
        ASSERT_NO_FATAL_FAILURE(TypedTable(w));
        ASSERT_NO_FATAL_FAILURE(TypePoint(w, 2, 0.75));
        ASSERT_NO_FATAL_FAILURE(TypePoint(w, 5, 2));
        EXPECT_EQ(list->CellText(0, vmtTag_Source), QStringLiteral("-"));
        EXPECT_EQ(list->CellText(0, vmtTag_Output), QStringLiteral("-"));
        ASSERT_TRUE(f->SaveButton()->isEnabled());

        SaveAs(w, "typed.csv", 2);
        EXPECT_FALSE(QFile::exists(FileAnswer)) << FileBytes(FileAnswer).toStdString();
        EXPECT_TRUE(Said().contains(QStringLiteral("point 1")) && Said().contains(QStringLiteral("(.lin)"))
                    && Said().contains(QStringLiteral("Calc. table values")))
            << Said().toStdString();

        SaveAs(w, "typed.lin", 1);
        EXPECT_TRUE(Said().contains(QStringLiteral("The table has been saved (2 points)"))) << Said().toStdString();
        const QByteArray typed = FileBytes(FileAnswer);
        std::cout << "typed, not calculated, saved:\n" << typed.mid(typed.indexOf("<VMT_Data")).toStdString() << "\n";
        EXPECT_TRUE(typed.contains(QStringLiteral("<Item ID=\"1\" InputValue=\"2\" InputUnit=\"m\" InputUnitCode=\"45\" "
                                                  "OutputValue=\"%1\" OutputUnit=\"CuMt\" OutputUnitCode=\"43\" "
                                                  "UserInputValue=\"2\" UserInputUnit=\"m\" UserInputUnitCode=\"45\" "
                                                  "UserOutputValue=\"%1\" UserOutputUnit=\"CuMt\" UserOutputUnitCode=\"43\"")
                                       .arg(SystemDecimalText("0.75"))
                                       .toUtf8()))
            << typed.toStdString();
        EXPECT_FALSE(TablePointDevValuesKnown(w, 0)) << "the save leaves the list as it was";

        // Both readers take the file.
        TVMTHolder first;
        TVMTSaveAndLoader firstReader;
        firstReader.SetSavingVMTHolder(&first);
        EXPECT_EQ(firstReader.LoadFromFile(FileAnswer), 2) << firstReader.LastLoadErrorDetail().toStdString();
        ASSERT_EQ(first.Count(), 2);
        EXPECT_FLOAT_EQ(first.Items(0)->OutputValue(), 0.75f);
        std::cout << "first-generation reader: " << first.Count() << " points, point 1 = (" << first.Items(0)->InputValue()
                  << ", " << first.Items(0)->OutputValue() << ")\n";

        // Loaded again into the page: the device values the file holds, and the values typed.
        ASSERT_NO_FATAL_FAILURE(TypePoint(w, 4, 1.5));
        FilterAnswer = 0;
        asked.clear();
        f->LoadButton()->click();
        ASSERT_EQ(TableCount(w), 2) << Said().toStdString();
        std::cout << "V3 reader (the page's Load): " << TableCount(w) << " points, point 1 = (" << TablePoint(w, 0).in
                  << ", " << TablePoint(w, 0).out << ")\n";
        EXPECT_NEAR(UserTablePoint(w, 0).in, 2, 1e-9);
        EXPECT_NEAR(UserTablePoint(w, 0).out, 0.75, 1e-9);
        EXPECT_TRUE(TablePointDevValuesKnown(w, 0));
        EXPECT_NEAR(TablePoint(w, 0).out, 0.75, 1e-9);
        asked.clear();
        w.VMT_OnOffWitRPanelListWTP_Frm->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(device->Linearisation().size(), 2u) << Said().toStdString();
        EXPECT_FLOAT_EQ(device->Linearisation()[0].out, 0.75f);
    });
}

TEST_P(ModelTableSave, ATableFileWhoseDeviceValuesCannotBeCalculatedIsRefused)
{
    device->SetLinearisationUnits(45, 45); // the device's table holds its outputs in m
    Run([&](THARTZorModelPrgWForm& w) {
        ASSERT_NO_FATAL_FAILURE(TypedTable(w));
        ASSERT_NO_FATAL_FAILURE(TypePoint(w, 2, 0.75));
        SaveAs(w, "typed.lin", 1);
        std::cout << "not calculable, saved: " << Said().toStdString() << "\n";
        EXPECT_FALSE(QFile::exists(FileAnswer)) << FileBytes(FileAnswer).toStdString();
        EXPECT_TRUE(Said().startsWith(QStringLiteral("The table was not saved!\r\nThe table file holds the device values of "
                                                     "every point, and those of point 1 cannot be calculated from its "
                                                     "values typed.")))
            << Said().toStdString();
        EXPECT_TRUE(Said().contains(QStringLiteral("cannot be converted"))) << Said().toStdString();
    });
}

// The Calculation Mode writes digit D of P40: the Parameters page marks P40
// changed while the next Send will send it, and no longer once it went (the
// device holds a table it takes, so the mode goes alone).
TEST_P(ModelTableSave, CalculationModeMarksP40ChangedUntilSent)
{
    device->SetLinearisation({ { 1.0f, 0.5f }, { 5.0f, 1.0f } });
    Run([&](THARTZorModelPrgWForm& w) {
        TParameters_Frame* p = w.Parameters_Frm;
        ASSERT_NE(p, nullptr);
        const int row = p->Rows()->RowOfNumber(40);
        ASSERT_GE(row, 0);
        EXPECT_TRUE(p->Rows()->Row(row).Changed.isEmpty());
        ASSERT_TRUE(UseTable(w));
        EXPECT_FALSE(p->Rows()->Row(p->Rows()->RowOfNumber(40)).Changed.isEmpty()) << "P40 goes with the next Send";
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        const size_t before = line->Requests().size();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_EQ(SentSince(before, 132), 1) << Said().toStdString();
        EXPECT_EQ(int(device->Param(40).value) / 1000, 1);
        EXPECT_TRUE(p->Rows()->Row(p->Rows()->RowOfNumber(40)).Changed.isEmpty());
    });
}

// Del All leaves the device with its one point (1, 1): the list shows it, in
// both pairs, not an empty list.
TEST_P(ModelTableSave, AfterDelAllTheListIsWhatTheDeviceHolds)
{
    device->SetLinearisation({ { 1.0f, 0.5f }, { 5.0f, 1.0f }, { 9.0f, 1.8f } });
    service.Answerer = [this](const TMessageRequest& r) {
        asked << r.Text;
        if (r.Text.startsWith(QStringLiteral("Are you sure you want to delete the entire table contents?")))
            return mb_Yes;
        return SafeAnswer(r.Buttons);
    };
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(TableCount(w), 3);
        ASSERT_TRUE(f->DelAllButton()->isEnabled());
        const size_t before = line->Requests().size();
        f->DelAllButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_GE(SentSince(before, 134), 2) << Said().toStdString();
        const std::vector<sim::LinPoint> held = device->Linearisation();
        ASSERT_EQ(held.size(), 1u);
        ASSERT_EQ(TableCount(w), int(held.size())) << Said().toStdString();
        EXPECT_EQ(TablePoint(w, 0).in, held[0].in);
        EXPECT_EQ(TablePoint(w, 0).out, held[0].out);
        EXPECT_EQ(UserTablePoint(w, 0).in, held[0].in);
        EXPECT_EQ(UserTablePoint(w, 0).out, held[0].out);
    });
}

// One unit, one text: every text the table files and the list give cubic
// metres (code 43) is the unit box's, for points typed and for points read,
// saved one after the other.
TEST_P(ModelTableSave, OneTextForAUnitInFilesAndList)
{
    device->SetLinearisation({ { 1.0f, 0.5f }, { 5.0f, 1.0f } });
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_NO_FATAL_FAILURE(TypedTable(w));
        const QString box = f->OutputUnitPHComboBox->currentText();
        ASSERT_EQ(box, QStringLiteral("CuMt"));
        ASSERT_NO_FATAL_FAILURE(TypePoint(w, 2, 0.75));
        ASSERT_TRUE(CalcTableValues(w));
        QStringList texts;
        const QRegularExpression unit(QStringLiteral("(\\w*)Unit=\"([^\"]*)\" \\1UnitCode=\"43\""));
        for (const char* name : { "typed.lin", "read.lin" }) {
            if (QByteArray(name) == "read.lin") {
                AgreeToReplaceOnGet(); // the typed points give way to the device's
                ASSERT_TRUE(ReadTable(w));
                ASSERT_TRUE(WaitIdle(w));
            }
            SaveAs(w, name, 1);
            ASSERT_TRUE(Said().contains(QStringLiteral("has been saved"))) << Said().toStdString();
            const QString text = QString::fromUtf8(FileBytes(FileAnswer));
            for (auto m = unit.globalMatch(text); m.hasNext();)
                texts << QLatin1String(name) + QLatin1Char(' ') + m.next().captured(2);
            TVMTableListModel* list = f->VMTableListView->Model();
            for (int row = 0; row < list->rowCount(); ++row)
                texts << QLatin1String(name) + QStringLiteral(" list ") + list->CellText(row, vmtTag_UserOutputUnit);
        }
        QStringList others;
        for (const QString& t : texts)
            if (t.section(QLatin1Char(' '), -1) != box)
                others << t;
        EXPECT_EQ(texts.filter(QStringLiteral(".lin CuMt")).size(), 2 + 4) << "each point's two output units" << Shown(texts);
        EXPECT_EQ(Shown(others), "") << Shown(texts);
    });
}

// What a save does with the name and the columns is said: a name typed with
// another ending is saved in the form of the file type chosen, and before a
// CSV file is written the user is told it holds the device columns only.
TEST_P(ModelTableSave, SaveSaysWhatTheFileKeeps)
{
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_NO_FATAL_FAILURE(TypedTable(w));
        ASSERT_TRUE(Pick(f->SourceUnitPHComboBox, kCentimetre));
        ASSERT_TRUE(Pick(f->OutputUnitPHComboBox, kLitre));
        ASSERT_NO_FATAL_FAILURE(TypePoint(w, 100, 500));
        ASSERT_TRUE(CalcTableValues(w));

        SaveAs(w, "t2.xml", 1);
        EXPECT_FALSE(QFile::exists(FileAnswer));
        const QString lin = dir.filePath(QStringLiteral("t2.lin"));
        EXPECT_TRUE(FileBytes(lin).contains("UserOutputValue=\"500\""));
        EXPECT_EQ(Shown(asked), "The table has been saved (1 points):\r\n" + QDir::toNativeSeparators(lin).toStdString()
                                    + "\r\nThe name typed ends in \".xml\": the file type chosen in the dialog decides "
                                      "the form, so the table is saved as \"t2.lin\".");

        SaveAs(w, "t2.csv", 2);
        EXPECT_EQ(Shown(asked), "The .csv file holds the device columns only: \"Source\" in m and \"Output\" in CuMt, as "
                                "the device stores them. The user columns and their units (cm, liter) are kept only by "
                                "the table file (.lin). | The table has been saved (1 points):\r\n"
                                    + QDir::toNativeSeparators(FileAnswer).toStdString());
        EXPECT_EQ(FileBytes(FileAnswer).toStdString(),
                  "Source [m];Output [CuMt]\r\n" + SystemDecimalText("1.00;0.50").toStdString() + "\r\n")
            << "the form as it is";
    });
}

INSTANTIATE_TEST_SUITE_P(Family, ModelTableSave, ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
