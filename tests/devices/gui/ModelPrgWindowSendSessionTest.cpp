// A Send that holds table points and parameters, on the simulator's P350 and
// KR610: it is one write session of the device, so that a refused value
// leaves the device with none of the Send's values; identity writes come
// after the session and never go when it was undone.
#include "ModelPrgWindowLine.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "windows/HARTGenericPrgRules.h"
#include "windows/gui/TypeKeys.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

using TPoints = std::vector<std::pair<float, float>>;

const TPoints kDeviceTable {{1.0f, 0.5f}, {5.0f, 1.0f}, {9.0f, 1.8f}};

class ModelSendSession : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
        // The device works with its table (digit D of P40), of volumes (P01), and holds three points.
        const int p40 = int(device->Param(40).value);
        device->SetParam(40, double(p40 % 1000 + 1000));
        device->SetParam(1, 2);
        std::vector<sim::LinPoint> points;
        for (const auto& [in, out] : kDeviceTable)
            points.push_back({in, out});
        device->SetLinearisation(points);
        p04 = device->Param(4).value;
        // A sensor that reaches past the device's P04 range: 999 m passes the
        // sensor's limit and the device itself refuses it.
        device->SetSensorUpperLimit(1000.0f);
    }
    TPoints DeviceTable() const
    {
        TPoints points;
        for (const auto& p : device->Linearisation())
            points.emplace_back(p.in, p.out);
        return points;
    }
    std::vector<int> CommandsFrom(size_t first) const { return nettest::CommandsFrom(line->Requests(), first); }
    std::vector<int> RemoteModes(size_t first) const { return nettest::RemoteModesFrom(line->Requests(), first); }
    QString Said() const { return asked.join(QStringLiteral(" | ")); }
    int Refusals() const { return int(asked.filter(QStringLiteral("The device refused these values")).size()); }
    // The device's table read into the list, one point added after it (its
    // device values calculated), and P04 typed.
    void ChangeTableAndP04(THARTZorModelPrgWForm& w, double p04Typed)
    {
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(TableCount(w), 3);
        editSource = 9.5;
        editOutput = 2.0;
        ASSERT_TRUE(AddTablePoint(w));
        ASSERT_EQ(TableCount(w), 4);
        ASSERT_TRUE(CalcTableValues(w)); // the device values from the typed ones
        ASSERT_TRUE(w.VMTItemSettingsChanged());
        TMyPHSpinEditCustom* spin = SpinOf(&w, 4);
        ASSERT_NE(spin, nullptr);
        SetSpin(spin, p04Typed);
        ASSERT_TRUE(ModelValueChanged(w, 4));
        ASSERT_TRUE(w.MentesGomb->isEnabled());
    }
    void TypeTag(THARTZorModelPrgWForm& w, const QString& tag)
    {
        w.TagEdit->setFocus();
        w.TagEdit->selectAll();
        Type(w.TagEdit, tag);
        ASSERT_TRUE(w.IsGroupChanged(dsg_Tag));
    }
    // Send, as the user clicks it; the run's end and its message are waited for.
    size_t Send(THARTZorModelPrgWForm& w)
    {
        asked.clear();
        const size_t before = line->Requests().size();
        w.MentesGomb->click();
        EXPECT_TRUE(WaitIdle(w));
        Spin(100); // the end's message is shown after the run
        return before;
    }
    // The session's writes: the table's four points and its closing point, P04.
    void ExpectOneSession(size_t from, int closingMode)
    {
        const std::vector<int> cmds = CommandsFrom(from);
        EXPECT_EQ(RemoteModes(from), (std::vector<int> {1, closingMode})) << "one session";
        const auto enter = std::find(cmds.begin(), cmds.end(), 130);
        const auto close = std::find(enter + 1, cmds.end(), 130);
        ASSERT_NE(close, cmds.end());
        EXPECT_EQ(std::count(enter, close, 134), 5) << "four points and the closing point, inside the session";
        EXPECT_EQ(std::count(enter, close, 132), 1) << "P04, inside the session";
        EXPECT_EQ(std::count(close, cmds.end(), 134) + std::count(close, cmds.end(), 132), 0) << "nothing after it";
    }

    double p04 = 0;
};

TEST_P(ModelSendSession, ARefusedParameterUndoesTheTableToo)
{
    Run([&](THARTZorModelPrgWForm& w) {
        ASSERT_NO_FATAL_FAILURE(ChangeTableAndP04(w, 999));
        const size_t before = Send(w);
        ExpectOneSession(before, 2);
        EXPECT_EQ(DeviceTable(), kDeviceTable) << "the device kept none of the table";
        EXPECT_EQ(device->Param(4).value, p04);
        EXPECT_EQ(device->RemoteMode(), 0);
        ASSERT_TRUE(WaitFor([&] { return Refusals() > 0; })) << Said().toStdString();
        const QString told = PrgRefusedValuesText({QStringLiteral("Write Parameter (P04): PARAMETER TOO LARGE!")}, true);
        EXPECT_EQ(asked.count(told), 1) << Said().toStdString();
        EXPECT_EQ(Refusals(), 1) << "named once";
        EXPECT_TRUE(w.VMTItemSettingsChanged()) << "the table stays changed";
        for (int row = 0; row < TableCount(w); ++row) {
            EXPECT_FALSE(TablePointDownloaded(w, row)) << "point " << row + 1 << ": its write was undone";
            EXPECT_TRUE(TablePointChanged(w, row)) << "point " << row + 1 << ": no tick, a change waiting";
        }
        EXPECT_TRUE(ModelValueChanged(w, 4));
        EXPECT_TRUE(w.MentesGomb->isEnabled());

        // Mended, the next Send sends it all again and the device holds it all.
        SetSpin(SpinOf(&w, 4), 12);
        const size_t again = Send(w);
        ExpectOneSession(again, 0);
        EXPECT_EQ(Refusals(), 0) << Said().toStdString();
        EXPECT_EQ(device->Param(4).value, 12.0);
        EXPECT_FALSE(w.VMTItemSettingsChanged());
        EXPECT_FALSE(ModelValueChanged(w, 4));
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
        // Read back over the line: the list shows the device's four points.
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(TableCount(w), 4);
        EXPECT_DOUBLE_EQ(TablePoint(w, 3).in, 9.5);
        EXPECT_DOUBLE_EQ(TablePoint(w, 3).out, 2.0);
        EXPECT_EQ(DeviceTable().size(), 4u);
    });
}

TEST_P(ModelSendSession, WithoutRefusalOneSessionKeepsEverything)
{
    Run([&](THARTZorModelPrgWForm& w) {
        ASSERT_NO_FATAL_FAILURE(ChangeTableAndP04(w, 12));
        const size_t before = Send(w);
        ExpectOneSession(before, 0);
        EXPECT_EQ(Refusals(), 0) << Said().toStdString();
        const TPoints table = DeviceTable();
        ASSERT_EQ(table.size(), 4u);
        EXPECT_EQ(table[3], (std::pair<float, float> {9.5f, 2.0f}));
        EXPECT_EQ(device->Param(4).value, 12.0);
        EXPECT_FALSE(w.VMTItemSettingsChanged());
        EXPECT_FALSE(ModelValueChanged(w, 4));
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());

        // A refusal in the next Send: nothing of the one before counts as kept by it.
        SetSpin(SpinOf(&w, 4), 999);
        Send(w);
        ASSERT_TRUE(WaitFor([&] { return Refusals() > 0; })) << Said().toStdString();
        const QString told = PrgRefusedValuesText({QStringLiteral("Write Parameter (P04): PARAMETER TOO LARGE!")}, true);
        EXPECT_EQ(asked.count(told), 1) << Said().toStdString();
        EXPECT_TRUE(ModelValueChanged(w, 4)) << "the refused value stays changed";
        EXPECT_EQ(device->Param(4).value, 12.0);
    });
}

TEST_P(ModelSendSession, AnUndoneSessionStopsTheIdentityWrites)
{
    Run([&](THARTZorModelPrgWForm& w) {
        const std::string tag = device->Tag();
        ASSERT_NO_FATAL_FAILURE(ChangeTableAndP04(w, 999));
        ASSERT_NO_FATAL_FAILURE(TypeTag(w, QStringLiteral("LT-7")));
        const size_t before = Send(w);
        const std::vector<int> cmds = CommandsFrom(before);
        EXPECT_EQ(RemoteModes(before), (std::vector<int> {1, 2}));
        for (int identity : {6, 17, 18, 19, 22})
            EXPECT_EQ(std::count(cmds.begin(), cmds.end(), identity), 0) << "command " << identity << " went";
        EXPECT_EQ(device->Tag(), tag);
        EXPECT_EQ(DeviceTable(), kDeviceTable);
        EXPECT_TRUE(w.IsGroupChanged(dsg_Tag)) << "the tag stays changed";
        EXPECT_TRUE(w.VMTItemSettingsChanged());
        EXPECT_TRUE(ModelValueChanged(w, 4));
    });
}

TEST_P(ModelSendSession, AnIdentityRefusalAfterTheSessionNamesWhatWasKept)
{
    Run([&](THARTZorModelPrgWForm& w) {
        ASSERT_NO_FATAL_FAILURE(ChangeTableAndP04(w, 12));
        ASSERT_NO_FATAL_FAILURE(TypeTag(w, QStringLiteral("LT-7")));
        device->SetWriteProtected(true); // the tag's write is refused
        const size_t before = Send(w);
        const std::vector<int> cmds = CommandsFrom(before);
        EXPECT_EQ(RemoteModes(before), (std::vector<int> {1, 0})) << "the session was kept";
        const auto close = std::find(std::find(cmds.begin(), cmds.end(), 130) + 1, cmds.end(), 130);
        EXPECT_EQ(std::count(close, cmds.end(), 18), 1) << "the tag after the session";
        EXPECT_EQ(DeviceTable().size(), 4u);
        EXPECT_EQ(device->Param(4).value, 12.0);
        ASSERT_TRUE(WaitFor([&] { return Refusals() > 0; })) << Said().toStdString();
        const QStringList told = asked.filter(QStringLiteral("The device refused these values"));
        ASSERT_EQ(told.size(), 1);
        EXPECT_FALSE(told[0].contains(QStringLiteral("Nothing of this Send was kept"))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("kept these values of this Send: the linearisation table, P04")))
            << told[0].toStdString();
        // What the device kept is no change; the refused tag is.
        EXPECT_FALSE(w.VMTItemSettingsChanged());
        EXPECT_FALSE(ModelValueChanged(w, 4));
        EXPECT_TRUE(w.IsGroupChanged(dsg_Tag));
        EXPECT_TRUE(w.MentesGomb->isEnabled());
    });
}

INSTANTIATE_TEST_SUITE_P(Models, ModelSendSession, ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
