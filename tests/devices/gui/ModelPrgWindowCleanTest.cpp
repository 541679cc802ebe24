// When a model programming window has something to send, and what: a table
// only read equals the device and keeps its rows' statuses, a Refresh keeps
// what was typed waiting, and Send writes only what changed. All on the simulator's
// devices, through the windows' own buttons and keys.
#include "ModelPrgWindowLine.h"
#include "common/UserNumberText.h"
#include "controls/MyBaseControlWithPHForDTMView.h"
#include "controls/VMTableListView.h"
#include "files/ParameterRowsModel.h"
#include "files/ParametersFrame.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "tables/VMTContainerV3.h"
#include "windows/ErrorMaskCheckBoxView.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QSet>
#include <QTest>

#include <map>

namespace {

// Lets posted work (deferred notices, queued refreshes) run as the event loop would.
void Settle()
{
    WaitFor([] { return false; }, 300);
}

class ModelPrgClean : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(GetParam())); }
    // Escape closes the window without a question: nothing is left to send.
    void ExpectClosingAsksNothing(THARTZorModelPrgWForm& w)
    {
        asked.clear();
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_TRUE(asked.isEmpty()) << "closing asks nothing: " << asked.join(QStringLiteral(" | ")).toStdString();
    }
    // The bound spin edit of a parameter, its page brought to the front.
    static TMyPHSpinEditCustom* ShownSpin(THARTZorModelPrgWForm& w, int number)
    {
        for (QWidget* page : {w.ApplicationTabSheet, w.OutputsTabSheet, w.TankSiloParamtersTabSheet})
            if (TMyPHSpinEditCustom* spin = page ? SpinOf(page, number) : nullptr) {
                w.DevicePrgPageControl->setCurrentWidget(page);
                return spin;
            }
        return nullptr;
    }
    // Typed as the user does: all selected, the text, Enter.
    static void TypeInto(TMyPHSpinEditCustom* spin, const QString& text)
    {
        auto* edit = dynamic_cast<QAbstractSpinBox*>(spin);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

// "Get" on the OC-Table page of a device that holds a table, in a window
// opened afresh after an earlier one read it: the list shows the device's
// points with their "OK!", every unit whole, and the window has nothing to
// send nor to ask when it closes.
TEST_P(ModelPrgClean, ATableOnlyReadIsNoChange)
{
    device->SetLinearisation({{1.0f, 0.2f}, {5.0f, 1.0f}, {9.0f, 1.8f}});
    ASSERT_TRUE(device->SetParam(40, 1000 + int(device->Param(40).value) % 1000));
    const auto get = [&](THARTZorModelPrgWForm& w) {
        for (QTreeWidgetItemIterator it(w.DevicePrgTreeView); *it; ++it)
            if ((*it)->text(0) == QStringLiteral("OC-Table"))
                w.DevicePrgTreeView->setCurrentItem(*it);
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        Settle();
        ASSERT_EQ(TableCount(w), 3) << asked.join(QStringLiteral(" | ")).toStdString();
    };
    Scenario = [&](THARTZorModelPrgWForm& w) { get(w); };
    Open();
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << "the table kept from the last window is the device's";
        ASSERT_NO_FATAL_FAILURE(get(w));
        const TTableButtons b = OCTableButtons(w);
        EXPECT_TRUE(b.send && b.delAll && b.save) << "the table's own buttons offer the read table";
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << "a table only read is nothing to send";
        EXPECT_FALSE(w.MentesGomb->isEnabled());
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(TablePointStatus(w, row), QStringLiteral("OK!")) << "row " << row;
            EXPECT_TRUE(TablePointDownloaded(w, row)) << "row " << row << " shows as the device holds it";
        }

        // Every cell's text fits its column: nothing is cut to "C...".
        TVMTableListView* view = w.VMT_OnOffWitRPanelListWTP_Frm->VMTableListView;
        QAbstractItemModel* m = view->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            if (view->isColumnHidden(c))
                continue;
            const QString caption = m->headerData(c, Qt::Horizontal).toString();
            EXPECT_LE(view->header()->fontMetrics().horizontalAdvance(caption), view->columnWidth(c))
                << "caption \"" << caption.toStdString() << "\" is cut";
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString text = m->data(m->index(r, c)).toString();
                EXPECT_LE(view->fontMetrics().horizontalAdvance(text), view->columnWidth(c))
                    << "column " << c << " cuts \"" << text.toStdString() << "\"";
            }
        }

        ExpectClosingAsksNothing(w);
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

// The OC-Table page names a unit the same way wherever it shows it: in the
// unit panel's boxes, in every unit column of the table list and on the
// total tank volume's line.
TEST_P(ModelPrgClean, TheOCTablePageNamesEachUnitOneWay)
{
    device->SetLinearisation({{1.0f, 0.2f}, {5.0f, 1.0f}, {9.0f, 1.8f}});
    ASSERT_TRUE(device->SetParam(40, 1000 + int(device->Param(40).value) % 1000));
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(ShowPage(w, QStringLiteral("OC-Table")));
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        Settle();
        ASSERT_EQ(TableCount(w), 3);
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        TVMTableItems_V3* table = f->VMT_Holders()->VMTable();
        std::map<int, QSet<QString>> names; // unit code -> texts shown for it
        for (int row = 0; row < table->Count(); ++row)
            for (TVMTColumn c : {vmtcInput, vmtcOutput, vmtcUserInput, vmtcUserOutput}) {
                const TVMTUnit unit = table->Items(row)->Unit(c);
                names[unit.Code] << unit.Str;
            }
        names[table->ColumnUnit(vmtcUserInput).Code] << f->SourceUnitPHComboBox->currentText();
        names[table->ColumnUnit(vmtcUserOutput).Code] << f->OutputUnitPHComboBox->currentText();
        TRealParamItem* volume = w.ParameterHolderV3()->Parameters()->RealParameterItems()->GetItemByParamNumberID(47);
        ASSERT_NE(volume, nullptr);
        names[volume->ValueUnitCode()] << volume->ValueUnit();
        const QString volumeText = dynamic_cast<QAbstractSpinBox*>(f->TotalTankVolumeSPE)->text();
        EXPECT_TRUE(volumeText.endsWith(QLatin1Char(' ') + volume->ValueUnit())) << volumeText.toStdString();
        // The list shows the points' texts.
        QAbstractItemModel* m = f->VMTableListView->model();
        QSet<QString> listed;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Unit"))
                for (int r = 0; r < m->rowCount(); ++r)
                    listed << m->data(m->index(r, c)).toString();
        QSet<QString> all;
        for (const auto& [code, texts] : names) {
            EXPECT_EQ(texts.size(), 1) << "unit " << code << ": " << QStringList(texts.values()).join(QStringLiteral(", ")).toStdString();
            all += texts;
        }
        EXPECT_TRUE(all.contains(listed)) << "every unit text of the list is one the page names";
        EXPECT_TRUE(names.count(43) == 1 && names[43].contains(QStringLiteral("CuMt"))) << "cubic metres, as the unit box says";
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

// Values typed on the Application page and a ticked error-mask box, then
// Refresh: the read renews the device's values behind them, the typed values
// and the tick stay shown and waiting, and nothing is written. Typed back to
// the device's values, the window is clean and closing asks nothing.
TEST_P(ModelPrgClean, RefreshKeepsWhatWasTypedWaiting)
{
    const double p04 = device->Param(4).value;
    const double p05 = device->Param(5).value;
    const double p06 = device->Param(6).value;
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        struct Typed {
            int number;
            const char* text;
            double value;
            double device;
        };
        const Typed typed[] = {{4, "12", 12, p04}, {5, "0.5", 0.5, p05}, {6, "20", 20, p06}};
        for (const Typed& t : typed) {
            TMyPHSpinEditCustom* spin = ShownSpin(w, t.number);
            ASSERT_NE(spin, nullptr) << "P" << t.number;
            TypeInto(spin, QString::fromLatin1(t.text).replace(QLatin1Char('.'), QLocale().decimalPoint()));
        }
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        const size_t before = line->Requests().size();
        w.DownloadDeviceSettingsFromDeviceGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        Settle();
        ASSERT_GT(line->Requests().size(), before) << "the read ran";
        for (const Typed& t : typed) {
            EXPECT_NEAR(modelprobe::SpinValue(ShownSpin(w, t.number)), t.value, 1e-4) << "P" << t.number << " as typed";
            EXPECT_TRUE(modelprobe::ModelValueChanged(w, t.number)) << "P" << t.number;
        }
        EXPECT_TRUE(w.IsAnyDevSettingsChanged());
        EXPECT_TRUE(w.MentesGomb->isEnabled()) << "the typed values wait for Send";

        // The Error Mask page: a ticked box, then Refresh.
        w.SetBasicAdvancedMode(false);
        TMyErrorMasksCheckBox* box = w.ErrorMaskP39GroupBox->findChildren<TMyErrorMasksCheckBox*>().value(0);
        ASSERT_NE(box, nullptr);
        const bool was = box->isChecked();
        box->click();
        Settle();
        w.DownloadDeviceSettingsFromDeviceGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        Settle();
        EXPECT_EQ(box->isChecked(), !was) << "the tick waits too";
        EXPECT_TRUE(w.MentesGomb->isEnabled());
        EXPECT_EQ(SentSince(before, 132), 0) << "nothing was written";

        // Everything back as the device holds it: nothing is left to send.
        box->click();
        Settle();
        w.SetBasicAdvancedMode(true);
        for (const Typed& t : typed)
            TypeInto(ShownSpin(w, t.number), QLocale().toString(t.device));
        Settle();
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
        EXPECT_FALSE(w.MentesGomb->isEnabled());
        ExpectClosingAsksNothing(w);
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

// Reads that bring back only a part of the settings ("Refresh Threshold
// settings", the simulation's "Read parameters") leave values typed on
// other pages as they were: still marked, sent by Send, and asked about at
// closing.
TEST_P(ModelPrgClean, APartialReadKeepsValuesTypedElsewhere)
{
    struct TCase {
        const char* name;
        QString page;
        std::function<QAbstractButton*(THARTZorModelPrgWForm&)> button;
    };
    const std::vector<TCase> cases {
        {"threshold refresh", QStringLiteral("Threshold settings"),
         [](THARTZorModelPrgWForm& w) { return w.RefreshThresholdSettingsGomb; }},
        {"simulation read", QStringLiteral("Special"),
         [](THARTZorModelPrgWForm& w) { return w.SimModeRefreshParamValuesFromDevGomb; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double p06 = device->Param(6).value;
        const double typed = p06 + 1.5;
        bool ran = false;
        Scenario = [&](THARTZorModelPrgWForm& w) {
            w.SetUserSecurityLevel(51);
            TMyPHSpinEditCustom* spin = ShownSpin(w, 6);
            ASSERT_NE(spin, nullptr);
            TypeInto(spin, UserNumber(typed, 1));
            ASSERT_TRUE(w.MentesGomb->isEnabled());
            w.SetBasicAdvancedMode(false);
            ASSERT_TRUE(ShowPage(w, c.page));
            ASSERT_TRUE(WaitIdle(w));
            const size_t before = line->Requests().size();
            QAbstractButton* read = c.button(w);
            ASSERT_TRUE(read->isVisibleTo(&w));
            QTest::mouseClick(read, Qt::LeftButton);
            ASSERT_TRUE(WaitIdle(w));
            Settle();
            ASSERT_GT(line->Requests().size(), before) << "the read ran";
            EXPECT_TRUE(w.IsAnyDevSettingsChanged()) << "the typed value is still to send";
            EXPECT_TRUE(w.MentesGomb->isEnabled());
            EXPECT_NEAR(modelprobe::ModelValue(w, 6), typed, 1e-4) << "the typed value is still shown";

            // Escape asks about the unsent value; Cancel keeps the window.
            const auto answerer = service.Answerer;
            service.Answerer = [&](const TMessageRequest& r) {
                asked << r.Text;
                return (r.Buttons & mb_Cancel) ? mb_Cancel : answerer(r);
            };
            asked.clear();
            QTest::keyClick(&w, Qt::Key_Escape);
            service.Answerer = answerer;
            EXPECT_EQ(asked.size(), 1) << "closing asks about the unsent value";
            ASSERT_TRUE(w.isVisible());

            const size_t sendFrom = line->Requests().size();
            QTest::mouseClick(w.MentesGomb, Qt::LeftButton);
            ASSERT_TRUE(WaitIdle(w));
            EXPECT_EQ(SentSince(sendFrom, 132), 1) << "Send writes the typed value";
            EXPECT_NEAR(device->Param(6).value, typed, 1e-4);
            EXPECT_FALSE(w.MentesGomb->isEnabled());
            ran = true;
        };
        Open();
        EXPECT_TRUE(ran);
    }
}

// A value its parameter refuses, typed before the simulation's "Read
// parameters" (which brings P05 back too): it still waits, refused on the
// basic page and in the list alike, and Send still refuses it.
TEST_P(ModelPrgClean, APartialReadKeepsARefusedValueRefused)
{
    const double p05 = device->Param(5).value;
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        const auto look = [](TMyPHSpinEditCustom* spin) {
            for (QWidget* p = spin; p; p = p->parentWidget())
                if (auto* line = dynamic_cast<TMyBaseControlForDTM*>(p))
                    return line->StateImage()->ShownState();
            return tmi_Empty;
        };
        const auto listStatus = [&] {
            const int r = w.Parameters_Frm->Rows()->RowOfNumber(5);
            return r < 0 ? QString() : w.Parameters_Frm->Rows()->Row(r).Status;
        };
        w.SetUserSecurityLevel(51);
        TMyPHSpinEditCustom* spin = ShownSpin(w, 5);
        ASSERT_NE(spin, nullptr);
        TypeInto(spin, QStringLiteral("999"));
        ASSERT_EQ(look(spin), tmi_NotValid) << "P05 refuses 999 m";
        const QString reason = listStatus();
        EXPECT_FALSE(reason.isEmpty());
        w.SetBasicAdvancedMode(false);
        ASSERT_TRUE(ShowPage(w, QStringLiteral("Special")));
        ASSERT_TRUE(WaitIdle(w));
        const size_t before = line->Requests().size();
        QTest::mouseClick(w.SimModeRefreshParamValuesFromDevGomb, Qt::LeftButton);
        ASSERT_TRUE(WaitIdle(w));
        Settle();
        ASSERT_GT(line->Requests().size(), before) << "the read ran";
        EXPECT_TRUE(w.IsAnyDevSettingsChanged()) << "the refused value still waits";
        EXPECT_NEAR(modelprobe::ModelValue(w, 5), 999, 1e-4);
        EXPECT_EQ(look(ShownSpin(w, 5)), tmi_NotValid);
        EXPECT_EQ(listStatus(), reason);

        w.SetBasicAdvancedMode(true);
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        asked.clear();
        const size_t sendFrom = line->Requests().size();
        QTest::mouseClick(w.MentesGomb, Qt::LeftButton);
        ASSERT_TRUE(WaitIdle(w));
        Settle();
        EXPECT_EQ(SentSince(sendFrom, 132), 0) << "nothing refused goes on the line";
        EXPECT_EQ(asked.filter(QStringLiteral("(P05)")).size(), 1) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_DOUBLE_EQ(device->Param(5).value, p05);
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

// A settings file saved from the window, then one change (the calculation
// mode) and Send: only that parameter goes to the device.
TEST_P(ModelPrgClean, SendAfterASettingsFileWritesOnlyWhatChanged)
{
    device->SetLinearisation({{1.0f, 0.5f}, {5.0f, 1.0f}}); // a table the device takes: P40 may go alone
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        FileAnswer = dir.filePath(QStringLiteral("settings.par"));
        w.SaveDeviceSettingsToFileGomb->click();
        ASSERT_TRUE(QFileInfo::exists(FileAnswer)) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(w.MentesGomb->isEnabled()) << "a file save is no change";
        ASSERT_TRUE(UseTable(w));
        const size_t before = line->Requests().size();
        w.MentesGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_EQ(SentSince(before, 132), 1) << "P40 alone is written";
        EXPECT_EQ(int(device->Param(40).value) / 1000, 1);
        EXPECT_FALSE(w.MentesGomb->isEnabled());
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Family, ModelPrgClean, ::testing::Values(sim::DeviceKind::KR610, sim::DeviceKind::PL350),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
