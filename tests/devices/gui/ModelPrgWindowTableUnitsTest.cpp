// The OC table on the simulator's KR610 and P350 while their Operating mode
// (P01) is Level, where P10's unit (m) is not the unit the device names for
// its table's output (CuMt): the table keeps the units the device answered
// with through a window opened again, a file saved and loaded, Send and Get;
// values not known (device values not calculated from the values typed, user
// values the device values cannot be shown in) are "-" in the list and said
// so in messages, never 0; a table typed in the user's units is saved as
// typed; and what the device would refuse (a table of one point) is not sent.
#include "ModelPrgWindowLine.h"
#include "common/UserNumberText.h"
#include "controls/VMTableListView.h"
#include "files/VMTListWTPanelV3Frame.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The output unit codes the device named in its table replies (134 point
// writes but the closing one, 144 pages of table 1) from the request index on.
std::vector<int> TableReplyOutputUnits(const sim::SimLine& line, size_t from)
{
    std::vector<int> units;
    const auto requests = line.Requests();
    for (const sim::LineRecord& r : line.Replies()) {
        if (r.answers < int(from) || size_t(r.answers) >= requests.size())
            continue;
        const Bytes& b = r.bytes;
        size_t i = 0;
        while (i < b.size() && b[i] == 0xFF)
            ++i;
        // Long frame: delimiter, five address bytes, command, byte count, two
        // status bytes, the maker's four, then the command's data.
        if (i + 22 >= b.size() || b[i] != 0x86)
            continue;
        const size_t d = i + 14;
        if (b[i + 6] == 134 && b[d + 1] <= b[d])
            units.push_back(b[d + 7]);
        else if (b[i + 6] == 144 && b[d] == 1)
            units.push_back(b[d + 4]);
    }
    return units;
}

class ModelTableUnits : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
        device->SetLinearisation({});
        ASSERT_EQ(int(device->Param(1).value), 1) << "a fresh device measures the level";
        service.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            if (r.Text.startsWith(QStringLiteral("The settings changed!")))
                return mb_No;
            if (r.Text.startsWith(QStringLiteral("Are you sure")) || r.Text.startsWith(ZorTableChangedQuestionText()))
                return mb_Yes;
            return SafeAnswer(r.Buttons);
        };
    }
    // The device runs on its (empty) table, set up so elsewhere: the window's
    // Refresh reads it. (A Send would not switch it to a table it refuses.)
    void TableOn(THARTZorModelPrgWForm& w)
    {
        ASSERT_TRUE(device->SetParam(40, double(int(device->Param(40).value) % 1000 + 1000)));
        w.DownloadDeviceSettingsFromDeviceGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_TRUE(w.VMT_OnOffWitRPanelListWTP_Frm->VMTOnStateCheckBox->isChecked());
    }
    void Type(THARTZorModelPrgWForm& w, std::initializer_list<std::pair<double, double>> points)
    {
        for (auto [source, output] : points) {
            editSource = source;
            editOutput = output;
            ASSERT_TRUE(AddTablePoint(w));
        }
    }
    QString Said(const std::function<void()>& act)
    {
        asked.clear();
        act();
        return asked.join(QStringLiteral(" | "));
    }
    void Save(TVMT_OnOffWitRPanelListWTP_FrameV3* f, const char* name)
    {
        FileAnswer = dir.filePath(QLatin1String(name));
        FilterAnswer = 1;
        asked.clear();
        f->SaveButton()->click();
    }
    void Load(TVMT_OnOffWitRPanelListWTP_FrameV3* f, const char* name)
    {
        FileAnswer = dir.filePath(QLatin1String(name));
        FilterAnswer = 0;
        asked.clear();
        f->LoadButton()->click();
    }
    size_t Now() const { return line->Requests().size(); }
    // Runs the table's Send or Get to its end: the output units the device named in its replies.
    std::vector<int> UnitsAnswered(THARTZorModelPrgWForm& w, const std::function<void()>& press)
    {
        const size_t from = Now();
        press();
        EXPECT_TRUE(WaitIdle(w));
        return TableReplyOutputUnits(*line, from);
    }
    static QStringList DeviceRows(TVMT_OnOffWitRPanelListWTP_FrameV3* f)
    {
        return TableListRows(f, {vmtTag_Source, vmtTag_SourceUnit, vmtTag_Output, vmtTag_OutputUnit});
    }
    static QStringList UserRows(TVMT_OnOffWitRPanelListWTP_FrameV3* f)
    {
        return TableListRows(f, {vmtTag_UserSource, vmtTag_UserSourceUnit, vmtTag_UserOutput, vmtTag_UserOutputUnit, kColTagStatus});
    }
    // A value as the list shows it, in the user's locale.
    static QString Shown3(double value) { return UserNumber(value, 3); }
    static QByteArray FileBytes(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// Two points typed as device values (1 -> 0.5, 5 -> 1) take the CuMt the
// device's table named at the window's opening (not P10's m under Level); the
// table keeps CuMt, with the user's values worked out of it, in every step
// the issue names.
TEST_P(ModelTableUnits, TheUnitTheDeviceNamedStaysThroughReopenLoadSendGetAndSave)
{
    const QStringList device = {Shown3(1) + " m " + Shown3(0.5) + " CuMt", Shown3(5) + " m " + Shown3(1) + " CuMt"};
    const QStringList user = {Shown3(1) + " m " + Shown3(0.5) + " CuMt OK!", Shown3(5) + " m " + Shown3(1) + " CuMt OK!"};
    const auto allCuMt = [](const std::vector<int>& units) {
        return !units.empty() && std::all_of(units.begin(), units.end(), [](int u) { return u == 43; });
    };
    editDeviceData = true;
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_NO_FATAL_FAILURE(TableOn(w));
        ASSERT_NO_FATAL_FAILURE(Type(w, {{1, 0.5}, {5, 1}}));
        EXPECT_EQ(Shown(DeviceRows(f)), Shown(device)) << "typed in the unit the device's table named";
        EXPECT_TRUE(allCuMt(UnitsAnswered(w, [&] { f->SendButton()->click(); })));
        EXPECT_EQ(Shown(DeviceRows(f)), Shown(device));
        EXPECT_EQ(Shown(UserRows(f)), Shown(user));
        EXPECT_TRUE(allCuMt(UnitsAnswered(w, [&] { ASSERT_TRUE(ReadTable(w)); })));
        EXPECT_EQ(Shown(DeviceRows(f)), Shown(device));
    });

    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        f->ShowDeviceVMTDataFieldsOnCheckBox->setChecked(true);
        // Nothing read: the window's parameters (P10 in m) do not relabel what the device named.
        EXPECT_EQ(Shown(DeviceRows(f)), Shown(device));
        EXPECT_EQ(Shown(UserRows(f)), Shown(user)) << "as the device last answered";
        Save(f, "reopened.lin");
        const QByteArray saved = FileBytes(FileAnswer);
        EXPECT_TRUE(saved.contains("OutputUnit=\"CuMt\" OutputUnitCode=\"43\" UserInputValue=\"5\"")) << saved.toStdString();
        EXPECT_FALSE(saved.contains("OutputUnit=\"m\"")) << saved.toStdString();

        Load(f, "reopened.lin");
        ASSERT_EQ(TableCount(w), 2) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(Shown(DeviceRows(f)), Shown(device));
        // Loaded points are no answer of the device: no "OK!" until it gives one.
        EXPECT_FALSE(TablePointDownloaded(w, 0) || TablePointDownloaded(w, 1));

        EXPECT_TRUE(allCuMt(UnitsAnswered(w, [&] { f->SendButton()->click(); })));
        EXPECT_EQ(Shown(UserRows(f)), Shown(user));
        EXPECT_TRUE(allCuMt(UnitsAnswered(w, [&] { ASSERT_TRUE(ReadTable(w)); })));
        EXPECT_EQ(Shown(DeviceRows(f)), Shown(device));
        EXPECT_EQ(Shown(UserRows(f)), Shown(user));
        Save(f, "after-get.lin");
        const QByteArray again = FileBytes(FileAnswer);
        EXPECT_TRUE(again.contains("OutputUnit=\"CuMt\" OutputUnitCode=\"43\" UserInputValue=\"1\"")) << again.toStdString();
        EXPECT_FALSE(again.contains("OutputUnit=\"m\"")) << again.toStdString();
    });
}

// Device values typed that do not rise are named as typed; points typed in
// the user's units have device values only once calculated: "-" until then.
// The device's table holds its outputs in m.
TEST_P(ModelTableUnits, ValuesNotKnownAreDashesAndRefusalsSayTheValuesTyped)
{
    device->SetLinearisationUnits(45, 45);
    editDeviceData = true;
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_NO_FATAL_FAILURE(TableOn(w));
        ASSERT_NO_FATAL_FAILURE(Type(w, {{2, 1.25}, {3, 0.5}}));
        // The user's volume cannot stand in the device's m: unknown.
        EXPECT_EQ(Shown(UserRows(f)), Shown({QStringLiteral("- m - CuMt "), QStringLiteral("- m - CuMt ")}));
        const size_t from = Now();
        const QString said = Said([&] { f->SendButton()->click(); });
        EXPECT_TRUE(said.contains(QStringLiteral("Point 2: output %1 m is not above point 1's %2 m: the outputs must rise.")
                                      .arg(Shown3(0.5), Shown3(1.25))))
            << said.toStdString();
        EXPECT_FALSE(said.contains(Shown3(0))) << said.toStdString();
        EXPECT_EQ(SentSince(from, 134), 0);
    });
    device->SetLinearisation({});
    editDeviceData = false;
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        f->VMT_Holders()->VMTable()->DelAllItems();
        ASSERT_NO_FATAL_FAILURE(Type(w, {{1, 0.5}, {5, 1.2}}));
        EXPECT_EQ(Shown(DeviceRows(f)), Shown({QStringLiteral("- m - m"), QStringLiteral("- m - m")}));
        EXPECT_EQ(Shown(UserRows(f)), Shown({Shown3(1) + " m " + Shown3(0.5) + " CuMt ", Shown3(5) + " m " + Shown3(1.2) + " CuMt "}));
    });
}

// Typed in the user's units while the device's table holds its outputs in m:
// nothing can be calculated, so the table file (which holds every point's
// device values) is refused with the reason and nothing is written; Send
// refuses with its reason and writes nothing.
TEST_P(ModelTableUnits, ATableTypedInTheUsersUnitsThatCannotBeCalculatedIsNeitherSavedNorSent)
{
    device->SetLinearisationUnits(45, 45);
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_NO_FATAL_FAILURE(TableOn(w));
        ASSERT_NO_FATAL_FAILURE(Type(w, {{1, 0.567}, {5, 1.2}}));
        Save(f, "typed.lin");
        const QString refused = asked.join(QStringLiteral(" | "));
        EXPECT_TRUE(refused.startsWith(QStringLiteral("The table was not saved!")) && refused.contains(QStringLiteral("point 1"))
                    && refused.contains(QStringLiteral("Point 1: its output value %1 CuMt cannot be converted into the "
                                                       "table's output unit m.")
                                            .arg(Shown3(0.567))))
            << refused.toStdString();
        EXPECT_FALSE(QFile::exists(FileAnswer));

        const size_t from = Now();
        const QString said = Said([&] { f->SendButton()->click(); });
        EXPECT_TRUE(said.contains(QStringLiteral("not calculated from the values typed"))
                    && said.contains(QStringLiteral("Point 1: its output value %1 CuMt cannot be converted into the "
                                                    "table's output unit m.")
                                         .arg(Shown3(0.567))))
            << said.toStdString();
        EXPECT_EQ(SentSince(from, 134), 0);
        EXPECT_EQ(Shown(UserRows(f)), Shown({Shown3(1) + " m " + Shown3(0.567) + " CuMt ", Shown3(5) + " m " + Shown3(1.2) + " CuMt "}));
        EXPECT_EQ(Shown(DeviceRows(f)), Shown({QStringLiteral("- m - m"), QStringLiteral("- m - m")}));
    });
}

// The device reports a table of fewer than 2 points as an error ("Item count
// < 2"): such a table is refused before anything is written. Del All, which
// leaves the device its point 1 = (1, 1), still goes.
TEST_P(ModelTableUnits, AOnePointTableIsNotSentAndDelAllStillGoes)
{
    editDeviceData = true;
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_NO_FATAL_FAILURE(TableOn(w));
        ASSERT_NO_FATAL_FAILURE(Type(w, {{5, 10}}));
        size_t from = Now();
        QString said = Said([&] { f->SendButton()->click(); });
        EXPECT_TRUE(said.contains(QStringLiteral("it has 1 point, and the device takes a table of at least 2 points")))
            << said.toStdString();
        EXPECT_EQ(SentSince(from, 134), 0);
        // Nor through the window's Send.
        said = Said([&] {
            w.MentesGomb->click();
            ASSERT_TRUE(WaitIdle(w));
        });
        EXPECT_EQ(SentSince(from, 134), 0) << said.toStdString();
        EXPECT_TRUE(device->Linearisation().empty());

        ASSERT_NO_FATAL_FAILURE(Type(w, {{9, 20}}));
        f->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(device->Linearisation().size(), 2u) << asked.join(QStringLiteral(" | ")).toStdString();

        from = Now();
        said = Said([&] {
            f->DelAllButton()->click();
            ASSERT_TRUE(WaitIdle(w));
        });
        EXPECT_EQ(SentSince(from, 134), 2) << said.toStdString();
        ASSERT_EQ(device->Linearisation().size(), 1u);
        EXPECT_EQ(device->Linearisation()[0].in, 1.0f);
        EXPECT_EQ(TableCount(w), 1);
    });
}

INSTANTIATE_TEST_SUITE_P(Family, ModelTableUnits, ::testing::Values(sim::DeviceKind::KR610, sim::DeviceKind::P350),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
