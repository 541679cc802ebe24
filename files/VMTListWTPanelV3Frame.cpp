/*
 * Adds a panel of units, value kinds and tank volume above the table list, so that points can be
 * typed in user units and worked out into the device values that get sent. The panel's settings
 * live in a parameter holder, which calculations read through ReadVMTUnitPanelValues and combine
 * with the value converter. After a download, a file load or a confirmed delete, data goes the
 * other way: the table's units are taken into the panel and user values are derived from device
 * values. Two flags, FBelsoCalcProcessing and FSelfUpdatingProgressing, keep the frame's own table
 * changes from being handled as outside ones. The on/off frames switch the list by a calculation
 * mode parameter.
 */
#include "files/VMTListWTPanelV3Frame.h"

#include "controls/MyPHComboBoxView.h"
#include "controls/MyPHSpinEditView.h"
#include "controls/VMTableListView.h"
#include "core/MessageService.h"
#include "core/ParameterHolderV3.h"
#include "core/ValueConvert.h"
#include "core/ValueNameLists.h"
#include "files/VMTTableCheck.h"
#include "files/VMTUserDataConvert.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void BindControl(TMyPHComboBox* c, TParameterHolderV3* h, int number, TParamDigitSType digit = pdst_NotSegmented)
{
    // Number and digit go in before the holder, so the control is already aimed at its parameter
    // when it gets bound.
    c->CPHSettings()->SetParameterNumberID(number);
    c->CPHSettings()->SetParameterDigit(digit);
    c->SetParameterHolder(h);
}

} // namespace

TVMTListWTPanel_FrameV3::TVMTListWTPanel_FrameV3(QWidget* parent)
    : TVMTList_FrameV3(parent)
{
    setObjectName(QStringLiteral("VMTListWTPanel_FrameV3"));
    // The first argument is the parameter number; the second only completes the object name.
    FInputValSetParamSettings = MakeSettings(vmtpanel::ParamSourceKind, 1);
    FOutputValSetParamSettings = MakeSettings(vmtpanel::ParamOutputKind, 2);
    FInputValueUnitParamSettings = MakeSettings(vmtpanel::ParamSourceUnit, 3);
    FOutputVolumeValueUnitParamSettings = MakeSettings(vmtpanel::ParamOutputUnit, 4);
    FMaxDistValueParamSettings = MakeSettings(vmtpanel::ParamMaxDist, 5);
    FTotalVolumeValueParamSettings = MakeSettings(vmtpanel::ParamTotalVolume, 6);

    TopVMTPanel = new QWidget(this);
    TopVMTPanel->setObjectName(QStringLiteral("TopVMTPanel"));
    VMTCalcGomb = new QPushButton(tr("Calc. table values"), TopVMTPanel);
    TotalTankVolumeSPE = new TMyPHSpinEditCustom(TopVMTPanel);
    TotalTankVolumeSPE->SetDecimal(2);
    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(new QLabel(tr("Total tank volume:"), TopVMTPanel));
    volumeRow->addWidget(TotalTankVolumeSPE, 1);
    volumeRow->addWidget(VMTCalcGomb);

    // Builds the same group for the source and the output column. The widget pointers are taken by
    // reference, so the calls below fill the frame's own members.
    auto column = [this](const QString& caption, TMyPHComboBox*& value, TMyPHComboBox*& unit, QCheckBox*& autoConv) {
        auto* box = new QGroupBox(caption, TopVMTPanel);
        value = new TMyPHComboBox(box);
        unit = new TMyPHComboBox(box);
        autoConv = new QCheckBox(tr("Auto value converting On"), box);
        autoConv->setToolTip(tr("Auto value converting On By Unit"));
        auto* f = new QFormLayout(box);
        f->addRow(tr("Value:"), value);
        f->addRow(tr("Unit:"), unit);
        f->addRow(autoConv);
        return box;
    };
    QGroupBox* source = column(tr("Source column settings (user)"), SourceOszlopSettingseComboBox, SourceUnitPHComboBox,
                               AutoConvertByUnitCodeSourceUnitCheckBox);
    source->setObjectName(QStringLiteral("SourceColumnSettingsGroupBox"));
    QGroupBox* output = column(tr("Output column settings (user)"), OutputOszlopSettingsComboBox, OutputUnitPHComboBox,
                               AutoConvertByUnitCodeOutputUnitCheckBox);
    output->setObjectName(QStringLiteral("OutputColumnSettingsGroupBox"));
    AutoSendVMTAfterCalcSuccessCheckBox = new QCheckBox(tr("Auto send VMT after Calc"), output);
    AutoSendVMTAfterCalcSuccessCheckBox->setToolTip(tr("Automatic vmt download after successful calculation"));
    // The cast relies on column() having given the box a QFormLayout; another layout there would
    // break this line.
    static_cast<QFormLayout*>(output->layout())->addRow(AutoSendVMTAfterCalcSuccessCheckBox);
    ShowDeviceVMTDataFieldsOnCheckBox = new QCheckBox(tr("Show device data fields values"), TopVMTPanel);

    auto* columns = new QHBoxLayout;
    columns->addWidget(source);
    columns->addWidget(output);
    auto* top = new QVBoxLayout(TopVMTPanel);
    top->setContentsMargins(0, 0, 0, 0);
    top->addLayout(volumeRow);
    top->addLayout(columns);
    top->addWidget(ShowDeviceVMTDataFieldsOnCheckBox);
    TopLayout()->addWidget(TopVMTPanel);

    VMTList_GroupBox->setTitle(tr("OCT list"));
    // Replaces the mask set by the base constructor: user values are shown instead of device
    // values, which the check box below can add.
    VMTableListView->Model()->SetShowValuesSettings(VmtBit(tvmt_ShowValue_StatusField)
                                                    | VmtBit(tvmt_ShowValue_UserValues));
    // The controls start disabled; DoListEnabledChanged sets the state of those it lists when the
    // list is switched.
    for (QWidget* w : std::initializer_list<QWidget*> { VMTCalcGomb, TotalTankVolumeSPE, SourceOszlopSettingseComboBox,
                                                        SourceUnitPHComboBox, OutputOszlopSettingsComboBox,
                                                        OutputUnitPHComboBox, AutoConvertByUnitCodeSourceUnitCheckBox,
                                                        AutoConvertByUnitCodeOutputUnitCheckBox,
                                                        AutoSendVMTAfterCalcSuccessCheckBox,
                                                        ShowDeviceVMTDataFieldsOnCheckBox })
        w->setEnabled(false);

    connect(VMTCalcGomb, &QPushButton::clicked, this, [this] { CalcTableValues(); });
    SourceUnitPHComboBox->OnChange = [this](TObject*) { UserColumnUnitChanged(true); };
    OutputUnitPHComboBox->OnChange = [this](TObject*) { UserColumnUnitChanged(false); };
    // Sets or clears only the device values bit, so the other columns stay as they are.
    connect(ShowDeviceVMTDataFieldsOnCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        TVMTableListModel* m = VMTableListView->Model();
        const TVMTShowValueTypes dev = VmtBit(tvmt_ShowValue_DevValues);
        m->SetShowValuesSettings(on ? (m->ShowValuesSettings() | dev) : (m->ShowValuesSettings() & ~dev));
    });
    SetVMTDataMode(tvmtd_UserData);
    SetEnabledUserDataEditMode(true);
    // A table file holds every point's device values: those of points typed
    // and not calculated yet are worked out as "Calc. table values" would.
    static_cast<TVMTSaveAndLoaderVMTV3*>(TableLoader())
        ->SetTypedDevValues([this](const TVMTableItems_V3& t, std::vector<TVMTDevPair>& pairs, QString& why) {
            // The panel is read when the loader asks, not when this function is installed, so a
            // save uses the current settings. The results go into pairs and the table is const:
            // saving does not write the calculated values back into the points. On false, why
            // holds the text to report.
            TVMTUnitPanelValues v;
            if (!ReadVMTUnitPanelValues(FParameterHolder, v)) {
                why = PanelValuesUnknownText();
                return false;
            }
            const TVMTCalcOutcome calc = VMTDevValuesOfUserValues(&t, v, FValueConverter, pairs, true);
            why = calc.Ok ? QString() : ReasonText(calc);
            return calc.Ok;
        });
}

QString TVMTListWTPanel_FrameV3::PanelValuesUnknownText()
{
    return tr("The unit panel's parameters (P700 to P703, P04 and P47) are not all known.");
}

TVMTListWTPanel_FrameV3::~TVMTListWTPanel_FrameV3()
{
    // Releases the holder and the converter while this frame's controls still exist. The base
    // destructor detaches the table later, so the table holder is still at hand to have its
    // converter removed.
    SetParameterHolder(nullptr);
    SetValueConverter(nullptr);
}

TVMTPanelParamSettings* TVMTListWTPanel_FrameV3::MakeSettings(int number, int index)
{
    auto* s = new TVMTPanelParamSettings(this);
    s->setObjectName(QStringLiteral("ParameterHolderOneParamSettings%1").arg(index));
    // Set before OnChanged is assigned: the constructor makes these settings before the combo
    // boxes exist, and BindPanelControls would use them.
    s->SetParameterNumberID(number);
    s->OnChanged = [this](TObject*) { BindPanelControls(); };
    return s;
}

void TVMTListWTPanel_FrameV3::SetParameterHolder(TParameterHolderV3* value)
{
    // Repeating the current holder must not reset the panel from the table again.
    if (value == FParameterHolder)
        return;
    FParameterHolder = value;
    // The panel shows the units the table's user columns have; binding it
    // must not relabel the table with a fresh model's defaults.
    if (TVMTableItems_V3* t = VMT_Holders() ? VMT_Holders()->VMTable() : nullptr; t && value)
        ResetVMTPanelParamsFromTable(value, t);
    // All six settings get the new holder first, and the hook runs once after them, so it does not
    // meet a mix of old and new. A null value unbinds them.
    for (TVMTPanelParamSettings* s : { FInputValSetParamSettings, FOutputValSetParamSettings,
                                       FInputValueUnitParamSettings, FOutputVolumeValueUnitParamSettings,
                                       FMaxDistValueParamSettings, FTotalVolumeValueParamSettings })
        s->SetParameterHolder(value);
    ParameterHolderChanged();
}

void TVMTListWTPanel_FrameV3::SetValueConverter(THARTValueConverter* value)
{
    if (value == FValueConverter)
        return;
    FValueConverter = value;
    // The table holder attached at this moment gets the converter too; the frame's own
    // calculations use FValueConverter.
    if (VMT_Holders())
        VMT_Holders()->SetValueConverterComp(value);
}

void TVMTListWTPanel_FrameV3::SetEnabledUserDataEditMode(bool value)
{
    // Does more than hide the panel: when false, CheckVMTTable and CheckDetail use the base
    // versions, ShowsUserValues() is false and unit picks are ignored.
    FEnabledUserDataEditMode = value;
    TopVMTPanel->setVisible(value);
}

void TVMTListWTPanel_FrameV3::BindPanelControls()
{
    // Runs on a change of any of the settings and binds all the controls afresh, taking the
    // parameter numbers from the settings rather than from the constants. A number changed in the
    // settings thus reaches its control.
    TParameterHolderV3* h = FParameterHolder;
    BindControl(SourceOszlopSettingseComboBox, h, FInputValSetParamSettings->ParameterNumberID());
    BindControl(SourceUnitPHComboBox, h, FInputValueUnitParamSettings->ParameterNumberID());
    BindControl(OutputOszlopSettingsComboBox, h, FOutputValSetParamSettings->ParameterNumberID());
    BindControl(OutputUnitPHComboBox, h, FOutputVolumeValueUnitParamSettings->ParameterNumberID());
    TotalTankVolumeSPE->CPHSettings()->SetParameterNumberID(FTotalVolumeValueParamSettings->ParameterNumberID());
    TotalTankVolumeSPE->SetParameterHolder(h);
}

bool TVMTListWTPanel_FrameV3::CalcDevDataFromUserData(bool StopOnError)
{
    TVMTUnitPanelValues v;
    TVMTableItems_V3* t = VMT_Holders() ? VMT_Holders()->VMTable() : nullptr;
    // Cleared before anything can fail, so no caller sees the outcome of an earlier run. Without a
    // table the reason stays empty; with unknown panel parameters it says so.
    FLastCalc = {};
    if (!t)
        return false;
    if (!ReadVMTUnitPanelValues(FParameterHolder, v)) {
        FLastCalc.Reason = PanelValuesUnknownText();
        return false;
    }
    // The calculation changes points, and their change events can reach PointChanged. While this
    // flag is set, ShowDeviceValuesInUserUnits returns at once and does not overwrite the user
    // values being worked from.
    FBelsoCalcProcessing = true;
    const bool ok = CalcVMTDevDataFromUserData(t, v, FValueConverter, StopOnError, &FLastCalc);
    FBelsoCalcProcessing = false;
    return ok;
}

bool TVMTListWTPanel_FrameV3::CalcUserDataFromDevData(bool StopOnError)
{
    TVMTUnitPanelValues v;
    TVMTableItems_V3* t = VMT_Holders() ? VMT_Holders()->VMTable() : nullptr;
    // The opposite direction reports only success or failure: FLastCalc is left as the last
    // calculation of device values set it.
    if (!t || !ReadVMTUnitPanelValues(FParameterHolder, v))
        return false;
    FBelsoCalcProcessing = true;
    const bool ok = CalcVMTUserDataFromDevData(t, v, FValueConverter, StopOnError);
    FBelsoCalcProcessing = false;
    return ok;
}

void TVMTListWTPanel_FrameV3::CalcTableValues()
{
    const bool ok = CalcDevDataFromUserData(true);
    // Fetched for success as well as failure, since a successful run can still carry a remark,
    // which is added to the message.
    const QString reason = ReasonText(FLastCalc);
    if (ok) {
        // Points whose user values are unknown are passed over: nothing calculated is no success.
        QStringList unknown;
        // Collects the skipped points for the text: points 2 and 5 give "2, 5" and the plural
        // wording, a single point the singular one.
        for (int point : FLastCalc.Unknown)
            unknown << QString::number(point);
        const QString passedOver
            = (unknown.size() == 1 ? tr("The user values of point %1 are unknown (they could not be worked out of the "
                                        "device values): its device values stay as they are.")
                                   : tr("The user values of points %1 are unknown (they could not be worked out of "
                                        "the device values): their device values stay as they are."))
                  .arg(unknown.join(QStringLiteral(", ")));
        // If all three points of a table have unknown user values, Calculated is 0 and the user
        // gets a warning that names 1, 2, 3 instead of a success message.
        if (FLastCalc.Calculated == 0) {
            ShowMessage(this, mk_Warning, tr("No table value was calculated.") + QStringLiteral("\r\n") + passedOver);
            return;
        }
        // A point beyond the span is marked on its row; the message names the first.
        QString text = tr("The conversion of the table values has been completed successfully.");
        // Some points were calculated and some passed over: the text names the skipped ones first,
        // then confirms the others.
        if (!unknown.isEmpty())
            text = passedOver + QStringLiteral("\r\n") + tr("The table values of the other points have been calculated.");
        if (!reason.isEmpty())
            text += QStringLiteral("\r\n\r\n") + reason;
        ShowMessage(this, mk_Information, text);
        return;
    }
    QString text = tr("The table values could not be calculated based on the specified parameters!\r\nPlease check "
                      "the parameter data you provided!");
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n\r\n") + reason;
    ShowMessage(this, mk_Error, text);
    // Point counts from 1, as SelectVMTItem expects. It is above 0 only if the failure belongs to
    // a certain point; otherwise the selection stays where it was.
    if (FLastCalc.Point > 0)
        SelectVMTItem(FLastCalc.Point);
}

QString TVMTListWTPanel_FrameV3::ReasonText(const TVMTCalcOutcome& why) const
{
    // An empty reason stays empty, which callers use to decide whether to add a paragraph. The
    // origin of the unit is added only for device columns, and only if the host has set
    // DeviceUnitOrigin and it returns some text.
    QString text = why.Reason;
    if (!text.isEmpty() && DeviceUnitOrigin && (why.Column == vmtcInput || why.Column == vmtcOutput))
        if (const QString origin = DeviceUnitOrigin(why.Column); !origin.isEmpty())
            text += QStringLiteral("\r\n") + origin;
    return text;
}

bool TVMTListWTPanel_FrameV3::CheckVMTTable(int& ErrorCode, int& ErrorHely)
{
    TVMTableItems_V3* t = VMT_Holders() ? VMT_Holders()->VMTable() : nullptr;
    TVMTUnitPanelValues v;
    // If any of these is missing, user and device values cannot be compared, and the base check
    // alone decides. An empty table goes that way too.
    if (!t || t->Count() == 0 || !FEnabledUserDataEditMode || VMTDataMode() != tvmtd_UserData || !FValueConverter
        || !ReadVMTUnitPanelValues(FParameterHolder, v))
        return TVMTList_FrameV3::CheckVMTTable(ErrorCode, ErrorHely);
    // What goes to the device are the device values: they must be those of the values typed.
    int point = 0;
    TVMTCalcOutcome why;
    // Fills both output arguments and the detail text and returns false, so each refusal below is
    // a single return. NotCalculated tells the host that the fault lies in the calculation, not in
    // the shape of the table.
    const auto refuse = [&](int place, const QString& detail) {
        ErrorCode = vmtcheck::NotCalculated;
        ErrorHely = place;
        FCheckDetail = detail;
        return false;
    };
    // Two different refusals: here the device values could not be worked out at all, and the
    // reason is the calculation's own. Below, they could be, but the table holds others.
    if (!FirstUncalculatedPoint(t, v, point, why))
        return refuse(why.Point, ReasonText(why));
    if (point > 0)
        return refuse(point, NotCalculatedText(point));
    // Only when the device values agree with the typed ones are the table's own rules checked.
    return TVMTList_FrameV3::CheckVMTTable(ErrorCode, ErrorHely);
}

// Works out the device values anew and compares them with those in the table. The result says only
// whether this could be done; the finding is in point. If point 3 is the first that differs, it
// returns true with point 3; if all agree, true with 0. Callers have to look at both.
bool TVMTListWTPanel_FrameV3::FirstUncalculatedPoint(const TVMTableItems_V3* t, const TVMTUnitPanelValues& v,
                                                     int& point, TVMTCalcOutcome& why) const
{
    std::vector<TVMTDevPair> device;
    point = 0;
    // Device values given as such (typed as device values, read) go as they are.
    why = VMTDevValuesOfUserValues(t, v, FValueConverter, device, true);
    if (!why.Ok)
        return false;
    // Stops at the first mismatch. Empty points are skipped, and unknown device values count as a
    // mismatch without being compared. The vector is indexed by table row, so it needs an entry
    // for each row compared.
    for (int i = 0; i < t->Count() && point == 0; ++i) {
        const TVMTableItem_V3* p = t->Items(i);
        if (p->ValueOkValid()
            && (p->DevValuesUnknown()
                || !VMTDevPairMatches(device[size_t(i)], p->Value(vmtcInput), p->Value(vmtcOutput))))
            point = i + 1;
    }
    return true;
}

QString TVMTListWTPanel_FrameV3::NotCalculatedText(int point) const
{
    return tr("The device values of point %1 are not those of its values typed: press \"Calc. table values\" first.")
        .arg(point);
}

bool TVMTListWTPanel_FrameV3::ShowsUserValues() const
{
    // BindLoader asks this to decide whether a saved file keeps the user values, and PointChanged
    // to decide whether a point read from the device needs them.
    return FEnabledUserDataEditMode && VMTDataMode() == tvmtd_UserData;
}

QString TVMTListWTPanel_FrameV3::CheckDetail(int ErrorCode, int ErrorHely) const
{
    TVMTUnitPanelValues v;
    const bool user = FEnabledUserDataEditMode && VMTDataMode() == tvmtd_UserData;
    // Wording in user values needs the kinds of the source and output columns, which come from the
    // panel. If it cannot be read, the base text in device values is used.
    if (!user || !ReadVMTUnitPanelValues(FParameterHolder, v))
        return TVMTList_FrameV3::CheckDetail(ErrorCode, ErrorHely);
    return VMTCheckDetailText(VMT_Holders() ? VMT_Holders()->VMTable() : nullptr, ErrorCode, ErrorHely, true,
                              v.SourceKind, v.OutputKind);
}

void TVMTListWTPanel_FrameV3::PointEdited(TVMTableItem_V3* item, TVMTDataMode editedIn)
{
    // A point typed in device values gets the user values they stand for, so
    // the columns the list shows and the check compares agree.
    TVMTUnitPanelValues v;
    TVMTableItems_V3* t = VMT_Holders() ? VMT_Holders()->VMTable() : nullptr;
    // Only for a point edited in device values while the frame works in user values. A point typed
    // in user values is left alone, so that its typed numbers are not replaced by converted ones.
    if (editedIn == tvmtd_DevData && VMTDataMode() == tvmtd_UserData && t)
        ShowDeviceValuesInUserUnits(item);
}

// Works out one point's user values from its device values. Three ends are possible: the values
// are set, and a status left by an earlier failed conversion is cleared; or they are marked
// unknown, because the panel or the conversion failed; or nothing is touched, because the device
// values are unknown themselves or a calculation is running.
void TVMTListWTPanel_FrameV3::ShowDeviceValuesInUserUnits(TVMTableItem_V3* item)
{
    TVMTUnitPanelValues v;
    TVMTableItems_V3* t = VMT_Holders() ? VMT_Holders()->VMTable() : nullptr;
    // Device values not worked out yet show nothing in other units.
    if (!t || FBelsoCalcProcessing || item->DevValuesUnknown())
        return;
    // Taken before the values are written, as writing them can alter the state. Only the
    // downloaded state is put back afterwards.
    const TBaseTableItemItemState state = item->ItemState();
    // Stays set until after EndUpdate, whose change event can lead through PointChanged back to
    // this method; without it the point would be worked out again from inside its own update.
    FBelsoCalcProcessing = true;
    item->BeginUpdate();
    // The device values stand as given; user values they cannot be shown in are unknown, not 0.
    if (!ReadVMTUnitPanelValues(FParameterHolder, v) || !CalcVMTPointUserData(t, item, v, FValueConverter))
        item->SetUserValuesUnknown();
    else if (IsVMTConversionStatus(item->Status()))
        item->SetStatus(QString()); // an earlier conversion's reason is past
    // Showing them in other units changes nothing of what the device holds.
    if (state == BTItemS_ItemValueDownloadedOk)
        item->SetItemOkDownloaded();
    item->EndUpdate();
    FBelsoCalcProcessing = false;
}

void TVMTListWTPanel_FrameV3::PointChanged(TVMTableItem_V3* item)
{
    // Reacts to points that hold what the device answered. Points with typed user values are
    // skipped, since their numbers are the source and not the result; so are changes made while
    // the frame itself alters the units.
    if (!item->UserValuesTyped() && item->ItemState() == BTItemS_ItemValueDownloadedOk && ShowsUserValues()
        && !FSelfUpdatingProgressing)
        ShowDeviceValuesInUserUnits(item);
}

void TVMTListWTPanel_FrameV3::TakeTableIntoPanel(TVMTableItems_V3* t, bool userValuesKnown)
{
    // Units come first: a column unit the panel cannot offer is replaced before the panel takes
    // over the table's units, so it is not handed one its box does not have.
    const bool relabelled = KeepOfferedUserUnits(t);
    ResetVMTPanelParamsFromTable(FParameterHolder, t);
    // Known user values can stay only if the columns kept their units. Relabelling changes the
    // unit without converting the numbers, so after it they have to be worked out again even if
    // they were known.
    if (userValuesKnown && !relabelled)
        return;
    // Each point's user values worked out of its device values; where they
    // cannot be, they are unknown (the device values are as they are).
    bool known = true;
    t->BeginUpdate();
    // Goes on after a point that fails, so the others still get their values. If only point 4 of
    // 10 cannot be shown, nine are filled in and the table is marked as not fully calculated.
    for (int i = 0; i < t->Count(); ++i) {
        ShowDeviceValuesInUserUnits(t->Items(i));
        known = known && !t->Items(i)->UserValuesUnknown();
    }
    t->EndUpdate();
    t->SetUserValuesCalculatedEndOk(known);
}

bool TVMTListWTPanel_FrameV3::KeepOfferedUserUnits(TVMTableItems_V3* t)
{
    // A unit the panel's unit box does not offer (the device's output in m
    // under a volume) is none the user's column can stand in: the column
    // keeps the unit the panel shows.
    bool relabelled = false;
    // Set around the unit changes so that the table events they cause are not taken for a download
    // or a device answer.
    FSelfUpdatingProgressing = true;
    for (auto [column, settings] : {std::pair {vmtcUserInput, FInputValueUnitParamSettings},
                                    std::pair {vmtcUserOutput, FOutputVolumeValueUnitParamSettings}}) {
        // Without a bound parameter there is no list of units, and the column is left as it is.
        TBaseParamItem* item = settings->ParameterItem();
        TValueNameList* offered = item ? item->SelectedValueNameList() : nullptr;
        double panel = -1;
        // The unit the panel shows must be in its own list too; otherwise there is no valid unit
        // to relabel the column with.
        if (!offered || !item->GetValueAsFloat(panel) || !offered->GetItemByValue(panel))
            continue;
        bool foreign = false;
        // One point with a unit that is not offered is enough, because the whole column is
        // relabelled.
        for (int i = 0; i < t->Count() && !foreign; ++i)
            foreign = !offered->GetItemByValue(t->Items(i)->Unit(column).Code);
        // Counts only if the change was made, as the caller recalculates the points on this
        // result. The false passes on the unit without converting values.
        if (foreign && ChangeVMTUserColumnUnit(t, column, int(panel), false))
            relabelled = true;
    }
    FSelfUpdatingProgressing = false;
    return relabelled;
}

void TVMTListWTPanel_FrameV3::DoVMTHolderEndDownload()
{
    TVMTableItems_V3* t = VMT_Holders() ? VMT_Holders()->VMTable() : nullptr;
    // End-of-update events also arise from the frame's own calculations and unit changes; those
    // are not a new table and must not reset the panel.
    if (!t || FBelsoCalcProcessing || FSelfUpdatingProgressing)
        return;
    TVMTUnitPanelValues v;
    // An empty table is treated apart: taking it into the panel would replace the user's units
    // with the device's.
    if (t->Count() == 0) {
        // The device has no points: its column units say nothing of the
        // user's, which keep the units the panel shows for the points typed next.
        if (ReadVMTUnitPanelValues(FParameterHolder, v)) {
            // The table's user columns are set from the panel here, the reverse of the usual
            // direction, and the flag keeps that from being handled as another download.
            FSelfUpdatingProgressing = true;
            ChangeVMTUserColumnUnit(t, vmtcUserInput, v.SourceUnitCode, false);
            ChangeVMTUserColumnUnit(t, vmtcUserOutput, v.OutputUnitCode, false);
            FSelfUpdatingProgressing = false;
        }
        return;
    }
    // The table's own flag says whether its user values were already worked out during the read;
    // if so, and if the units fit, they are kept.
    TakeTableIntoPanel(t, t->UserValuesCalculatedEndOk());
    // Just read: every point the user values could be worked out for is as
    // the device holds it, whatever working them out touched.
    t->BeginUpdate();
    // Points whose conversion failed keep the wrong state and their reason, so that the check can
    // still name them.
    for (int i = 0; i < t->Count(); ++i)
        if (TVMTableItem_V3* p = t->Items(i); p->ItemState() != BTItemS_ItemValueWrong)
            p->SetItemOkDownloaded();
    t->EndUpdate();
}

void TVMTListWTPanel_FrameV3::DeleteAllConfirmed()
{
    // The flag is cleared first, so that user values from before the delete are not kept. After
    // that the table is treated as freshly read, with whatever points it still holds.
    if (TVMTableItems_V3* t = VMT_Holders() ? VMT_Holders()->VMTable() : nullptr)
        t->SetUserValuesCalculatedEndOk(false);
    DoVMTHolderEndDownload();
}

void TVMTListWTPanel_FrameV3::TableLoaded()
{
    // The base step comes first: it marks points saved without calculated device values as
    // unknown. ShowDeviceValuesInUserUnits skips those, so the user values typed for them survive.
    TVMTList_FrameV3::TableLoaded();
    TVMTableItems_V3* t = VMT_Holders() ? VMT_Holders()->VMTable() : nullptr;
    if (!t || t->Count() == 0)
        return;
    // The holder's answer decides whether the user values in the table are kept or derived from
    // the device values.
    TakeTableIntoPanel(t, VMT_Holders()->UserValuesLoadedVolt());
}

void TVMTListWTPanel_FrameV3::DoListEnabledChanged(bool on)
{
    // Refreshes the send, save and delete-all buttons, which the loop below does not cover.
    TVMTList_FrameV3::DoListEnabledChanged(on);
    // The bound boxes enable themselves on each refresh by their items' rules;
    // a disabled panel keeps them off whatever they decide.
    TopVMTPanel->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*> { SourceOszlopSettingseComboBox, SourceUnitPHComboBox,
                                                        OutputOszlopSettingsComboBox, OutputUnitPHComboBox,
                                                        AutoConvertByUnitCodeSourceUnitCheckBox,
                                                        AutoConvertByUnitCodeOutputUnitCheckBox, VMTCalcGomb,
                                                        ShowDeviceVMTDataFieldsOnCheckBox, TotalTankVolumeSPE })
        w->setEnabled(on);
}

// Applies the unit picked in a panel box to the matching user column. The pick is ignored without
// a table, outside user data editing, or if the parameter is missing, not valid or negative; code
// starts at -1.
void TVMTListWTPanel_FrameV3::UserColumnUnitChanged(bool source)
{
    TVMTPanelParamSettings* s = source ? FInputValueUnitParamSettings : FOutputVolumeValueUnitParamSettings;
    TVMTableItems_V3* t = VMT_Holders() ? VMT_Holders()->VMTable() : nullptr;
    TBaseParamItem* item = s->ParameterItem();
    double code = -1;
    if (!t || !FEnabledUserDataEditMode || !item || !item->ValueValid() || !item->GetValueAsFloat(code) || code < 0)
        return;
    // The box shows the unit the column has (a refresh, not a pick): nothing to do.
    if (t->ColumnUnit(source ? vmtcUserInput : vmtcUserOutput).Code == int(code))
        return;
    // Keeps the point changes that follow from starting a conversion back from the device values.
    FSelfUpdatingProgressing = true;
    const QCheckBox* autoConv = source ? AutoConvertByUnitCodeSourceUnitCheckBox : AutoConvertByUnitCodeOutputUnitCheckBox;
    // The check box of the same column decides whether the numbers are converted to the new unit
    // or kept under the new label.
    ChangeVMTUserColumnUnit(t, source ? vmtcUserInput : vmtcUserOutput, int(code), autoConv->isChecked());
    FSelfUpdatingProgressing = false;
}

// ---- on/off

TVMT_OnOffListWTP_FrameV3::TVMT_OnOffListWTP_FrameV3(QWidget* parent)
    : TVMTListWTPanel_FrameV3(parent)
{
    setObjectName(QStringLiteral("VMT_OnOffListWTP_FrameV3"));
    auto* onOff = new QGroupBox(this);
    onOff->setObjectName(QStringLiteral("VMTOnOffGroupBox"));
    CalculationModeVMTOnOff = new TMyPHComboBox(onOff);
    // Never shown by this class; it only holds the on state that VMTOnStateChanged works out.
    VMTOnStateCheckBox = new QCheckBox(onOff);
    VMTOnStateCheckBox->setObjectName(QStringLiteral("VMTOnStateCheckBox"));
    VMTOnStateCheckBox->setVisible(false);
    auto* ol = new QFormLayout(onOff);
    ol->addRow(CalculationModeCaption(), CalculationModeVMTOnOff);
    auto* msgBox = new QGroupBox(this);
    msgBox->setObjectName(QStringLiteral("Top0MsgGroupBox"));
    MsgLabel = new QLabel(tr("Attention!\r\nThe VMT mode is activated, the device will be ignored the tank shape "
                             "settings!"),
                          msgBox);
    (new QVBoxLayout(msgBox))->addWidget(MsgLabel);
    Top0MsgGroupBox = msgBox;
    Top0MsgGroupBox->setVisible(false);
    // The base constructor already put the unit panel into this layout, so positions 0 and 1 place
    // the switch and the message above it.
    TopLayout()->insertWidget(0, onOff);
    TopLayout()->insertWidget(1, Top0MsgGroupBox);

    FCalcModeParamSettings = new TVMTPanelParamSettings(this);
    FCalcModeParamSettings->setObjectName(QStringLiteral("ParameterHolderOneParamSettings7"));
    FCalcModeParamSettings->SetParameterNumberID(vmtpanel::ParamCalcMode);
    FCalcModeParamSettings->SetParameterDigit(vmtpanel::CalcModeDigit);
    // A new value only needs the state worked out again; a change of the settings, handled below,
    // also needs the combo box bound again. Both are assigned after the number and digit, so
    // setting those does not trigger them.
    FCalcModeParamSettings->OnItemValueChanged = [this] { VMTOnStateChanged(); };
    FCalcModeParamSettings->OnChanged = [this](TObject*) {
        BindControl(CalculationModeVMTOnOff, ParameterHolder(), vmtpanel::ParamCalcMode, vmtpanel::CalcModeDigit);
        VMTOnStateChanged();
    };
    // No parameter holder is bound yet, so the mode is unknown and the list starts switched off.
    SetListEnabled(false);
}

QString TVMT_OnOffListWTP_FrameV3::CalculationModeCaption()
{
    return tr("Calculation Mode:");
}

void TVMT_OnOffListWTP_FrameV3::ParameterHolderChanged()
{
    // The base binds the unit panel first. The mode settings must get the holder before
    // VMTOnStateChanged runs, because it reads the parameter item through them.
    TVMTListWTPanel_FrameV3::ParameterHolderChanged();
    FCalcModeParamSettings->SetParameterHolder(ParameterHolder());
    BindControl(CalculationModeVMTOnOff, ParameterHolder(), vmtpanel::ParamCalcMode, vmtpanel::CalcModeDigit);
    VMTOnStateChanged();
}

void TVMT_OnOffListWTP_FrameV3::VMTOnStateChanged()
{
    double mode = 0;
    TBaseParamItem* item = FCalcModeParamSettings->ParameterItem();
    // Modes 1 and 2 switch the table on; 0, 3 and others switch it off. A missing parameter or a
    // value that cannot be read also counts as off, so the list cannot be used before the mode is
    // known.
    const bool on = item && item->GetValueAsFloat(mode) && mode >= 1 && mode <= 2;
    VMTOnStateCheckBox->setChecked(on);
    // The message also needs FMsgLabelVisible, so it can stay hidden while the mode is on.
    Top0MsgGroupBox->setVisible(on && FMsgLabelVisible);
    // Reaches the unit panel and the buttons as well, through DoListEnabledChanged.
    SetListEnabled(on);
}

TVMT_OnOffWitRPanelListWTP_FrameV3::TVMT_OnOffWitRPanelListWTP_FrameV3(QWidget* parent)
    : TVMT_OnOffListWTP_FrameV3(parent)
{
    setObjectName(QStringLiteral("VMT_OnOffWitRPanelListWTP_FrameV3"));
    // The button panel is built after the base constructors have run, so both states are set again
    // below to cover its new buttons as well.
    BuildButtonPanel(tr("OCT"));
    SetButtonsEnabledState(false);
    SetListEnabled(false);
}

// Compiled here, not in the folder's joint moc unit: the older flat parameter
// table's header there declares names this model's headers declare too.
#include "moc_VMTListWTPanelV3Frame.cpp"
