// A model programming window keeps its size when it shows more: at the
// service level the device ID's Write, its run and its answer leave the
// window as it was and inside the screen (1366 x 768, see TestMainGui.cpp).
#include "ModelPrgWindowLine.h"
#include "common/UserClick.h"

#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>

namespace {

class ModelPrgOnScreen : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(GetParam())); }
};

TEST_P(ModelPrgOnScreen, TheDeviceIDsWriteLeavesTheWindowWholeOnTheScreen)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        QApplication::processEvents();
        const QRect screen = w.screen()->availableGeometry();
        const QSize opened = w.size();
        w.SetUserSecurityLevel(127);
        UserClick(w.ProfileModeSwitchButton); // the advanced face, with the service level's groups
        w.DevicePrgPageControl->setCurrentWidget(w.AdvancedModeDeviceIdentificationTabSheet);
        QApplication::processEvents();
        ASSERT_TRUE(w.WriteDeviceIDGomb->isVisible()) << "the service level writes the device ID";
        w.DeviceID->setValue(w.DeviceID->value() + 1);
        UserClick(w.WriteDeviceIDGomb);
        ASSERT_TRUE(WaitIdle(w));
        QApplication::processEvents();
        EXPECT_EQ(w.size(), opened) << "the window keeps its size: " << w.width() << "x" << w.height() << " from "
                                    << opened.width() << "x" << opened.height();
        EXPECT_TRUE(screen.contains(w.frameGeometry()))
            << "frame " << w.frameGeometry().y() << " + " << w.frameGeometry().height() << " on a screen of " << screen.height();
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Family, ModelPrgOnScreen, ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
