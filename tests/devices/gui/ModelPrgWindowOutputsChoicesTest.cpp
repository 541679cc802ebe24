// The Outputs page of the P350 and KR610 windows names the error indication of
// the current output as the definitions name it for the second output
// ("Hold", "3.6 mA", "22 mA"), and the name the user picks reaches the device
// as its digit of P12.
#include "ModelPrgWindowLine.h"
#include "controls/MyBaseControlWithPHForDTMView.h"
#include "controls/MyPHComboBoxView.h"
#include "devices/ModelOutputsFrame.h"

#include <QPushButton>

namespace {

class ModelOutputsChoices : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(GetParam())); }
};

TEST_P(ModelOutputsChoices, ErrorIndicationOffersNamesAndSendsTheDigit)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(ShowPage(w, QStringLiteral("Outputs")));
        TValueComboBox* box = w.OutputsFrm->ErrorIndicationByCurrentOutput->ValueComboBox();
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        EXPECT_EQ(Shown(shown), "Hold | 3.6 mA | 22 mA");
        const int before = int(device->Param(12).value);
        ASSERT_TRUE(Pick(box, 2));
        EXPECT_EQ(box->currentText().toStdString(), "22 mA");
        const size_t from = line->Requests().size();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_EQ(SentSince(from, 132), 1) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(int(device->Param(12).value), before / 10 * 10 + 2) << "digit A of P12";
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Family, ModelOutputsChoices, ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
