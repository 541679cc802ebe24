// Send in a model programming window when the device refuses a value, and when
// a value lies beyond the limits the device's sensor gives: what goes on the
// line, what the user is told and what stays changed.
#include "ModelPrgWindowOnLine.h"
#include "controls/MyBaseControlWithPHForDTMView.h"
#include "windows/HARTGenericPrgRules.h"

#include <QLocale>
#include <QScopeGuard>

#include <algorithm>

namespace {

class ModelWindowRefusal : public ModelPrgWindowOnLine {
protected:
    std::vector<int> CommandsFrom(size_t first) const
    {
        return nettest::CommandsFrom(line->Requests(), first);
    }
    QStringList Warned(const QString& part) const { return asked.filter(part); }
    // The state mark of the line that holds the spin edit.
    static TMyStateImage* MarkOf(QWidget* spin)
    {
        for (QWidget* w = spin; w; w = w->parentWidget())
            if (auto* line = dynamic_cast<TMyBaseControlForDTM*>(w))
                return line->StateImage();
        return nullptr;
    }
};

TEST_F(ModelWindowRefusal, ARefusalUndoesTheSendAndKeepsEveryValueChanged)
{
    Open(sim::DeviceKind::KR610, [&](THARTZorModelPrgWForm& w) {
        Spin(100); // the opening read's own end settles first
        // A sensor that reaches past the device's P04 range: the device itself refuses 999 m.
        device->SetSensorUpperLimit(1000.0f);
        TypeInto(ShownSpin(w, 4), QStringLiteral("999"));
        TypeInto(ShownSpin(w, 6), QStringLiteral("20"));
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        for (int n : {4, 6})
            EXPECT_TRUE(modelprobe::ModelValueChanged(w, n)) << "typed P0" << n;
        const double p6 = device->Param(6).value;
        // What the device holds when a message asks for a click.
        std::vector<uint8_t> remoteAtMessage;
        const auto answerer = service.Answerer;
        service.Answerer = [&](const TMessageRequest& r) {
            remoteAtMessage.push_back(device->RemoteMode());
            return answerer(r);
        };
        // The close's question comes after this scenario's locals are gone.
        const auto restore = qScopeGuard([&] { service.Answerer = answerer; });
        const size_t before = line->Requests().size();
        Click(w.MentesGomb);
        ASSERT_TRUE(Idle(w));
        const QString told = PrgRefusedValuesText({QStringLiteral("Write Parameter (P04): PARAMETER TOO LARGE!")}, true);
        ASSERT_TRUE(WaitFor([&] { return asked.contains(told); })) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(asked.filter(QStringLiteral("refused")).size(), 1) << "every refusal in one message";
        // The sensor's limits (never read before), hardware code, write mode in, the two
        // writes (the refused one once), the session cancelled.
        EXPECT_EQ(CommandsFrom(before), (std::vector<int> {14, 131, 130, 132, 132, 130}));
        EXPECT_EQ(nettest::RemoteModesFrom(line->Requests(), before), (std::vector<int> {1, 2}));
        EXPECT_EQ(device->Param(4).value, 10.0) << "the device kept its own";
        EXPECT_EQ(device->Param(6).value, p6) << "the value it took was undone";
        EXPECT_EQ(device->RemoteMode(), 0) << "not left in write mode";
        for (uint8_t mode : remoteAtMessage)
            EXPECT_EQ(mode, 0) << "a message waited for a click while the device was in write mode";
        EXPECT_TRUE(Warned(QStringLiteral("not accapted")).isEmpty()) << "no question in the middle of the run";
        // Every value of the Send stays changed and Send offers them all again.
        for (int n : {4, 6})
            EXPECT_TRUE(modelprobe::ModelValueChanged(w, n)) << "P0" << n;
        EXPECT_TRUE(w.MentesGomb->isEnabled());
        EXPECT_TRUE(w.IsAnyDevSettingsChanged());
        // The next Send sends them all again.
        const size_t again = line->Requests().size();
        Click(w.MentesGomb);
        ASSERT_TRUE(Idle(w));
        const std::vector<int> second = CommandsFrom(again);
        EXPECT_EQ(std::count(second.begin(), second.end(), 132), 2) << "both again";
    });
}

TEST_F(ModelWindowRefusal, ADistanceBeyondTheSensorsLimitIsNotSent)
{
    Open(sim::DeviceKind::KR610, [&](THARTZorModelPrgWForm& w) {
        Spin(100); // the opening read's own end settles first
        // The Sensor Info page's Read: the device's sensor measures up to 12 m.
        w.SetBasicAdvancedMode(false);
        w.DevicePrgPageControl->setCurrentWidget(w.SensorInfoTabSheet);
        const size_t read = line->Requests().size();
        Click(w.ReadSensorInfoGomb);
        ASSERT_TRUE(Idle(w));
        ASSERT_EQ(CommandsFrom(read), std::vector<int> {14});
        w.SetBasicAdvancedMode(true);
        TypeInto(ShownSpin(w, 4), QStringLiteral("999"));
        const size_t before = line->Requests().size();
        Click(w.MentesGomb);
        Spin(300);
        EXPECT_TRUE(CommandsFrom(before).empty()) << "nothing went on the line";
        const QStringList refused = Warned(QStringLiteral("(Sensor Info)"));
        ASSERT_EQ(refused.size(), 1) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(refused[0].contains(QStringLiteral("(P04)"))) << refused[0].toStdString();
        EXPECT_TRUE(refused[0].contains(QStringLiteral("upper limit: 12") + QLocale().decimalPoint() + QStringLiteral("000 m"))) << refused[0].toStdString();
        // As the Parameters page's box shows P04, with its three decimals.
        EXPECT_TRUE(refused[0].contains(QStringLiteral("(P04) = 999") + QLocale().decimalPoint() + QStringLiteral("000 m")))
            << refused[0].toStdString();
        EXPECT_TRUE(Warned(QStringLiteral("Are you sure upload")).isEmpty()) << "refused before any question";
        EXPECT_EQ(device->Param(4).value, 10.0);
    });
}

// The value the device refused carries a mark of its own, with the device's
// reason as its hint; the Send's other values, undone with it, are changes.
TEST_F(ModelWindowRefusal, TheRefusedValueIsMarkedApart)
{
    Open(sim::DeviceKind::KR610, [&](THARTZorModelPrgWForm& w) {
        Spin(100); // the opening read's own end settles first
        device->SetSensorUpperLimit(1000.0f); // the device itself refuses 999 m
        TypeInto(ShownSpin(w, 4), QStringLiteral("999"));
        TypeInto(ShownSpin(w, 6), QStringLiteral("20"));
        Click(w.MentesGomb);
        ASSERT_TRUE(Idle(w));
        ASSERT_TRUE(WaitFor([&] { return !Warned(QStringLiteral("refused")).isEmpty(); }));
        EXPECT_EQ(nettest::RemoteModesFrom(line->Requests(), requestsAtOpen).back(), 2) << "undone";
        TMyPHSpinEditCustom* p04 = ShownSpin(w, 4);
        TMyStateImage* mark04 = MarkOf(p04);
        TMyStateImage* mark06 = MarkOf(ShownSpin(w, 6));
        ASSERT_NE(mark04, nullptr);
        ASSERT_NE(mark06, nullptr);
        EXPECT_EQ(mark04->ShownState(), tmi_Refused);
        EXPECT_EQ(mark04->toolTip(), QStringLiteral("PARAMETER TOO LARGE!"));
        EXPECT_EQ(mark06->ShownState(), tmi_Changed);
        EXPECT_TRUE(mark06->toolTip().isEmpty());
        // A new value is no refused one.
        TypeInto(p04, QStringLiteral("12"));
        EXPECT_EQ(mark04->ShownState(), tmi_Changed);
    });
}

// The Sensor Info page never read: the Send reads the sensor's limits itself
// before a distance they bound may go.
TEST_F(ModelWindowRefusal, TheSendReadsTheSensorsLimitsItHasNot)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100); // the opening read's own end settles first
        const double p04 = device->Param(4).value;
        TypeInto(ShownSpin(w, 4), QStringLiteral("25"));
        const size_t before = line->Requests().size();
        Click(w.MentesGomb);
        ASSERT_TRUE(WaitFor([&] { return !Warned(QStringLiteral("(Sensor Info)")).isEmpty(); }))
            << asked.join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(Idle(w));
        EXPECT_EQ(CommandsFrom(before), std::vector<int> {14}) << "the limits read, nothing written";
        const QStringList refused = Warned(QStringLiteral("(Sensor Info)"));
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused[0].contains(QStringLiteral("(P04)"))) << refused[0].toStdString();
        EXPECT_TRUE(refused[0].contains(QStringLiteral("upper limit: 12") + QLocale().decimalPoint() + QStringLiteral("000 m"))) << refused[0].toStdString();
        EXPECT_TRUE(Warned(QStringLiteral("Are you sure upload")).isEmpty()) << "refused before any question";
        EXPECT_EQ(device->Param(4).value, p04);
        EXPECT_TRUE(modelprobe::ModelValueChanged(w, 4));

        // Within the limits: no second read, the value goes and the device keeps it.
        TypeInto(ShownSpin(w, 4), QStringLiteral("11"));
        const size_t again = line->Requests().size();
        Click(w.MentesGomb);
        ASSERT_TRUE(Idle(w));
        const std::vector<int> cmds = CommandsFrom(again);
        EXPECT_EQ(std::count(cmds.begin(), cmds.end(), 14), 0);
        EXPECT_EQ(std::count(cmds.begin(), cmds.end(), 132), 1);
        EXPECT_DOUBLE_EQ(device->Param(4).value, 11.0);
    });
}

} // namespace
