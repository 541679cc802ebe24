// A Send under a comma locale: the greyed boxes keep the user's decimal
// separator while the run is on (the device answers slowly) and after it; its
// question names a list parameter's value as the page shows it.
#include "ModelPrgWindowLine.h"
#include "common/TypedNumberCases.h"
#include "controls/MyPHComboBoxView.h"
#include "controls/MyPHSpinEditView.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Both tests take their device kind from the Models list at the end of the file, and each leaves
// its checks to a scenario passed to Run.
class ModelSendLocale : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    // A fatal failure in Start ends SetUp as fatal too, and the test body is then not run.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(GetParam())); }
};

} // namespace

TEST_P(ModelSendLocale, TheGreyedDampingBoxKeepsTheCommaDuringASend)
{
    // Declared outside the scenario, so that the comma locale covers the whole of Run and not just
    // the typing.
    const typednumbers::TDefaultLocaleScope locale("de_DE");
    Run([&](THARTZorModelPrgWForm& w) {
        TMyPHSpinEditCustom* damping = SpinOf(&w, 6);
        ASSERT_NE(damping, nullptr);
        auto* edit = damping->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // The page that shows it, then typed as the user types it; Send is clicked while the box has the focus.
        for (QTreeWidgetItemIterator it(w.DevicePrgTreeView); *it && !damping->isVisible(); ++it)
            ASSERT_TRUE(ShowPage(w, (*it)->text(0)));
        ASSERT_TRUE(damping->isVisible());
        typednumbers::TypeOver(damping, "12,0");
        QTest::keyClick(damping, Qt::Key_Return);
        ASSERT_TRUE(ModelValueChanged(w, 6));
        ASSERT_TRUE(damping->hasFocus());
        EXPECT_EQ(damping->cleanText(), QStringLiteral("12,0"));

        // Every text the box shows from the click to the run's end, and whether it was greyed then.
        QStringList shownGreyed, shownAtAll;
        // Runs only when the text changes: a box greyed with its text unchanged adds nothing here,
        // which is why the timer below samples it as well.
        const auto seen = [&](const QString& text) {
            shownAtAll << text;
            if (!damping->isEnabled())
                shownGreyed << text;
        };
        // The slot holds references to locals of this scenario, so it is disconnected by hand
        // before they go.
        const QMetaObject::Connection c = QObject::connect(edit, &QLineEdit::textChanged, seen);
        // Stretches the run: at 150 ms an answer, a 10 ms probe gets up to about 15 looks during
        // one wait.
        line->SetAnswerDelayMs(150);
        bool greyedSeen = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (w.AblakTiltva() && !damping->isEnabled()) {
                greyedSeen = true;
                shownGreyed << edit->text();
            }
        });
        probe.start(10);
        asked.clear();
        QTest::mouseClick(w.MentesGomb, Qt::LeftButton);
        // The start is waited for first, as a wait for idle alone could be met before the run has
        // begun.
        EXPECT_TRUE(WaitFor([&] { return w.AblakTiltva(); }, 20000));
        EXPECT_TRUE(WaitIdle(w));
        probe.stop();
        QObject::disconnect(c);
        line->SetAnswerDelayMs(0);

        // Without this, a box that was never greyed would leave shownGreyed empty and the loop
        // below would pass with nothing checked.
        EXPECT_TRUE(greyedSeen) << "the box was greyed during the Send";
        EXPECT_EQ(device->Param(6).value, 12.0) << Shown(asked);
        // Only the start is compared, since the line edit's text may carry a suffix that
        // cleanText() leaves out.
        for (const QString& text : shownGreyed)
            EXPECT_TRUE(text.startsWith(QStringLiteral("12,0"))) << "greyed: " << text.toStdString();
        for (const QString& text : shownAtAll)
            EXPECT_FALSE(text.contains(QLatin1Char('.'))) << text.toStdString();
        EXPECT_EQ(damping->cleanText(), QStringLiteral("12,0"));
        EXPECT_FALSE(ModelValueChanged(w, 6)) << "the device took it";
    });
}

TEST_P(ModelSendLocale, TheQuestionNamesAListValueAsItsPageShowsIt)
{
    const typednumbers::TDefaultLocaleScope locale("de_DE");
    Run([&](THARTZorModelPrgWForm& w) {
        TPHCustomComboBox* mode = nullptr;
        // The first box bound to P01 is kept; later matches are passed over.
        for (QWidget* c : w.ApplicationTabSheet->findChildren<QWidget*>())
            if (auto* box = dynamic_cast<TPHCustomComboBox*>(c); box && box->CPHSettings()->ParameterNumberID() == 1 && !mode)
                mode = box;
        ASSERT_NE(mode, nullptr);
        // Picks a value the device does not hold, so that P01 is a real change: 2 gives 1,
        // anything else gives 2.
        const int value = int(device->Param(1).value) == 2 ? 1 : 2;
        ASSERT_TRUE(Pick(mode, value));
        const QString shown = mode->currentText();
        ASSERT_FALSE(shown.isEmpty());
        SetSpin(SpinOf(&w, 6), 12);
        asked.clear();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        // With no question asked, value(0) is an empty string and the checks below fail instead of
        // reading past the list.
        const QString question = asked.value(0);
        // The line break right after the text proves that nothing, such as a code number, follows
        // the name.
        EXPECT_TRUE(question.contains(QStringLiteral("(P01) = ") + shown + QStringLiteral("\r\n"))) << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("(P06) = 12,0"))) << question.toStdString();
        EXPECT_EQ(int(device->Param(1).value), value);
    });
}

// Two tests on three kinds make six runs. With no name generator they are numbered by position, /0
// being P350, so a new order renames them.
INSTANTIATE_TEST_SUITE_P(Models, ModelSendLocale,
                         ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::PL350, sim::DeviceKind::KR610));
