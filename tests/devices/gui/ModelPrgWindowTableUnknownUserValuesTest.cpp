// User values of the OC table that the device values cannot be shown in, on
// the simulator's KR610 while its Operating mode (P01) is Level, where the
// user's output column is a volume: they stay unknown ("-", in the units the
// panel shows) through a file saved and loaded in a window opened again, and
// become known only once they can be worked out of what the device answers
// (a Send, a Get); never 0, never without a unit, never in a unit the user's
// column cannot take. "Calc. table values" on such points says it calculated
// nothing.
#include "ModelPrgWindowLine.h"
#include "controls/VMTableListView.h"
#include "core/TextFormat.h"
#include "files/VMTListWTPanelV3Frame.h"

#include <QPushButton>
#include <QTemporaryDir>

namespace {

QByteArray SavedFileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList UserRows(TVMT_OnOffWitRPanelListWTP_FrameV3* f)
{
    return TableListRows(f, {vmtTag_UserSource, vmtTag_UserSourceUnit, vmtTag_UserOutput, vmtTag_UserOutputUnit});
}

QStringList DeviceRows(TVMT_OnOffWitRPanelListWTP_FrameV3* f)
{
    return TableListRows(f, {vmtTag_Source, vmtTag_SourceUnit, vmtTag_Output, vmtTag_OutputUnit});
}

// A value as the list shows it, in the user's locale.
QString Shown3(double value)
{
    return BoxNumberText(value, 3, SystemDecimalSeparator());
}

class ModelTableUnknownUserValues : public ModelPrgWindowLine {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::KR610));
        ASSERT_EQ(int(device->Param(1).value), 1) << "a fresh device measures the level";
        // A window closed with points not sent: "No" to the settings question.
        service.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            if (r.Text.startsWith(QStringLiteral("The settings changed!")))
                return mb_No;
            if (r.Text.startsWith(QStringLiteral("Are you sure upload new settings")) || r.Text.startsWith(ZorTableChangedQuestionText()))
                return mb_Yes;
            return SafeAnswer(r.Buttons);
        };
    }
    void Save(TVMT_OnOffWitRPanelListWTP_FrameV3* f, const char* name)
    {
        FileAnswer = dir.filePath(QLatin1String(name));
        FilterAnswer = 1;
        f->SaveButton()->click();
    }
    // What the user is told while `act` runs.
    QString Said(const std::function<void()>& act)
    {
        asked.clear();
        act();
        return asked.join(QStringLiteral(" | "));
    }
    QStringList Statuses(THARTZorModelPrgWForm& w)
    {
        QStringList s;
        for (int row = 0; row < TableCount(w); ++row)
            s << TablePointStatus(w, row);
        return s;
    }
    QTemporaryDir dir;
};

TEST_F(ModelTableUnknownUserValues, StayUnknownThroughAFileLoadedAgainAndShowTheDevicesAnswer)
{
    device->SetLinearisation({});
    device->SetLinearisationUnits(45, 45); // the device's table holds its outputs in m
    const QString unknown = QStringLiteral("- m - CuMt");
    editDeviceData = true;
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        for (auto [level, output] : {std::pair{1.0, 0.5}, {5.0, 1.0}}) {
            editSource = level;
            editOutput = output;
            ASSERT_TRUE(AddTablePoint(w));
        }
        // The device's table output unit is m (its answer at the window's opening): no volume can be worked out of it.
        EXPECT_EQ(Shown(UserRows(f)), Shown({unknown, unknown}));
        Save(f, "kr_typed.lin");
        EXPECT_FALSE(SavedFileBytes(FileAnswer).contains("UserInputValue")) << SavedFileBytes(FileAnswer).toStdString();
    });
    ASSERT_TRUE(device->Linearisation().empty()) << "closed with No: nothing sent";

    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        FileAnswer = dir.filePath(QStringLiteral("kr_typed.lin"));
        FilterAnswer = 0;
        const QString loaded = Said([&] { f->LoadButton()->click(); });
        ASSERT_EQ(TableCount(w), 2) << loaded.toStdString();
        // Unknown, in the units the panel shows: the panel keeps them too.
        EXPECT_EQ(Shown(UserRows(f)), Shown({unknown, unknown}));
        EXPECT_EQ(Shown(TablePanelTexts(w)), "Level | m | Volume | CuMt");

        // Nothing to calculate: said so, the device values as they were.
        const QString calc = Said([&] { ASSERT_TRUE(CalcTableValues(w)); });
        EXPECT_TRUE(calc.contains(QStringLiteral("No table value was calculated"))) << calc.toStdString();
        EXPECT_FALSE(calc.contains(QStringLiteral("completed successfully"))) << calc.toStdString();
        EXPECT_EQ(TablePoint(w, 1).in, 5.0);
        EXPECT_EQ(TablePoint(w, 1).out, 1.0);

        // The device's table now holds volumes (set up anew by another master).
        device->SetLinearisationUnits(45, 43);
        const QString sent = Said([&] {
            f->SendButton()->click();
            ASSERT_TRUE(WaitIdle(w));
        });
        ASSERT_EQ(device->Linearisation().size(), 2u) << sent.toStdString();
        // The device answered each point in CuMt: its volume is the user's.
        const QStringList answered = {Shown3(1) + " m " + Shown3(0.5) + " CuMt", Shown3(5) + " m " + Shown3(1) + " CuMt"};
        EXPECT_EQ(Shown(UserRows(f)), Shown(answered));
        Save(f, "kr_sent.lin");
        const QByteArray file = SavedFileBytes(FileAnswer);
        // Written with the decimal separator of the user's settings.
        EXPECT_TRUE(file.contains(("UserOutputValue=\"" + Shown3(0.5).chopped(2) + "\" UserOutputUnit=\"CuMt\" "
                                   "UserOutputUnitCode=\"43\"").toUtf8()))
            << file.toStdString();
        EXPECT_FALSE(file.contains("UserInputUnit=\"\"") || file.contains("UserOutputValue=\"0\""))
            << file.toStdString();

        // A Get right after: as the device answers, in its units, and clean.
        const QString got = Said([&] {
            ASSERT_TRUE(ReadTable(w));
            ASSERT_TRUE(WaitIdle(w));
        });
        EXPECT_FALSE(Statuses(w).join(QLatin1Char(' ')).contains(QStringLiteral("Error"))) << Shown(Statuses(w));
        EXPECT_EQ(Shown(DeviceRows(f)), Shown({Shown3(1) + " m " + Shown3(0.5) + " CuMt",
                                               Shown3(5) + " m " + Shown3(1) + " CuMt"}))
            << got.toStdString();
        EXPECT_EQ(Shown(UserRows(f)), Shown(answered));
        EXPECT_EQ(Shown(TablePanelTexts(w)), "Level | m | Volume | CuMt");
    });
}

// The device names its table's output in m: a volume column cannot stand in
// it, so the user's output keeps the panel's unit and is unknown, and no file
// writes it in m.
TEST_F(ModelTableUnknownUserValues, ATableReadInAUnitTheUsersColumnCannotTakeIsUnknownThere)
{
    device->SetLinearisation({{1.0f, 0.5f}, {5.0f, 1.0f}});
    device->SetLinearisationUnits(45, 45);
    ASSERT_TRUE(device->SetParam(40, 1000)) << "the device's table is on";
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(TableCount(w), 2);
        EXPECT_EQ(Shown(DeviceRows(f)), Shown({Shown3(1) + " m " + Shown3(0.5) + " m", Shown3(5) + " m " + Shown3(1) + " m"}));
        EXPECT_EQ(Shown(UserRows(f)), Shown({QStringLiteral("- m - CuMt"), QStringLiteral("- m - CuMt")}));
        EXPECT_EQ(Shown(TablePanelTexts(w)), "Level | m | Volume | CuMt");
        EXPECT_FALSE(Statuses(w).join(QLatin1Char(' ')).contains(QStringLiteral("Error"))) << Shown(Statuses(w));
        EXPECT_TRUE(TablePointDownloaded(w, 0) && TablePointDownloaded(w, 1)) << "the points are as the device holds them";

        Save(f, "kr_read.lin");
        const QByteArray file = SavedFileBytes(FileAnswer);
        EXPECT_TRUE(file.contains("<Item ID=\"2\" InputValue=\"5\" InputUnit=\"m\" InputUnitCode=\"45\" OutputValue=\"1\""))
            << file.toStdString();
        EXPECT_FALSE(file.contains("UserOutputUnit=\"m\"") || file.contains("UserOutputValue")) << file.toStdString();

        const QString calc = Said([&] { ASSERT_TRUE(CalcTableValues(w)); });
        EXPECT_TRUE(calc.contains(QStringLiteral("No table value was calculated"))) << calc.toStdString();
    });
}

} // namespace
