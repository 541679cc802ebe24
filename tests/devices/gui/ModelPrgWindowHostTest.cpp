// What a model programming window takes from the program's main window when
// the factory makes it: the fast page read/write mode of the Setup menu, and
// the main window to minimise with it, which is not its parent (the node owns
// the window).
#include "ModelPrgWindowOnLine.h"
#include "devices/ZorModelEngine.h"

#include <QMainWindow>

namespace {

class ProgramHostLine : public ModelPrgWindowOnLine {
protected:
    void SetUp() override
    {
        program.show();
        TDevWindowHost host;
        host.ProgramWindow = &program;
        host.IsFastPageRWModeEnabled = [this] { return fastPages; };
        windows.SetHost(host);
    }
    QMainWindow program; // stands in for the main form
    bool fastPages = true;
};

struct TFastPagesCase {
    sim::DeviceKind Kind;
    bool FastPages;
};

class ModelWindowFastPages : public ProgramHostLine, public ::testing::WithParamInterface<TFastPagesCase> {};

TEST_P(ModelWindowFastPages, TheOpeningReadFollowsTheFastPageModeOfTheSetupMenu)
{
    fastPages = GetParam().FastPages;
    bool ran = false;
    Open(GetParam().Kind, [&](THARTZorModelPrgWForm& w) {
        ran = true;
        EXPECT_EQ(w.ModelEngine()->UserFastTableByPageReadWriteModeEnabled(), fastPages);
        EXPECT_TRUE(asked.isEmpty()) << "the device has every parameter read: " << asked.join(QLatin1Char('|')).toStdString();
        // Pages of ten parameters (144) or each parameter alone (131).
        const int pages = SentSince(requestsAtOpen, 144), singles = SentSince(requestsAtOpen, 131);
        if (fastPages) {
            EXPECT_GT(pages, 0);
            EXPECT_LT(singles, 5) << "the parameters come in pages";
        } else {
            EXPECT_EQ(pages, 0) << "no page reads";
            EXPECT_GT(singles, 20);
        }
    });
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Setup, ModelWindowFastPages,
                         ::testing::Values(TFastPagesCase { sim::DeviceKind::P350, true }, TFastPagesCase { sim::DeviceKind::P350, false },
                                           TFastPagesCase { sim::DeviceKind::KR610, false }),
                         [](const ::testing::TestParamInfo<TFastPagesCase>& info) {
                             return std::string(sim::DeviceKindName(info.param.Kind)) + (info.param.FastPages ? "Enabled" : "Disabled");
                         });

class ModelWindowMinimise : public ProgramHostLine {};

TEST_F(ModelWindowMinimise, MinimisingTheWindowMinimisesTheProgramThatIsNotItsParent)
{
    QPointer<THARTZorModelPrgWForm> made;
    Open(sim::DeviceKind::KR610, [&](THARTZorModelPrgWForm& w) {
        made = &w;
        EXPECT_EQ(w.parentWidget(), nullptr) << "no parent that would delete it";
        EXPECT_EQ(w.ProgramWindow(), &program);
        ASSERT_FALSE(program.isMinimized());
        w.showMinimized();
        EXPECT_TRUE(program.isMinimized()) << "the program goes down with it";
        w.showNormal();
        program.showNormal();
    });
    EXPECT_TRUE(made.isNull()) << "the node freed its window when it closed";
    EXPECT_TRUE(program.isVisible()) << "and the program stays";
}

} // namespace
