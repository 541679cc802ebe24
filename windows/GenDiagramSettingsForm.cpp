#include "windows/GenDiagramSettingsForm.h"

#include "core/IniFile.h"
#include "core/MessageService.h"
#include "windows/ColorComboBoxView.h"
#include "windows/DiagramAxisSettingsFrame.h"
#include "windows/DiagramSeriesSettingsFrame.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QStyle>
#include <QVBoxLayout>
#include <QtDebug>

using namespace TColors;

// ---- items ----

TMyDiagramItem::~TMyDiagramItem()
{
    delete TreeViewNodeItem;
    delete PageItem;
}

TDiagramAxis* TMyAxisItem::ChartAxis() const
{
    return FChart ? FChart->AxisByID(AxisIndexID) : nullptr;
}

void TMyAxisItem::SetChartAxis(TDiagramChart* chart, int axisIndexID)
{
    if (chart == FChart && axisIndexID == AxisIndexID)
        return;
    FChart = chart;
    AxisIndexID = axisIndexID;
    RefreshFromChartAxis();
}

void TMyAxisItem::RefreshFromChartAxis()
{
    const TDiagramAxis* axis = ChartAxis();
    if (!axis || !AxisFrameItem)
        return;
    TDiagramAxisSettingsFrame* f = AxisFrameItem;
    f->SetScalesAutomatic(axis->Automatic);
    f->SetScalesInverted(axis->Inverted);
    f->SetScalesMinimumAuto(axis->AutomaticMinimum);
    f->SetScalesMinimumValue(axis->Minimum);
    f->SetScalesMaximumAuto(axis->AutomaticMaximum);
    f->SetScalesMaximumValue(axis->Maximum);
    f->SetAxisColor(axis->TitleFontColor);
    f->SetLabelFontColor(axis->LabelFontColor);
}

void TMyAxisItem::SaveToChartAxis()
{
    TDiagramAxis* axis = ChartAxis();
    if (!axis || !AxisFrameItem)
        return;
    const TDiagramAxisSettingsFrame* f = AxisFrameItem;
    axis->Automatic = f->ScalesAutomatic();
    axis->Inverted = f->ScalesInverted();
    SetAxisLimitsGuarded(*axis, f->ScalesMinimumAuto(), f->ScalesMinimumValue(), f->ScalesMaximumAuto(),
                         f->ScalesMaximumValue());
    // A chosen axis colour paints the title and the axis line; an untouched one changes neither.
    if (f->AxisColor() != axis->TitleFontColor)
        axis->TitleFontColor = axis->LinePenColor = f->AxisColor();
    axis->LabelFontColor = f->LabelFontColor();
}

TDiagramSeries* TMySeriesItem::ChartSeries() const
{
    return FChart ? FChart->SeriesAt(SeriesIndexID) : nullptr;
}

void TMySeriesItem::SetChartSeries(TDiagramChart* chart, int seriesIndex)
{
    if (chart == FChart && seriesIndex == SeriesIndexID)
        return;
    FChart = chart;
    SeriesIndexID = seriesIndex;
    RefreshFromChartSeries();
}

void TMySeriesItem::RefreshFromChartSeries()
{
    const TDiagramSeries* s = ChartSeries();
    if (!s || !SeriesFrameItem)
        return;
    TDiagramSeriesSettingsFrame* f = SeriesFrameItem;
    f->SetSeriesColor(s->Color);
    f->SetSeriesWidth(s->Width);
    f->SetSeriesMarkOn(s->MarksVisible);
    f->SetSeriesPointsVisible(s->Kind == dsk_Line);
    if (s->Kind == dsk_Line) {
        f->SetSeriesPointsOn(s->PointerVisible);
        f->SetSeriesPointsSize(s->PointerSize);
    }
    f->SetSeriesPatternTypeVisible(s->Kind == dsk_Shape);
    if (s->Kind == dsk_Shape) {
        f->SetSeriesPatternColor(s->BrushColor);
        f->SetSeriesPatternType(s->BrushStyle);
        f->SetSeriesPatternTransparancy(s->Transparency);
    }
}

void TMySeriesItem::SaveToChartSeries()
{
    TDiagramSeries* s = ChartSeries();
    if (!s || !SeriesFrameItem)
        return;
    const TDiagramSeriesSettingsFrame* f = SeriesFrameItem;
    s->Color = f->SeriesColor();
    s->Width = f->SeriesWidth();
    s->MarksVisible = f->SeriesMarkOn();
    if (s->Kind == dsk_Shape) {
        s->BrushColor = f->SeriesPatternColor();
        s->BrushStyle = f->SeriesPatternType();
        s->Transparency = f->SeriesPatternTransparancy();
    }
    if (s->Kind == dsk_Line) {
        s->PointerVisible = f->SeriesPointsOn();
        s->PointerSize = f->SeriesPointsSize();
    }
}

// ---- form ----

namespace {

QWidget* FramedPage(QWidget* content)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(1, 1, 1, 1);
    if (content)
        layout->addWidget(content);
    layout->addStretch();
    return page;
}

} // namespace

TGenDiagramSettingsForm::TGenDiagramSettingsForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("GenDiagramSettingsForm"));
    setWindowTitle(tr("Diagram Settings"));
    BuildControls();
    resize(620, 470);
}

TGenDiagramSettingsForm::~TGenDiagramSettingsForm()
{
    SetChart(nullptr);
}

void TGenDiagramSettingsForm::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(this);
    DiagramSettingsTreeView = new QTreeWidget(splitter);
    DiagramSettingsTreeView->setHeaderHidden(true);
    DiagramSettingsTreeView->setMinimumWidth(150);
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    TopPanelCaptionLabel_GradientHeaderPanel = new QLabel(right);
    TopPanelCaptionLabel_GradientHeaderPanel->setObjectName(QStringLiteral("TopPanelCaptionLabel"));
    TopPanelCaptionLabel_GradientHeaderPanel->setStyleSheet(QStringLiteral(
        "QLabel#TopPanelCaptionLabel { font-weight: bold; padding: 6px; color: palette(highlighted-text);"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 palette(highlight), stop:1 palette(window)); }"));
    DiagramSettings_PageList = new QStackedWidget(right);
    rightLayout->addWidget(TopPanelCaptionLabel_GradientHeaderPanel);
    rightLayout->addWidget(DiagramSettings_PageList, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OkGomb = new QPushButton(tr("Ok"), this);
    MegsemGomb = new QPushButton(tr("Cancel"), this);
    AlkalmazGomb = new QPushButton(tr("Apply"), this);
    AlkalmazGomb->setEnabled(false);
    buttons->addWidget(OkGomb);
    buttons->addWidget(MegsemGomb);
    buttons->addWidget(AlkalmazGomb);
    layout->addLayout(buttons);

    const auto changed = [this] { SetSettingsChangedOn(); };
    const auto colourBox = [&](QWidget* parent) {
        auto* box = new TColorComboBoxView(parent);
        box->OnChange = changed;
        return box;
    };
    const auto checkBox = [&](const QString& text, QWidget* parent) {
        auto* box = new QCheckBox(text, parent);
        connect(box, &QCheckBox::clicked, this, [this] {
            UpdateEnabledStates();
            SetSettingsChangedOn();
        });
        return box;
    };

    // Title
    auto* title = new QWidget;
    auto* titleForm = new QFormLayout(title);
    DiagramTitle_Edit = new QLineEdit(title);
    DiagramTitle_Edit->setMaxLength(50);
    connect(DiagramTitle_Edit, &QLineEdit::textEdited, this, changed);
    DiagramTitleVisible_CheckBox = checkBox(tr("Title visible"), title);
    DiagramTitleFontColor_ColorComboBox = colourBox(title);
    titleForm->addRow(tr("Title:"), DiagramTitle_Edit);
    titleForm->addRow(DiagramTitleVisible_CheckBox);
    titleForm->addRow(tr("Font Colour:"), DiagramTitleFontColor_ColorComboBox);

    // Background
    auto* background = new QWidget;
    auto* bgLayout = new QVBoxLayout(background);
    auto* bgForm = new QFormLayout;
    BackgroundColorBgColor_ColorComboBox = colourBox(background);
    BackgroundColorBgColor_ColorComboBox->SetColor(clWhite);
    bgForm->addRow(tr("Background Colour:"), BackgroundColorBgColor_ColorComboBox);
    bgLayout->addLayout(bgForm);
    GradientColorSettingsGroupBox = new QGroupBox(tr("Gradient colours"), background);
    GradientColorSettingsGroupBox->setCheckable(true);
    connect(GradientColorSettingsGroupBox, &QGroupBox::clicked, this, changed);
    auto* gradientForm = new QFormLayout(GradientColorSettingsGroupBox);
    BackgroundColorStartColor_ColorComboBox = colourBox(GradientColorSettingsGroupBox);
    BackgroundColorMiddleColor_ColorComboBox = colourBox(GradientColorSettingsGroupBox);
    BackgroundColorEndColor_ColorComboBox = colourBox(GradientColorSettingsGroupBox);
    BackgroundColorNoMiddleColor_CheckBox = checkBox(tr("No Middle"), GradientColorSettingsGroupBox);
    BackgroundSubGradientColor_ColorComboBox = colourBox(GradientColorSettingsGroupBox);
    BackgroundSubGradientVisible_CheckBox = checkBox(tr("Visible Sub Gradient Colour"), GradientColorSettingsGroupBox);
    gradientForm->addRow(tr("Start Colour:"), BackgroundColorStartColor_ColorComboBox);
    gradientForm->addRow(tr("Middle Colour:"), BackgroundColorMiddleColor_ColorComboBox);
    gradientForm->addRow(QString(), BackgroundColorNoMiddleColor_CheckBox);
    gradientForm->addRow(tr("End Colour:"), BackgroundColorEndColor_ColorComboBox);
    gradientForm->addRow(BackgroundSubGradientColor_ColorComboBox);
    gradientForm->addRow(BackgroundSubGradientVisible_CheckBox);
    // The chart draws no sub-gradient; its values are only kept.
    BackgroundSubGradientColor_ColorComboBox->hide();
    BackgroundSubGradientVisible_CheckBox->hide();
    bgLayout->addWidget(GradientColorSettingsGroupBox);

    // Legend
    auto* legend = new QWidget;
    auto* legendForm = new QFormLayout(legend);
    LegendVisible_CheckBox = checkBox(tr("Legend visible"), legend);
    LegendColor_Transparens_CheckBox = checkBox(tr("Transparens"), legend);
    LegendColorStartColor_ColorComboBox = colourBox(legend);
    LegendColorMiddleColor_ColorComboBox = colourBox(legend);
    LegendColorEndColor_ColorComboBox = colourBox(legend);
    LegendColorNoMiddleColor_CheckBox = checkBox(tr("No Middle"), legend);
    legendForm->addRow(LegendVisible_CheckBox);
    legendForm->addRow(LegendColor_Transparens_CheckBox);
    legendForm->addRow(tr("Start Colour:"), LegendColorStartColor_ColorComboBox);
    legendForm->addRow(tr("Middle Colour:"), LegendColorMiddleColor_ColorComboBox);
    legendForm->addRow(QString(), LegendColorNoMiddleColor_CheckBox);
    legendForm->addRow(tr("End Colour:"), LegendColorEndColor_ColorComboBox);

    // Horizontal axis: only its colours are edited.
    HorizontalAxisFrm = new TDiagramAxisSettingsFrame;
    HorizontalAxisFrm->SetScalesAutomatic(true);
    HorizontalAxisFrm->SetEnabledScalesSettings(false);
    HorizontalAxisFrm->SetVisibleScalesSettings(false);
    HorizontalAxisFrm->OnChanged = [this](QObject*) { SetSettingsChangedOn(); };

    GlobalSeriesSettingsFrm = new TDiagramSeriesSettingsFrame;
    GlobalSeriesSettingsFrm->SetSeriesColorChangedEnabled(true);
    GlobalSeriesSettingsFrm->OnChanged = [this](QObject*, TSeriesChangedType kind) { GlobalSeriesChanged(kind); };

    QTreeWidgetItem* diagramNode = nullptr;
    QTreeWidgetItem* axisNode = nullptr;
    QTreeWidgetItem* titleNode = nullptr;
    QWidget* general = FramedPage(nullptr);
    general->setWindowTitle(tr("Diagram - General Settings"));
    DiagramSettings_PageList->addWidget(general);
    diagramNode = new QTreeWidgetItem(DiagramSettingsTreeView, {tr("Diagram")});
    diagramNode->setData(0, Qt::UserRole, QVariant::fromValue<QWidget*>(general));
    AddPage(tr("Diagram - Title Settings"), diagramNode, tr("Title"), title, &titleNode);
    AddPage(tr("Diagram - Background  Settings"), diagramNode, tr("Background"), background);
    AddPage(tr("Diagram - Legend Settings"), diagramNode, tr("Legend"), legend);
    axisNode = new QTreeWidgetItem(DiagramSettingsTreeView, {tr("Axis")});
    axisNode->setData(0, Qt::UserRole, QVariant::fromValue<QWidget*>(general));
    AddPage(tr("Diagram - Horizontal Axis Settings"), axisNode, tr("Horizontal Axis"), HorizontalAxisFrm);
    AddPage(tr("Diagram - Vertical Axis Settings"), axisNode, tr("Vertical Axis"), nullptr,
            &FAxisItemParentIDInTreeView);
    FSeriesItemParentIDInTreeView = new QTreeWidgetItem(DiagramSettingsTreeView, {tr("Series")});
    FSeriesItemParentIDInTreeView->setData(0, Qt::UserRole, QVariant::fromValue<QWidget*>(general));
    AddPage(tr("Diagram - All Series Settings"), FSeriesItemParentIDInTreeView, tr("All Series"),
            GlobalSeriesSettingsFrm);

    connect(DiagramSettingsTreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { ShowPage(item); });
    connect(AlkalmazGomb, &QPushButton::clicked, this, [this] { ApplySettingsToChart(); });
    connect(OkGomb, &QPushButton::clicked, this, [this] {
        if (FSettingsChanged)
            ApplySettingsToChart();
        done(QDialog::Accepted);
    });
    connect(MegsemGomb, &QPushButton::clicked, this, [this] {
        ClearSettingsChanged();
        done(QDialog::Rejected);
    });

    DiagramSettingsTreeView->expandAll();
    DiagramSettingsTreeView->setCurrentItem(titleNode);
    UpdateEnabledStates();
}

QWidget* TGenDiagramSettingsForm::AddPage(const QString& caption, QTreeWidgetItem* parent, const QString& entry,
                                          QWidget* content, QTreeWidgetItem** treeItem)
{
    QWidget* page = FramedPage(content);
    page->setWindowTitle(caption);
    DiagramSettings_PageList->addWidget(page);
    auto* item = parent ? new QTreeWidgetItem(parent, {entry}) : new QTreeWidgetItem(DiagramSettingsTreeView, {entry});
    item->setData(0, Qt::UserRole, QVariant::fromValue<QWidget*>(page));
    if (treeItem)
        *treeItem = item;
    return page;
}

void TGenDiagramSettingsForm::ShowPage(QTreeWidgetItem* item)
{
    QWidget* page = item ? item->data(0, Qt::UserRole).value<QWidget*>() : nullptr;
    if (!page)
        return;
    DiagramSettings_PageList->setCurrentWidget(page);
    TopPanelCaptionLabel_GradientHeaderPanel->setText(page->windowTitle());
}

void TGenDiagramSettingsForm::UpdateEnabledStates()
{
    BackgroundColorMiddleColor_ColorComboBox->setEnabled(!BackgroundColorNoMiddleColor_CheckBox->isChecked());
    const bool legendColours = !LegendColor_Transparens_CheckBox->isChecked();
    LegendColorStartColor_ColorComboBox->setEnabled(legendColours);
    LegendColorEndColor_ColorComboBox->setEnabled(legendColours);
    LegendColorNoMiddleColor_CheckBox->setEnabled(legendColours);
    LegendColorMiddleColor_ColorComboBox->setEnabled(legendColours && !LegendColorNoMiddleColor_CheckBox->isChecked());
}

void TGenDiagramSettingsForm::SetSelectedItemOn(bool value)
{
    FSelectedItemOn = value;
}

void TGenDiagramSettingsForm::SetSelectedItemColor(TColor value)
{
    FSelectedItemColor = value;
}

void TGenDiagramSettingsForm::SetSettingsChangedOn()
{
    if (FSettingsChanged)
        return;
    FSettingsChanged = true;
    AlkalmazGomb->setEnabled(true);
}

void TGenDiagramSettingsForm::ClearSettingsChanged()
{
    FSettingsChanged = false;
    AlkalmazGomb->setEnabled(false);
}

void TGenDiagramSettingsForm::SetChart(TDiagramChart* chart)
{
    if (chart && chart == FMyChart)
        RefreshFromChart();
    else {
        FMyChart = chart;
        FreeItems();
        if (!chart)
            return;
        RebuildFromChart();
    }
    if (FSaveLoadSettingsEnabled)
        RefreshFromFile();
}

void TGenDiagramSettingsForm::RefreshFromChart()
{
    if (!FMyChart)
        return;
    setEnabled(false);
    RebuildFromChart();
    setEnabled(true);
    ClearSettingsChanged();
}

void TGenDiagramSettingsForm::RefreshFromFile()
{
    if (!FMyChart || !FSaveLoadSettingsEnabled || FSaveLoadSettingsSectionName.isEmpty())
        return;
    setEnabled(false);
    if (FSaveLoadSettingsMode == sls_INI) {
        TDiagramSettingsIni::ReadFile(FSaveLoadSettingsFileName, [this](const TIniFile& ini) {
            TDiagramSettingsIni::Read(ini, FSaveLoadSettingsSectionName, *FMyChart, AxisItemIDs(), SeriesItemIDs(),
                                      FSelectedItemColor);
            return LoadAdditionalSettingsFromIniFile(&ini, FSaveLoadSettingsSectionName);
        });
    }
    setEnabled(true);
    ClearSettingsChanged();
    TakeLookBaseline();
}

QByteArray TGenDiagramSettingsForm::LookImage()
{
    TIniFile image;
    if (FMyChart && !FSaveLoadSettingsSectionName.isEmpty()) {
        TDiagramSettingsIni::Write(image, FSaveLoadSettingsSectionName, *FMyChart, AxisItemIDs(), SeriesItemIDs(),
                                   FSelectedItemOn, FSelectedItemColor);
        SaveAdditionalSettingsToIniFile(&image, FSaveLoadSettingsSectionName);
    }
    return image.Text();
}

void TGenDiagramSettingsForm::TakeLookBaseline()
{
    FLookBaseline = LookImage();
}

void TGenDiagramSettingsForm::SaveSettingsToFile()
{
    // Without a settings file (a window of a test, say) the look lives as long as its window.
    if (!FMyChart || FSaveLoadSettingsMode != sls_INI || FSaveLoadSettingsSectionName.isEmpty()
        || FSaveLoadSettingsFileName.isEmpty())
        return;
    // Other windows keep their looks in the same section: only what this
    // window's user changed goes into the file.
    TIniFile before, after;
    before.SetText(FLookBaseline);
    after.SetText(LookImage());
    QString why;
    const bool saved = TDiagramSettingsIni::UpdateFile(FSaveLoadSettingsFileName, [&](TIniFile& ini) {
        TDiagramSettingsIni::WriteChanges(ini, before, after);
        return true;
    }, &why);
    FLookBaseline = after.Text();
    // The chart has its new look already; the user is not troubled, the log says it.
    if (!saved)
        qWarning() << "Diagram settings could not be saved to" << FSaveLoadSettingsFileName << ":" << why;
}

bool TGenDiagramSettingsForm::SaveAdditionalSettingsToIniFile(TIniFile* ini, const QString&)
{
    return ini != nullptr;
}

bool TGenDiagramSettingsForm::LoadAdditionalSettingsFromIniFile(const TIniFile* ini, const QString&)
{
    return ini != nullptr;
}

std::vector<int> TGenDiagramSettingsForm::AxisItemIDs() const
{
    std::vector<int> ids;
    for (const auto& item : FMyAxisList)
        ids.push_back(item->AxisIndexID);
    return ids;
}

std::vector<int> TGenDiagramSettingsForm::SeriesItemIDs() const
{
    std::vector<int> ids;
    for (const auto& item : FMySeriesList)
        ids.push_back(item->SeriesIndexID);
    return ids;
}

void TGenDiagramSettingsForm::FreeItems()
{
    // The page list may show a page that goes now.
    QTreeWidgetItem* current = DiagramSettingsTreeView->currentItem();
    if (current && (current->parent() == FAxisItemParentIDInTreeView || current->parent() == FSeriesItemParentIDInTreeView))
        DiagramSettingsTreeView->setCurrentItem(current->parent());
    FMyAxisList.clear();
    FMySeriesList.clear();
}

void TGenDiagramSettingsForm::ControlsFromChart()
{
    const TDiagramChart& c = *FMyChart;
    DiagramTitle_Edit->setText(c.TitleText);
    DiagramTitleVisible_CheckBox->setChecked(c.TitleVisible);
    DiagramTitleFontColor_ColorComboBox->SetColor(c.TitleFontColor);
    BackgroundColorBgColor_ColorComboBox->SetColor(c.Color);
    GradientColorSettingsGroupBox->setChecked(c.GradientVisible);
    BackgroundColorStartColor_ColorComboBox->SetColor(c.GradientStartColor);
    BackgroundColorMiddleColor_ColorComboBox->SetColor(c.GradientMidColor);
    BackgroundColorEndColor_ColorComboBox->SetColor(c.GradientEndColor);
    BackgroundColorNoMiddleColor_CheckBox->setChecked(c.GradientMidColor == clNone);
    BackgroundSubGradientColor_ColorComboBox->SetColor(c.SubGradientStartColor);
    BackgroundSubGradientVisible_CheckBox->setChecked(c.SubGradientVisible);
    LegendVisible_CheckBox->setChecked(c.LegendVisible);
    LegendColor_Transparens_CheckBox->setChecked(c.LegendTransparent);
    LegendColorStartColor_ColorComboBox->SetColor(c.LegendStartColor);
    LegendColorMiddleColor_ColorComboBox->SetColor(c.LegendMidColor);
    LegendColorEndColor_ColorComboBox->SetColor(c.LegendEndColor);
    LegendColorNoMiddleColor_CheckBox->setChecked(c.LegendMidColor == clNone);
    UpdateEnabledStates();
}

void TGenDiagramSettingsForm::AddAxisItem(int axisID)
{
    const TDiagramAxis* axis = FMyChart->AxisByID(axisID);
    const QString caption = AxisCaption(axis->Title);
    auto item = std::make_unique<TMyAxisItem>();
    item->Name = QStringLiteral("axis_name_") + axis->Title;
    item->AxisFrameItem = new TDiagramAxisSettingsFrame;
    item->AxisFrameItem->OnChanged = [this](QObject*) { SetSettingsChangedOn(); };
    const QString entry = FAxisNameAddAllMenuItem ? caption + QLatin1Char(' ') + tr("Axis") : caption;
    item->PageItem = AddPage(tr("Diagram - %1 Axis Settings").arg(caption), FAxisItemParentIDInTreeView, entry,
                             item->AxisFrameItem, &item->TreeViewNodeItem);
    item->SetChartAxis(FMyChart, axisID);
    FMyAxisList.push_back(std::move(item));
}

void TGenDiagramSettingsForm::AddSeriesItem(int seriesIndex)
{
    const QString caption = FMyChart->Series[seriesIndex].Title;
    auto item = std::make_unique<TMySeriesItem>();
    item->Name = QStringLiteral("series_name_") + caption;
    item->SeriesFrameItem = new TDiagramSeriesSettingsFrame;
    item->SeriesFrameItem->OnChanged = [this](QObject*, TSeriesChangedType) { SetSettingsChangedOn(); };
    const QString entry = FSeriesNameAddAllMenutItem ? caption + QLatin1Char(' ') + tr("Series") : caption;
    item->PageItem = AddPage(tr("Diagram - %1 Series Settings").arg(caption), FSeriesItemParentIDInTreeView, entry,
                             item->SeriesFrameItem, &item->TreeViewNodeItem);
    item->SetChartSeries(FMyChart, seriesIndex);
    FMySeriesList.push_back(std::move(item));
}

void TGenDiagramSettingsForm::RefreshGlobalSeriesFrame()
{
    if (FMyChart->Series.empty())
        return;
    const TDiagramSeries& first = FMyChart->Series.front();
    GlobalSeriesSettingsFrm->SetSeriesColor(first.Color);
    GlobalSeriesSettingsFrm->SetSeriesWidth(first.Width);
    GlobalSeriesSettingsFrm->SetSeriesMarkOn(first.MarksVisible);
    GlobalSeriesSettingsFrm->SetSeriesPointsVisible(first.Kind == dsk_Line);
    if (first.Kind == dsk_Line) {
        GlobalSeriesSettingsFrm->SetSeriesPointsOn(first.PointerVisible);
        GlobalSeriesSettingsFrm->SetSeriesPointsSize(first.PointerSize);
    }
}

void TGenDiagramSettingsForm::RebuildFromChart()
{
    if (!FMyChart)
        return;
    ControlsFromChart();
    FreeItems();
    HorizontalAxisFrm->SetAxisColor(FMyChart->BottomAxis.TitleFontColor);
    for (const int id : FMyChart->EditableAxisIDs())
        AddAxisItem(id);
    RefreshGlobalSeriesFrame();
    for (const int index : FMyChart->EditableSeriesIndexes())
        AddSeriesItem(index);
    ClearSettingsChanged();
    DiagramSettingsTreeView->expandAll();
    FitTreeToEntries();
    TakeLookBaseline();
}

void TGenDiagramSettingsForm::FitTreeToEntries()
{
    QTreeWidget* tree = DiagramSettingsTreeView;
    const QFontMetrics fm(tree->font());
    int widest = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 1; // the root's decoration
        for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        widest = std::max(widest, depth * tree->indentation() + fm.horizontalAdvance((*it)->text(0)));
    }
    // Item margins, the frame and room for a vertical scroll bar.
    const int extra = 4 * tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 8
        + 2 * tree->frameWidth() + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    tree->setMinimumWidth(std::max(150, widest + extra));
}

void TGenDiagramSettingsForm::RefreshControlsFromChart()
{
    if (!FMyChart)
        return;
    ControlsFromChart();
    HorizontalAxisFrm->SetAxisColor(FMyChart->BottomAxis.TitleFontColor);
    for (const auto& item : FMyAxisList)
        item->RefreshFromChartAxis();
    GlobalSeriesSettingsFrm->LoadDefault();
    RefreshGlobalSeriesFrame();
    for (const auto& item : FMySeriesList)
        item->RefreshFromChartSeries();
    ClearSettingsChanged();
    DiagramSettingsTreeView->expandAll();
    TakeLookBaseline();
}

void TGenDiagramSettingsForm::GlobalSeriesChanged(TSeriesChangedType kind)
{
    const TSeriesLook from = GlobalSeriesSettingsFrm->Look();
    for (const auto& item : FMySeriesList) {
        TDiagramSeriesSettingsFrame* frame = item->SeriesFrameItem;
        TSeriesLook look = frame->Look();
        CopySeriesChange(from, look, kind, frame->SeriesPointsVisible());
        frame->SetLook(look);
    }
    SetSettingsChangedOn();
}

void TGenDiagramSettingsForm::ApplySettingsToChart()
{
    // Nothing changed: the chart and the settings file stay as they are.
    if (!FSettingsChanged || !FMyChart)
        return;
    TDiagramChart& c = *FMyChart;
    c.TitleText = DiagramTitle_Edit->text();
    c.TitleVisible = DiagramTitleVisible_CheckBox->isChecked();
    c.TitleFontColor = DiagramTitleFontColor_ColorComboBox->Color();
    c.Color = BackgroundColorBgColor_ColorComboBox->Color();
    c.GradientVisible = GradientColorSettingsGroupBox->isChecked();
    c.GradientStartColor = BackgroundColorStartColor_ColorComboBox->Color();
    c.GradientEndColor = BackgroundColorEndColor_ColorComboBox->Color();
    c.GradientMidColor = BackgroundColorNoMiddleColor_CheckBox->isChecked()
                             ? clNone
                             : BackgroundColorMiddleColor_ColorComboBox->Color();
    c.SubGradientStartColor = BackgroundSubGradientColor_ColorComboBox->Color();
    c.SubGradientVisible = BackgroundSubGradientVisible_CheckBox->isChecked();
    c.LegendVisible = LegendVisible_CheckBox->isChecked();
    if (c.LegendVisible) {
        c.LegendTransparent = LegendColor_Transparens_CheckBox->isChecked();
        c.LegendStartColor = LegendColorStartColor_ColorComboBox->Color();
        c.LegendEndColor = LegendColorEndColor_ColorComboBox->Color();
        c.LegendMidColor = LegendColorNoMiddleColor_CheckBox->isChecked()
                               ? clNone
                               : LegendColorMiddleColor_ColorComboBox->Color();
    }
    c.BottomAxis.TitleFontColor = HorizontalAxisFrm->AxisColor();
    for (const auto& item : FMyAxisList)
        item->SaveToChartAxis();
    for (const auto& item : FMySeriesList)
        item->SaveToChartSeries();

    ClearSettingsChanged();
    if (OnSettingsApplyTo)
        OnSettingsApplyTo(this);
    if (FSaveLoadSettingsEnabled)
        SaveSettingsToFile();
}

void TGenDiagramSettingsForm::showEvent(QShowEvent* event)
{
    RefreshControlsFromChart();
    QDialog::showEvent(event);
}

void TGenDiagramSettingsForm::reject()
{
    if (!FSettingsChanged) {
        done(QDialog::Accepted);
        return;
    }
    switch (AskUser(this, mk_Question, tr("The settings changed!\r\nSave the new settings?"), mb_Yes | mb_No | mb_Cancel)) {
    case mb_Yes:
        ApplySettingsToChart();
        done(QDialog::Accepted);
        break;
    case mb_No:
        ClearSettingsChanged();
        done(QDialog::Rejected);
        break;
    default:
        break; // stays open
    }
}
