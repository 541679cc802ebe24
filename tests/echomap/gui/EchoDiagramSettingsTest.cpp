// The echo windows' diagram settings as the user sets them: the amplitude
// axis keeps a fixed scale until "Automatic" is on again, each series is
// listed once, and the look (the selected-echo colour, the KR610's polarity
// colour) is kept in the program's settings file and comes back when an echo
// window opens again.
#include "common/DiagramSettingsUser.h"

#include "core/IniFile.h"
#include "core/MessageService.h"
#include "core/ProgramSettingsFile.h"
#include "echomap/KR610EchoListMapWForm.h"
#include "echomap/ListMapViewerForm.h"
#include "echomap/P350EchoListMapWForm.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "windows/EchoMapDiagramSettingsForm.h"
#include "windows/KR610EchoMapDiagramSettingsForm.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <type_traits>

namespace {

// An echo map rising to 3000 AD increments, every third sample of negative polarity.
void FillEchoMap(TEchoInfoStorageHolder& holder)
{
    TEchoMapItems* map = holder.EchoMap();
    for (int i = 0; i < 30; ++i) {
        TEchoMapItem* s = map->AddNewItem(uint16_t(100 * i), 0.1 * i, 0.0);
        s->SetDistValueValid(true);
        s->SetNegativ(i % 3 == 0);
    }
}

QAbstractButton* DiagramSettingsButton(QWidget* window)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->text() == QStringLiteral("Diagram settings") && b->isVisibleTo(window))
            return b;
    return nullptr;
}

template <class Window>
class EchoDiagramSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SettingsFileNameWithPath = dir.filePath(QStringLiteral("0A1B2C3D4E5F.ini"));
        FillEchoMap(holder);
    }
    void TearDown() override { SettingsFileNameWithPath.clear(); }

    std::unique_ptr<Window> Open()
    {
        auto w = std::make_unique<Window>();
        w->SetEchoInfoStorageHolder(&holder);
        w->ShowButtonsPanel(true);
        w->resize(1100, 700);
        w->show();
        return w;
    }

    QTemporaryDir dir;
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    TEchoInfoStorageHolder holder;
};

using Windows = ::testing::Types<TP350EchoListMapWForm, TKR610EchoListMapWForm>;
TYPED_TEST_SUITE(EchoDiagramSettings, Windows);

TYPED_TEST(EchoDiagramSettings, FixedScaleOneEntryPerSeriesAndTheLookKeptInTheSettingsFile)
{
    constexpr bool kr610 = std::is_same_v<TypeParam, TKR610EchoListMapWForm>;
    using namespace diagramuser;
    TColor selectedEcho = TColors::clNone;
    TColor polarity = TColors::clNone;
    {
        auto first = this->Open();
        QCustomPlot* plot = first->EchoListMapChart;
        const QCPRange automatic = plot->yAxis->range();
        ASSERT_GT(automatic.upper, 2900) << "the amplitude axis follows the echo map";
        const std::string before = PlotLook(plot);
        const std::string beforeButAmplitude = PlotLook(plot, plot->yAxis);
        this->messages.FormRunner = Runner({});
        Click(DiagramSettingsButton(first.get()));
        EXPECT_EQ(PlotLook(plot), before) << "Ok with nothing changed changes nothing";

        this->messages.FormRunner = Runner([&](TGenDiagramSettingsForm* form) {
            EXPECT_EQ(EntryCount(form->DiagramSettingsTreeView, QStringLiteral("Echo list Series")), 1);
            FixScale(PageFrame<TDiagramAxisSettingsFrame>(form, QStringLiteral("Amplitude Axis")), 0, 500);
        });
        Click(DiagramSettingsButton(first.get()));
        EXPECT_EQ(plot->yAxis->range(), QCPRange(0, 500));
        EXPECT_EQ(PlotLook(plot, plot->yAxis), beforeButAmplitude) << "only the amplitude axis changed";

        this->messages.FormRunner = Runner([&](TGenDiagramSettingsForm* form) {
            ASSERT_NE(ChoosePage(form, QStringLiteral("Selected Echo")), nullptr);
            selectedEcho = StepColour(static_cast<TEchoMapDiagramSettingsForm*>(form)->SelectedEchoColor_ColorComboBox);
            if (kr610) {
                ASSERT_NE(ChoosePage(form, QStringLiteral("Polarity Color settings")), nullptr);
                polarity = StepColour(static_cast<TKR610EchoMapDiagramSettingsForm*>(form)->PolarityColorColorComboBox);
            }
        });
        Click(DiagramSettingsButton(first.get()));
        ASSERT_EQ(this->messages.FormsRun.size(), 3u);
        EXPECT_NE(selectedEcho, TColors::clRed);
        first->RedrawDiagram();
        EXPECT_EQ(first->EchoListMapChart->yAxis->range(), QCPRange(0, 500)) << "a redraw does not re-fit a fixed scale";
        first->ZoomIn();
        first->ResetZoom();
        EXPECT_EQ(first->EchoListMapChart->yAxis->range(), QCPRange(0, 500));
    }

    const TIniFile ini(SettingsFileNameWithPath);
    EXPECT_EQ(ini.ReadString(QStringLiteral("EchoListMapDiagram.Left_Axis"), QStringLiteral("Axis_Automatic"), {}), "0");
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("EchoListMapDiagram.SelectedItemProperties"),
                                QStringLiteral("Selected_Item_Color")));
    EXPECT_EQ(ini.ValueExists(QStringLiteral("EchoListMapDiagram"), QStringLiteral("PolartyColor")), kr610);

    auto second = this->Open();
    EXPECT_EQ(second->EchoListMapChart->yAxis->range(), QCPRange(0, 500)) << "the fixed scale comes back";
    EXPECT_EQ(second->SelectedEchoColor(), TColorToQColor(selectedEcho));
    if constexpr (kr610) {
        EXPECT_EQ(second->GetPolarityColor(), TColorToQColor(polarity));
    }
    this->messages.FormRunner = Runner([](TGenDiagramSettingsForm* form) {
        auto* amplitude = PageFrame<TDiagramAxisSettingsFrame>(form, QStringLiteral("Amplitude Axis"));
        ASSERT_NE(amplitude, nullptr);
        EXPECT_FALSE(amplitude->ScalesAutomatic_CheckBox->isChecked());
        SetChecked(amplitude->ScalesAutomatic_CheckBox, true);
    });
    Click(DiagramSettingsButton(second.get()));
    EXPECT_GT(second->EchoListMapChart->yAxis->range().upper, 2900) << "automatic again: it follows the echo map";
}

// Every entry of the settings tree is shown whole ("Interface threshold
// Series" of the KR610 window was cut) in the dialog as it opens.
TYPED_TEST(EchoDiagramSettings, EveryTreeEntryIsShownWhole)
{
    using namespace diagramuser;
    auto w = this->Open();
    int entries = 0;
    this->messages.FormRunner = Runner([&](TGenDiagramSettingsForm* form) {
        QTreeWidget* tree = form->DiagramSettingsTreeView;
        const QFontMetrics fm(tree->font());
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            ++entries;
            const QRect rect = tree->visualItemRect(*it);
            EXPECT_LE(rect.left() + fm.horizontalAdvance((*it)->text(0)) + 6, tree->viewport()->width())
                << (*it)->text(0).toStdString();
        }
    });
    Click(DiagramSettingsButton(w.get()));
    EXPECT_GT(entries, 12);
}

// The echo windows and the viewer keep their looks in one section. A window
// writes what its user changed there and leaves the rest as the others set
// it: the P350 window, open since before the viewer's user painted the
// amplitude axis lime, fixes only its scale, and the lime stays, also after
// a restart. The viewer lists the echo list once (its bars are not offered).
TEST(EchoDiagramSettingsShared, EachWindowWritesOnlyWhatItsUserChanged)
{
    using namespace diagramuser;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SettingsFileNameWithPath = dir.filePath(QStringLiteral("0A1B2C3D4E5F.ini"));
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    TEchoInfoStorageHolder holder;
    FillEchoMap(holder);
    const QString leftAxis = QStringLiteral("EchoListMapDiagram.Left_Axis");
    const QString colourKey = QStringLiteral("Axis_Color");
    TColor lime = TColors::clNone;
    {
        TP350EchoListMapWForm echo;
        echo.SetEchoInfoStorageHolder(&holder);
        echo.ShowButtonsPanel(true);
        echo.resize(1100, 700);
        echo.show();
        {
            TListMapViewerForm viewer;
            viewer.resize(1100, 700);
            viewer.show();
            messages.FormRunner = Runner([&](TGenDiagramSettingsForm* form) {
                EXPECT_EQ(EntryCount(form->DiagramSettingsTreeView, QStringLiteral("Echo list Series")), 1);
                auto* amplitude = PageFrame<TDiagramAxisSettingsFrame>(form, QStringLiteral("Amplitude Axis"));
                ASSERT_NE(amplitude, nullptr);
                amplitude->AxisColor_ColorComboBox->setCurrentIndex(
                    amplitude->AxisColor_ColorComboBox->findText(TColorComboBoxView::ColorCaption(TColors::clLime)));
                emit amplitude->AxisColor_ColorComboBox->activated(amplitude->AxisColor_ColorComboBox->currentIndex());
                lime = amplitude->AxisColor();
            });
            Click(DiagramSettingsButton(&viewer));
            ASSERT_EQ(lime, TColors::clLime);
        }
        ASSERT_EQ(TIniFile(SettingsFileNameWithPath).ReadInteger(leftAxis, colourKey, 0), int(TColors::clLime));

        messages.FormRunner = Runner([](TGenDiagramSettingsForm* form) {
            FixScale(PageFrame<TDiagramAxisSettingsFrame>(form, QStringLiteral("Amplitude Axis")), 0, 500);
        });
        Click(DiagramSettingsButton(&echo));
        EXPECT_EQ(echo.EchoListMapChart->yAxis->range(), QCPRange(0, 500));
    }
    const TIniFile ini(SettingsFileNameWithPath);
    EXPECT_EQ(ini.ReadInteger(leftAxis, colourKey, 0), int(TColors::clLime)) << "the viewer's colour stays";
    EXPECT_EQ(ini.ReadString(leftAxis, QStringLiteral("Axis_Automatic"), {}), "0") << "the echo window's scale is in";
    EXPECT_EQ(ini.ReadString(leftAxis, QStringLiteral("Axis_Maximum"), {}), "500");

    // After a restart both come back.
    TListMapViewerForm viewer;
    EXPECT_EQ(viewer.EchoListMapChart->yAxis->labelColor(), TColorToQColor(TColors::clLime));
    SettingsFileNameWithPath.clear();
}

} // namespace
