// What a model programming window leaves behind outlives it: the choices the
// user made and did not send wait in the device node's list, the OC table's
// units stay with the engine's table, and what was sent the device holds. No
// such stored unit, mode or table may crash the window when it opens again.
// Each model's window (the P350 family and the KR610) is opened with every
// entry of every choice box of its pages stored: row r picks the r-th entry of
// each box (units, modes, shapes, the table's calculation mode and units), the
// window is closed answering No (the choices wait) or, on every other row,
// Yes (the device holds them), and opened again on the next row. The same
// table runs under the sanitizers in a tree of its own.
#include "ModelPrgWindowLine.h"
#include "controls/MyPHComboBoxView.h"

#include <QApplication>

namespace {

// The choice boxes the pages bind to parameters, in the order the window holds them.
std::vector<TPHCustomComboBox*> ChoiceBoxes(THARTZorModelPrgWForm& w)
{
    std::vector<TPHCustomComboBox*> out;
    for (QWidget* c : w.findChildren<QWidget*>())
        if (auto* box = dynamic_cast<TPHCustomComboBox*>(c); box && box->CPHSettings() && box->CPHSettings()->ParameterNumberID() >= 0)
            out.push_back(box);
    return out;
}

class ModelWindowStoredSettings : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {};

} // namespace

TEST_P(ModelWindowStoredSettings, OpensAgainWithEveryUnitAndModeStored)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    const auto answer = service.Answerer;
    int rows = 1;
    int boxes = 0;
    for (int r = 0; r < rows; ++r) {
        SCOPED_TRACE(r);
        const bool send = r % 2 == 1;
        bool ran = false;
        Scenario = [&](THARTZorModelPrgWForm& w) {
            // The window opened with what the rows before stored: it shows the device's values.
            EXPECT_TRUE(w.isVisible());
            EXPECT_NEAR(ModelValue(w, 4), device->Param(4).value, 1e-4);
            w.SetBasicAdvancedMode(true);
            const std::vector<TPHCustomComboBox*> all = ChoiceBoxes(w);
            boxes = int(all.size());
            for (TPHCustomComboBox* box : all) {
                rows = std::max(rows, box->count());
                if (box->count() == 0 || !box->isEnabled())
                    continue;
                const int i = r % box->count();
                box->setCurrentIndex(i);
                emit box->activated(i);
                QApplication::processEvents();
            }
            // Closed as the user closes it: the question whether to send the changes.
            service.Answerer = [&, send](const TMessageRequest& m) {
                if (m.Text.startsWith(QStringLiteral("The settings changed!")))
                    return send ? mb_Yes : mb_No;
                return answer(m);
            };
            w.close();
            EXPECT_TRUE(WaitIdle(w));
            service.Answerer = answer;
            ran = true;
        };
        Open();
        EXPECT_TRUE(ran);
    }
    EXPECT_GT(boxes, 10) << "the pages' choice boxes";
    // The last row's choices stored: the window opens once more with them.
    Run([&](THARTZorModelPrgWForm& w) {
        EXPECT_TRUE(w.isVisible());
        EXPECT_NEAR(ModelValue(w, 4), device->Param(4).value, 1e-4);
    });
    RecordProperty("rows", rows);
}

INSTANTIATE_TEST_SUITE_P(Models, ModelWindowStoredSettings,
                         ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::PL350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

namespace {

// The entry of a choice box that shows this text (its name before any "=code").
int EntryNamed(TPHCustomComboBox* box, const QString& name)
{
    const QStringList items = box->Items();
    for (int i = 0; i < items.size(); ++i)
        if (items[i] == name || items[i].startsWith(name + QLatin1Char('=')) || box->itemText(i) == name)
            return i;
    return -1;
}

class ModelWindowTableUnitStored : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {};

} // namespace

// The walk that crashed the window: OC-Table, "OC table", the source unit cm,
// closed without sending, and the window opened again on the choices that wait.
TEST_P(ModelWindowTableUnitStored, OCTableWithSourceUnitCmClosedWithNoOpensAgain)
{
    ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
    const auto answer = service.Answerer;
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(ShowPage(w, QStringLiteral("OC-Table")));
        ASSERT_TRUE(UseTable(w));
        ASSERT_EQ(CalculationModeText(w), QStringLiteral("OC table"));
        TPHCustomComboBox* unit = w.VMT_OnOffWitRPanelListWTP_Frm->SourceUnitPHComboBox;
        const int cm = EntryNamed(unit, QStringLiteral("cm"));
        ASSERT_GE(cm, 0) << unit->Items().join(QLatin1Char('|')).toStdString();
        unit->setCurrentIndex(cm);
        emit unit->activated(cm);
        QApplication::processEvents();
        EXPECT_EQ(unit->currentText(), QStringLiteral("cm"));
        service.Answerer = [&](const TMessageRequest& m) {
            if (m.Text.startsWith(QStringLiteral("The settings changed!"))) {
                asked << m.Text;
                return mb_No;
            }
            return answer(m);
        };
        w.close();
        EXPECT_TRUE(WaitIdle(w));
        service.Answerer = answer;
        ran = true;
    };
    Open();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(asked.join(QLatin1Char(' ')).contains(QStringLiteral("The settings changed!"))) << Shown(asked);
    const double p40 = device->Param(40).value;
    Run([&](THARTZorModelPrgWForm& w) {
        EXPECT_TRUE(w.isVisible());
        EXPECT_NEAR(ModelValue(w, 4), device->Param(4).value, 1e-4);
        ASSERT_TRUE(ShowPage(w, QStringLiteral("OC-Table")));
        RecordProperty("opened again", TablePanelTexts(w).join(QLatin1Char('|')).toStdString());
    });
    EXPECT_EQ(device->Param(40).value, p40) << "nothing was sent";
}

INSTANTIATE_TEST_SUITE_P(Models, ModelWindowTableUnitStored,
                         ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });
