/*
 * Shows echo diagrams loaded from files in a window with its own storage holder, and exports them
 * to CSV. A load fills the holder, takes over the device identity read from the file's header and
 * then redraws; the device type decides which kind of plot is built. Drawing builds the whole plot
 * into FPlot and pushes it to the chart series, while a marker update refreshes only the markers
 * and thresholds in it. User levels above the normal one add an extra axis with AD-increment
 * series. FLoading holds back drawing and the new identity until the read is over.
 */
#include "echomap/ListMapViewerForm.h"

#include "echomap/EchoDataFileOps.h"
#include "echomap/EchoListMapRules.h"
#include "echomap/EchoMapViewerLaunch.h"

#include "controls/EchoInfoParamListView.h"
#include "core/HARTDeviceCodes.h"
#include "core/HARTUnitCodeTable.h"
#include "core/MessageService.h"
#include "core/SafeFileSave.h"
#include "core/ValueConvert.h"
#include "devices/DeviceModels.h"
#include "devices/ZorEchoPages.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "windows/TimeOutMsgForm.h"
#include "windows/UserSecurityLevelUnlockForm.h"
#include "windows/WindowPlacementView.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <pugixml.hpp>
#include <qcustomplot.h>

namespace {

// These names are the keys by which the axis and the series are added and later deleted, so both
// places must use the same spelling.
const char* const kADAxisName = "EchoMapADIncremensAxis";
const char* const kADEchoMapName = "SeriesEchoMapADInkremens";
const char* const kADThresholdName = "SeriesThresholdADInkremens";
const char* const kADEchoListName = "SeriesTriangeEchoListADInckremens";

// Runs a file dialog through the message service; empty when cancelled.
QString RunFileDialog(QWidget* parent, bool save, const QString& filter)
{
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // the window asks with its own choices
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    // An accepted dialog without a selected file counts as cancelled, so the caller has one empty
    // result to test.
    if (MessageService().ExecForm(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

// The title names the file whose values the viewer shows.
QString ViewerTitle(const QString& path)
{
    const QString title = TListMapViewerForm::tr("Echo Diagram - Diagram Viewer");
    return path.isEmpty() ? title : title + QStringLiteral(" - ") + QFileInfo(path).fileName();
}

} // namespace

// The base is told to defer its completion, so the panels, actions and series below are set up
// before CompleteCreation runs. Virtual calls made from there reach this class's overrides, which
// calls from the base constructor would not.
TListMapViewerForm::TListMapViewerForm(QWidget* parent, const QString& settingsFileName)
    : TBaseListMapWForm(parent, settingsFileName, TDeferCreation {})
    , FUnitCodeTable(std::make_unique<THARTUnitCodeTableComp>())
    , FValueUnitConverter(std::make_unique<TZorHARTValueConverter>())
    , FMyEchoInfoStorageHolder(std::make_unique<TEchoInfoStorageHolder>())
    // The ZB710's code selects the default (microvolt) drawing.
    , FLoadedDevDevTypeID(hartcodes::kDevTypeZB710)
{
    setObjectName(QStringLiteral("ListMapViewerForm"));
    setWindowTitle(ViewerTitle(QString()));
    FValueUnitConverter->SetUnitCodeTable(FUnitCodeTable.get());
    // Without a settings file FPasswords keeps its default state; ShowServiceLevelDialog hands it
    // to the unlock form.
    if (!settingsFileName.isEmpty())
        FPasswords = TServiceLevelPasswords::ReadFromFile(settingsFileName);

    SetPossibleUseRightPanel(true);
    SetPossibleUseButtonPanel(true);
    ShowButtonsPanel(true);
    SetRefreshEnabled(false);
    SetRefreshVisible(false);
    SetShowNoiseSeries(false);
    SetLeftManginInPixel(30);
    SetLeftAxisIncrement(5, 4, true);

    Action_LoadDataFromFile = new QAction(tr("Load from file..."), this);
    connect(Action_LoadDataFromFile, &QAction::triggered, this, [this] { LoadEchoMapDataFile(QString(), true); });
    Action_SaveDataToCSVFile = new QAction(tr("Save to csv file..."), this);
    Action_SaveDataToCSVFile->setProperty("category", QStringLiteral("FileOperations"));
    connect(Action_SaveDataToCSVFile, &QAction::triggered, this, [this] { SaveEchoMapDataToCSVFile(QString(), true); });
    // The cast is unchecked: the panel's layout must be a QHBoxLayout.
    auto* buttons = static_cast<QHBoxLayout*>(RightClientPanelBottomGombokPanel->layout());
    auto* loadButton = new QToolButton(RightClientPanelBottomGombokPanel);
    loadButton->setObjectName(QStringLiteral("LoadFromFileGomb"));
    loadButton->setDefaultAction(Action_LoadDataFromFile);
    loadButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buttons->insertWidget(0, loadButton);
    QMenu* fileMenu = new QMenu(tr("File Operations"), PopupMenu);
    fileMenu->addAction(Action_LoadDataFromFile);
    fileMenu->addAction(Action_SaveDataToCSVFile);
    // The submenu goes in front of the first entry; for an empty menu value(0) is null, and Qt
    // then appends it.
    PopupMenu->insertMenu(PopupMenu->actions().value(0), fileMenu);

    EchoInfoParamLV = new TEchoInfoParamListView(JobbPanel);
    EchoInfoParamLV->setObjectName(QStringLiteral("EchoInfoParamLV"));
    EchoInfoParamLV->Model()->SetCheckUserSecurityLevel(true);
    JobbPanel->layout()->addWidget(EchoInfoParamLV);
    // A loaded file's names and values get the room they take.
    connect(EchoInfoParamLV->header(), &QHeaderView::sectionResized, this, [this] { SidePanelContentChanged(); });
    ShowRightPanel(true);

    // The echo list as labelled points on the left axis; no bars, neither
    // drawn nor offered in the diagram settings (they share the points' title).
    SetSeriesShowInEditor(esi_EchoListBar, false);
    SetSeriesActive(esi_EchoListBar, false);
    EchoListMapChart->plottable(esi_EchoListBar)->removeFromLegend();
    EchoListMapChart->plottable(esi_EchoListTriangle)->setValueAxis(EchoListMapChart->yAxis);
    SetSeriesActive(esi_Threshold, true);
    SetSeriesActive(esi_EchoListTriangle, true);

    FMyEchoInfoStorageHolder->EchoMapParamInfos()->SetCheckOnUserSecurityLevel(true);
    FMyEchoInfoStorageHolder->OnEndReadExtendedDataFromXMLHeader = [this](TObject*, pugi::xml_node node) {
        return ReadDeviceInfoFromXMLHeader(node);
    };
    CompleteCreation();
    // The holder is attached last, when EchoInfoParamLV and the series exist:
    // EchoInfoStorageHolderChanged hands the list the holder's parameters.
    SetEchoInfoStorageHolder(FMyEchoInfoStorageHolder.get());
}

TListMapViewerForm::~TListMapViewerForm()
{
    // FMyEchoInfoStorageHolder is a member and dies before the base class part, so the window and
    // the parameter list let go of it while it still lives.
    SetEchoInfoStorageHolder(nullptr);
    EchoInfoParamLV->SetEchoInfoParamHolder(nullptr);
    FMyEchoInfoStorageHolder->OnEndReadExtendedDataFromXMLHeader = nullptr;
}

// ---- device identity of the loaded file -------------------------------------

bool TListMapViewerForm::ReadDeviceInfoFromXMLHeader(pugi::xml_node node)
{
    const TViewerHeaderDeviceInfo info = ReadViewerHeaderDeviceInfo(node);
    // An identity that cannot be read refuses the file and is taken at once:
    // nothing is drawn until a file with a readable one comes.
    if (!info.Ok || !FLoading)
        ApplyDeviceInfo(info);
    else
        FLoadingDeviceInfo = info;
    return info.Ok;
}

void TListMapViewerForm::ApplyDeviceInfo(const TViewerHeaderDeviceInfo& info)
{
    // Each part is optional: what the header does not give keeps its former value.
    if (info.DevTypeID)
        SetLoadedDevDevTypeID(*info.DevTypeID);
    if (info.DevID)
        SetLoadedDevDevID(*info.DevID);
}

void TListMapViewerForm::SetLoadedDevDevTypeID(int code)
{
    if (code == FLoadedDevDevTypeID)
        return;
    // The old series must go before the new code is stored. Removal returns at once when the code
    // is -1, so after a change to -1 it would leave the former model's axis and series in the
    // chart.
    RemoveADIncrementSeries();
    FLoadedDevDevTypeID = code;
    CreateExtraAxesAndSeries();
}

void TListMapViewerForm::SetLoadedDevDevID(int id)
{
    FLoadedDevDevID = id;
}

void TListMapViewerForm::SetShownFile(const QString& path)
{
    // A refused file changes nothing shown: the title names the file whose
    // values these are; its model's parameters have the names its Parameters
    // page gives them, and their numbers the device window's form.
    FShownFile = path;
    setWindowTitle(ViewerTitle(path));
    const TZorDeviceModel* model = ZorDeviceModelByType(FLoadedDevDevTypeID);
    // The names are set only for a known model. For an unknown one the number form below is still
    // set, to no model, so that the form of the file before does not stay.
    if (TEchoInfoStorageHolder* holder = EchoInfoStorageHolder(); holder && model)
        NameZorEchoInfoParams(*holder->EchoInfoParameters(), model->EchoModel);
    SetZorEchoInfoNumberForm(*EchoInfoParamLV->Model(),
                             model ? std::optional(model->EchoModel) : std::optional<TZorEchoModel>());
}

QString TListMapViewerForm::StillShownText() const
{
    // With no file shown the text is empty, so callers can append it to their message without a
    // test.
    if (FShownFile.isEmpty())
        return QString();
    return QStringLiteral("\r\n") + tr("The viewer still shows \"%1\".").arg(QDir::toNativeSeparators(FShownFile));
}

// ---- files ------------------------------------------------------------------

int TListMapViewerForm::LoadEchoMapDataFile(const QString& fileName, bool interactive)
{
    TEchoInfoStorageHolder* holder = EchoInfoStorageHolder();
    if (!holder)
        return echofile::NoStorage;
    QString name = fileName;
    if (name.isEmpty()) {
        name = RunFileDialog(this, false, tr("Device Echo map data file (*.dat)"));
        if (name.isEmpty())
            return echofile::Cancelled;
    }
    // A file that cannot be read (missing, a named pipe, too large) is refused
    // at once; only a read that ran may report a checksum error.
    FLoading = true;
    // While FLoading is set, ReadDeviceInfoFromXMLHeader parks a readable identity here instead of
    // applying it, and the drawing methods return at once. Notices that come during the read
    // therefore cannot draw half-read data or switch the series early.
    FLoadingDeviceInfo.reset();
    const int32_t loaded = holder->LoadFromFile(name, true);
    const bool readable = holder->LastLoadError() != TEchoInfoSHLoadError::NoStream;
    FLoading = false;
    // Only a read that brought something takes over the identity. This comes before Redraw,
    // because the device type selects the kind of plot and applying it may add or remove the
    // AD-increment series.
    if (loaded > 0 && FLoadingDeviceInfo)
        ApplyDeviceInfo(*FLoadingDeviceInfo);
    FLoadingDeviceInfo.reset();
    // Drawing was held back during the read, so it is made up for here once, also for a read that
    // ran and failed. When no stream could be opened nothing is redrawn.
    if (readable)
        Redraw();
    // Tested before the load result, so a file with a wrong checksum is reported as such even when
    // nothing was loaded from it.
    if (readable && holder->LastLoadedCRCIsError()) {
        if (interactive)
            ShowMessage(this, mk_Error,
                        tr("Error loading file") + QStringLiteral(" :") + tr("incorrect checksum") + QStringLiteral("!\r\n")
                            + tr("Loading failed!") + StillShownText());
        return echofile::CrcError;
    }
    if (loaded <= 0) {
        if (interactive)
            ShowMessage(this, mk_Error, EchoLoadFailedText(holder->LastLoadErrorText()) + StillShownText());
        return echofile::LoadFailed;
    }
    // The title, the parameter names and the number form follow the model, so this runs after the
    // identity has been applied.
    SetShownFile(name);
    // What the file held that could not be taken (a sibling pairing) is said with it.
    const QString skipped = holder->LastLoadSkippedText();
    if (interactive)
        ShowMessage(this, skipped.isEmpty() ? mk_Information : mk_Warning,
                    skipped.isEmpty() ? tr("Load successful!") : tr("Load successful!") + QStringLiteral("\r\n") + skipped);
    // Callers compare with exactly 1 for success; OpenEchoMapFileViewer treats every other value
    // as a failure.
    return 1;
}

int TListMapViewerForm::SaveEchoMapDataToCSVFile(const QString& fileName, bool interactive)
{
    TEchoInfoStorageHolder* holder = EchoInfoStorageHolder();
    if (!holder)
        return echofile::NoStorage;
    // A missing map and an empty one are treated alike: there is nothing to export, and no file
    // dialog is opened.
    if (!holder->EchoMap() || holder->EchoMap()->Count() == 0) {
        if (interactive)
            ShowMessage(this, mk_Warning,
                        tr("You must read the data file to save the data!\r\nPlease read the data file again and press "
                           "the save button again!"));
        return echofile::NotRead;
    }
    QString name = fileName;
    // Runs until a name is usable or the user gives up. Clearing the name brings the dialog back:
    // choosing an existing file and answering Cancel asks for a file again, and cancelling that
    // dialog ends the save. The loop is left by break only for a name that does not exist yet.
    for (;;) {
        if (name.isEmpty()) {
            name = ViewerCsvFileName(RunFileDialog(this, true, tr("Device Echo map data file csv (*.csv)")));
            if (name.isEmpty())
                return echofile::Cancelled;
        }
        // Checked before the overwrite question, so nobody is asked about a target that is refused
        // anyway.
        if (QString why; SaveTargetRefused(name, &why)) {
            // Without a user there is no other name to ask for, so a refused target ends the save.
            if (!interactive)
                return 0;
            ShowMessage(this, mk_Warning, why);
            name.clear();
            continue;
        }
        if (!SaveTargetExists(name))
            break;
        // Silent mode counts as No.
        const TMsgButton answer = interactive
            ? AskUser(this, mk_Question, OverwriteQuestionText(tr("The specified file already exists!\r\nOverwrite?"), name),
                      mb_Yes | mb_No | mb_Cancel)
            : mb_No;
        if (answer == mb_No)
            return echofile::NotOverwritten;
        if (answer == mb_Yes) {
            // True is passed only here, after an explicit Yes; the save below the loop passes
            // false for a target that did not exist when it was checked.
            if (holder->SaveToCSVFile(name, true) < 1) {
                if (interactive)
                    ShowMessage(this, mk_Error, EchoSaveFailedText(holder->LastSaveErrorText()));
                return 0;
            }
            if (interactive)
                ShowMessage(this, mk_Information, tr("Save successful!"));
            return 1;
        }
        if (!interactive)
            return echofile::NotOverwritten;
        name.clear(); // Cancel: choose again
    }
    if (holder->SaveToCSVFile(name, false) <= 0) {
        if (interactive)
            ShowMessage(this, mk_Error, EchoSaveFailedText(holder->LastSaveErrorText()));
        return 0;
    }
    if (interactive)
        ShowMessage(this, mk_Information, tr("Save successful!"));
    return 1;
}

// ---- holder, user, show -------------------------------------------------------

void TListMapViewerForm::EchoInfoStorageHolderChanged()
{
    TBaseListMapWForm::EchoInfoStorageHolderChanged();
    TEchoInfoStorageHolder* holder = EchoInfoStorageHolder();
    // Without a holder the list gets null, so it does not hold on to the parameters of the one
    // before.
    EchoInfoParamLV->SetEchoInfoParamHolder(holder ? holder->EchoMapParamInfos() : nullptr);
}

void TListMapViewerForm::AfterShow()
{
    TBaseListMapWForm::AfterShow();
    TEchoInfoStorageHolder* holder = EchoInfoStorageHolder();
    // The file dialog opens by itself only when there is nothing to show; data already in the
    // holder is left alone.
    if (FEnabledAutoOpenAtStart && holder && (!holder->EchoMap() || holder->EchoMap()->Count() == 0))
        Action_LoadDataFromFile->trigger();
}

void TListMapViewerForm::UserSecurityLevelChanged(uint8_t level)
{
    TBaseListMapWForm::UserSecurityLevelChanged(level);
    // The normal level itself does not count: the series come only with a level above it, and they
    // go again when the level drops back.
    SetEnableShowADIncremensSerieses(level > kNormalUserLevel);
}

void TListMapViewerForm::ShowServiceLevelDialog()
{
    TUserSecurityLevelUnlockForm form(this, FPasswords);
    form.SetSuperUserEnabled(true);
    form.SetCalUserEnabled(false);
    form.SetServiceUserEnabled(true);
    // The level changes only when the dialog was accepted (QDialog::Accepted is 1); any other
    // result keeps the present one.
    if (MessageService().ExecForm(&form) == 1)
        SetUserSecurityLevel(form.UserSecurityLevel());
}

void TListMapViewerForm::keyPressEvent(QKeyEvent* event)
{
    TBaseListMapWForm::keyPressEvent(event);
    // The modifiers must match exactly: Ctrl+Shift+F10 opens the dialog, Ctrl+Shift+Alt+F10 does
    // not. The base class has seen the key first; accepting the event keeps it from going on to
    // the parent widget.
    if (event->key() == Qt::Key_F10 && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
        event->accept();
        ShowServiceLevelDialog();
    }
}

// ---- AD-increment series --------------------------------------------------------

void TListMapViewerForm::SetEnableShowADIncremensSerieses(bool value)
{
    if (value == FEnableShowADIncremensSeries)
        return;
    FEnableShowADIncremensSeries = value;
    // The flag is already changed here, and this call acts on it both ways: it adds the series
    // when the flag is on and removes them when it is off. The redraw after it fills the new ones.
    CreateExtraAxesAndSeries();
    Redraw();
    const int mainSeries[] = { esi_EchoMap, esi_EchoListTriangle, esi_Threshold };
    // Switching on hides the three main series in favour of the AD-increment ones. Switching off
    // brings them back only if all three are hidden: when the user has meanwhile shown the
    // threshold again, that choice stands and the other two stay hidden.
    if (value) {
        for (int s : mainSeries)
            SetSeriesActive(s, false);
    } else if (!IsSeriesActive(esi_EchoMap) && !IsSeriesActive(esi_EchoListTriangle) && !IsSeriesActive(esi_Threshold)) {
        for (int s : mainSeries)
            SetSeriesActive(s, true);
    }
    ReplotChart();
}

void TListMapViewerForm::CreateExtraAxesAndSeries()
{
    if (FLoadedDevDevTypeID == -1)
        return;
    if (!FEnableShowADIncremensSeries) {
        RemoveADIncrementSeries();
        return;
    }
    // This runs at each change of device type or of the flag; series already there are kept and
    // not added a second time.
    if (ADSeriesPresent())
        return;
    if (!AddExtraAxis(QString::fromLatin1(kADAxisName), tr("Amplitude [ADInc.]"), false, 0, 4096, 1, false,
                      QColor(255, 0, 0), 55, false))
        return;
    // The index counts from 0: with one extra axis in the chart, its index is 0.
    const int axis = ExtraAxisNum() - 1; // the custom axis just added
    const QString format = QStringLiteral("#.###");
    // Drawing addresses these series by the constants kADEchoMapSeries, kADThresholdSeries and
    // kADEchoListSeries, not by the numbers returned here, so the order of the calls must stay in
    // step with those constants.
    AddExtraLineSeries(QString::fromLatin1(kADEchoMapName), tr("AD inc."), QColor(255, 0, 0), 2, true, nullptr, axis,
                       format);
    const int threshold = AddExtraLineSeries(QString::fromLatin1(kADThresholdName), tr("Threshold (AD inc.)"),
                                             QColor(0, 0xFF, 0xFF), 2, true, nullptr, axis, format);
    SetSeriesPointerVisible(threshold, false);
    AddExtraPointSeries(QString::fromLatin1(kADEchoListName), tr("Echo list (AD inc.)"), Qt::blue, 1, true, nullptr,
                        axis, format);
}

void TListMapViewerForm::RemoveADIncrementSeries()
{
    if (FLoadedDevDevTypeID == -1)
        return;
    // Axis and series are found by name, so this does not depend on their current numbers.
    DeleteExtraAxis(QString::fromLatin1(kADAxisName));
    DeleteExtraSeriesByName(QString::fromLatin1(kADEchoListName));
    DeleteExtraSeriesByName(QString::fromLatin1(kADThresholdName));
    DeleteExtraSeriesByName(QString::fromLatin1(kADEchoMapName));
}

// ---- drawing ----------------------------------------------------------------------

void TListMapViewerForm::SetDistGainModeOn(bool on)
{
    // The drawing settings live in FSettings and are read when the plot is built, so each of these
    // setters rebuilds the whole plot, also when the value is the same as before.
    FSettings.DistGainModeOn = on;
    Redraw();
}

void TListMapViewerForm::SetShowAdoJel(bool on)
{
    FSettings.ShowAdoJel = on;
    Redraw();
}

void TListMapViewerForm::SetNotShowAdoJelOffszetDist(double value)
{
    FSettings.NotShowAdoJelOffszetDist = value;
    Redraw();
}

void TListMapViewerForm::SetThresholdLineLogOrLinMode(uint8_t mode)
{
    FSettings.ThresholdLineLogOrLinMode = mode;
    Redraw();
}

void TListMapViewerForm::Redraw()
{
    // The first call only fills the series; the replot brings them to the screen.
    DrawDiagramSeries();
    ReplotChart();
}

void TListMapViewerForm::PushLabelledPoints(int series, const QVector<TViewerLabelledPoint>& points)
{
    // The points replace the former ones; without this each redraw would add the same points
    // again.
    ClearSeries(series);
    const QColor selected = SelectedEchoColor();
    // A point that is not selected is passed an invalid QColor, that is, no colour of its own.
    for (const TViewerLabelledPoint& p : points)
        AddXYToSeries(series, p.X, p.Y, p.Label, p.Selected ? selected : QColor());
}

void TListMapViewerForm::DrawDiagramSeries()
{
    // The load calls Redraw itself once FLoading is off again.
    if (FLoading)
        return;
    TEchoInfoStorageHolder* holder = EchoInfoStorageHolder();
    const TListMapViewerDrawKind kind = ListMapViewerDrawKindOf(FLoadedDevDevTypeID);
    if (!holder || kind == lvdk_None) {
        ClearDistanceAxisRange();
        return;
    }
    // Asked once, so that the plot is built with AD values exactly when the series to take them
    // are there.
    const bool withAD = ADSeriesPresent();
    FSettings.DecimalSeparator = ChartDecimalSeparator();
    // FPlot is replaced as a whole and kept: PushMarkersAndThreshold reads it below, and
    // DrawInfoParamMarkers later updates it in place.
    FPlot = BuildListMapViewerPlot(*holder, kind, FSettings, withAD, FValueUnitConverter.get());
    SetSeriesData(esi_EchoMap, FPlot.EchoMapX, FPlot.EchoMapY);
    PushLabelledPoints(esi_EchoListTriangle, FPlot.EchoList);
    if (withAD) {
        SetSeriesData(kADEchoMapSeries, FPlot.ADEchoMapX, FPlot.ADEchoMapY, FPlot.ADEchoMapLabels);
        PushLabelledPoints(kADEchoListSeries, FPlot.ADEchoList);
    }
    SetAxisTitleUnit(FPlot.DistanceUnit, EchoListMapChart->xAxis);
    for (int s : { int(esi_EchoListTriangle), int(esi_EchoMap), int(esi_Threshold) })
        SetSeriesAxisUnit(FPlot.AmplitudeUnit, s, true);
    RefreshNoiseSeries();
    // A plot without a range of its own must drop the one set by the plot before, or the new data
    // would be shown on the old distance range.
    if (FPlot.HasAxisRange)
        SetDistanceAxisRange(FPlot.AxisMin, FPlot.AxisMax);
    else
        ClearDistanceAxisRange();
    PushMarkersAndThreshold();
}

void TListMapViewerForm::DrawInfoParamMarkers()
{
    if (FLoading)
        return;
    TEchoInfoStorageHolder* holder = EchoInfoStorageHolder();
    // Markers belong to a built plot; without a holder or a kind to draw there is none to add them
    // to.
    if (!holder || FPlot.Kind == lvdk_None)
        return;
    // Works on the plot already in FPlot, so a changed parameter moves markers and thresholds
    // without the echo curve and the echo list being pushed again.
    BuildListMapViewerMarkers(*holder, FSettings, ADSeriesPresent(), FPlot);
    PushMarkersAndThreshold();
}

void TListMapViewerForm::PushMarkersAndThreshold()
{
    QVector<double> positions;
    QVector<QString> labels;
    // Both lists are filled in step, so a position and its label share one index.
    for (const TViewerMarker& m : FPlot.Markers) {
        positions << m.X;
        labels << m.Label;
    }
    ShowDistanceMarkers(positions, labels);
    PushLabelledPoints(esi_Threshold, FPlot.Threshold);
    if (ADSeriesPresent())
        PushLabelledPoints(kADThresholdSeries, FPlot.ADThreshold);
    // Only a microvolt plot sets the corner note, and hides it when proximity is not active; for
    // other kinds the note is left as it is.
    if (FPlot.Kind == lvdk_MicroVolts) {
        SetCornerInfoText(FPlot.ProximityActive ? ViewerProximityText() : QString());
        SetCornerInfoVisible(FPlot.ProximityActive);
    }
}

// ---- opening from the program ---------------------------------------------------

void OpenEchoMapFileViewer(QWidget* parent, const QString& path, const QString& settingsFileName)
{
    // Making the viewer (and reading a file named on the command line) takes
    // a while: a notice over the main window says so meanwhile.
    const QString loading = TListMapViewerForm::tr("Loading progress... please wait!");
    TTimeOutMsgForm notice(parent);
    notice.Show(QString(), loading, loading, 5);
    // Lets the notice paint itself now: making the form and reading the file below keep this
    // thread busy, and the event loop does not run meanwhile.
    QCoreApplication::processEvents();
    auto* form = new TListMapViewerForm(parent, settingsFileName);
    // With a parent, a plain widget would be embedded in it; this flag makes the viewer a window
    // of its own that still belongs to the parent.
    form->setWindowFlag(Qt::Window);
    // Nobody here keeps the pointer: the form frees itself when it is closed.
    form->setAttribute(Qt::WA_DeleteOnClose);
    // No path counts as success, so an empty viewer opens without a message. The load runs
    // silently because the form is not shown yet; its result is reported below over the parent
    // window.
    const int loaded = path.isEmpty() ? 1 : form->LoadEchoMapDataFile(path, false);
    notice.close();
    // A file named on the command line that does not load says why, and the
    // viewer still opens, empty, so another file can be chosen.
    if (loaded == echofile::CrcError)
        ShowMessage(parent, mk_Error,
                    TListMapViewerForm::tr("Error loading file") + QStringLiteral(" :")
                        + TListMapViewerForm::tr("incorrect checksum") + QStringLiteral("!\r\n") + path);
    else if (loaded != 1)
        ShowMessage(parent, mk_Error, EchoLoadFailedText(form->MyEchoInfoStorageHolder()->LastLoadErrorText()));
    else if (const QString skipped = form->MyEchoInfoStorageHolder()->LastLoadSkippedText(); !skipped.isEmpty())
        ShowMessage(parent, mk_Warning, TListMapViewerForm::tr("Load successful!") + QStringLiteral("\r\n") + skipped);
    // Qt applies a change of modality only when a window is shown, so it is set before show, and
    // the placement too, so that the window does not jump.
    form->setWindowModality(Qt::ApplicationModal);
    PlaceWindowAtDefault(form, QSize(1000, 700));
    form->show();
}
