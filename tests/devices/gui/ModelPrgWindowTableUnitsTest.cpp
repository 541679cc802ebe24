// The OC table on the simulator's KR610 and P350: what the device would
// refuse (a table of one point) is not sent.
#include "ModelPrgWindowLine.h"
#include "controls/VMTableListView.h"
#include "files/VMTListWTPanelV3Frame.h"

#include <QPushButton>

namespace {

class ModelTableUnits : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
        device->SetLinearisation({});
        ASSERT_EQ(int(device->Param(1).value), 1) << "a fresh device measures the level";
        service.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            if (r.Text.startsWith(QStringLiteral("The settings changed!")))
                return mb_No;
            if (r.Text.startsWith(QStringLiteral("Are you sure")) || r.Text == ZorTableChangedQuestionText())
                return mb_Yes;
            return SafeAnswer(r.Buttons);
        };
    }
    // The table switched on in the device, as the page's Calculation Mode and the window's Send do.
    void TableOn(THARTZorModelPrgWForm& w)
    {
        ASSERT_TRUE(UseTable(w));
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(int(device->Param(40).value) / 1000 % 10, 1);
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
    size_t Now() const { return line->Requests().size(); }
};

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
