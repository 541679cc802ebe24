/*
 * Runs the settings dialog of one HART device: it builds the pages, sends single commands or a
 * planned batch, and shows what the device answers. Identity editors type into FIdentity, which
 * holds the device's value beside the pending one; FChanges marks the groups where the two differ
 * and drives the marks and the Send button. Most buttons go through SendOne, while Send goes
 * through PrepareSendChangedSettings and StartSendSettings. Answers come back through the Do...
 * events, which refresh the fields. SetAblakTiltva locks the window during a run, and done() holds
 * a close until changes and a fixed current are dealt with.
 */
#include "windows/HARTGenericPrgWindowForm.h"

#include "comm/ComEngine.h"
#include "controls/NumberBoxView.h"
#include "core/MessageService.h"
#include "core/TextFormat.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DeviceIdentData.h"
#include "hart/HARTGeneric.h"
#include "windows/DevIdentityValues.h"
#include "windows/DeviceHozzaferesForm.h"
#include "windows/GenMeasWinRules.h"
#include "windows/IdentityDateEditView.h"
#include "windows/IdentityMarkView.h"
#include "windows/IdentityTextEditView.h"
#include "windows/PrgCalNetworkHook.h"
#include "windows/PrgSendPlan.h"

#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>

#include <utility>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The modal result of "closed without sending" (the toolkit's No).
constexpr int mrNo = 7;
// Labels carrying this mark show the distance unit.
constexpr int kDimUnitLabelTag = 666;
// Dynamic property that SetDimUnitLabelsCaption compares with kDimUnitLabelTag. A label without
// the property reads as 0 and keeps its text.
const char* const kTagProperty = "tarvoTag";
// The page tree is never narrower than this.
constexpr int kPageTreeMinWidth = 180;

// The box rounds what is set to three decimals, and the Write buttons read the box: a device value
// of 4.0004 shows as 4.000 and goes back as 4.000.
QDoubleSpinBox* FloatEdit(double minimum, double maximum)
{
    auto* e = new TNumberSpinBox;
    e->setDecimals(3);
    e->setRange(minimum, maximum);
    return e;
}

// The device ID in the one form every window writes it: six hexadecimal
// digits; typed the same way.
class TDeviceIDSpinBox : public TIntegerSpinBox {
public:
    TDeviceIDSpinBox() { setDisplayIntegerBase(16); }

protected:
    QString textFromValue(int value) const override { return MeasDeviceIDText(uint32_t(value)); }
    // A text that is no hexadecimal number gives 0 here without a sign of it; validate keeps such
    // text out while typing.
    int valueFromText(const QString& text) const override { return text.trimmed().toInt(nullptr, 16); }
    QValidator::State validate(QString& input, int&) const override
    {
        const QString t = input.trimmed();
        if (t.isEmpty())
            return QValidator::Intermediate;
        bool ok = false;
        const int v = t.toInt(&ok, 16);
        // The length is tested beside the parse, so a seventh digit is refused at the keystroke
        // even with leading zeros: "0000012" is invalid although its value would fit.
        if (!ok || t.size() > 6)
            return QValidator::Invalid;
        // A number outside the range stays Intermediate, so typing can go on: "-1" parses as -1,
        // lies below the minimum 0 and is not accepted as it stands.
        return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
};

QLineEdit* ReadOnlyText()
{
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    return e;
}

// The identity groups, each with its value in the window's one holder.
constexpr TDevSettingsGroup kHeldIdentityGroups[] = {dsg_PollingAddress, dsg_FinalAssemblyNumber, dsg_Tag,    dsg_Descriptor,
                                                     dsg_Date,           dsg_Message,             dsg_LongTag};

// An identity editor takes the holder's value without a change signal, and
// only when it shows another (the cursor stays where it is).
void ShowQuietly(QLineEdit* edit, QWidget* typing, const QString& text)
{
    // The editor the user types in is passed as typing and left alone even when the holder has
    // another text. With a null typing no editor is spared.
    if (edit && edit != typing && edit->text() != text) {
        const QSignalBlocker quiet(edit);
        edit->setText(text);
    }
}

// Written with the user's decimal separator, as every other number of the window.
QString F(double v)
{
    return BoxNumberText(v, 6, SystemDecimalSeparator());
}
} // namespace

THARTGenericPrgWForm::THARTGenericPrgWForm(THART_Generic* engine, TBaseHARTNetwork* network,
                                           TParameterHolder* aParameterHolder, QWidget* parent)
    : QDialog(parent), FEngine(engine), FNetwork(network), FParameterHolder(aParameterHolder)
{
    setWindowTitle(tr("Device Settings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);

    DevicePrgTreeView = new QTreeWidget;
    DevicePrgTreeView->setObjectName(QStringLiteral("DevicePrgTreeView"));
    DevicePrgTreeView->setHeaderHidden(true);
    DevicePrgTreeView->setRootIsDecorated(false);
    DevicePrgTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DevicePrgTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DevicePrgTreeView->setMinimumWidth(kPageTreeMinWidth);
    DevicePrgTreeView->setMaximumWidth(kPageTreeMinWidth);
    body->addWidget(DevicePrgTreeView);

    auto* right = new QVBoxLayout;
    body->addLayout(right, 1);
    SelectedTreeViewItemTitleCaption_CaptionPanel = new QLabel;
    SelectedTreeViewItemTitleCaption_CaptionPanel->setStyleSheet(
        QStringLiteral("QLabel { background: palette(highlight); color: white; font-weight: bold; padding: 4px; }"));
    right->addWidget(SelectedTreeViewItemTitleCaption_CaptionPanel);
    DevicePrgPageControl = new QStackedWidget;
    right->addWidget(DevicePrgPageControl, 1);

    FBottomRow = new QHBoxLayout;
    FBottomRow->addStretch(1);
    MentesGomb = new QPushButton(tr("Send"));
    MentesGomb->setObjectName(QStringLiteral("MentesGomb"));
    MentesGomb->setVisible(false);
    MentesGomb->setEnabled(false);
    FBottomRow->addWidget(MentesGomb);
    root->addLayout(FBottomRow);
    CreateStatusBar(root);

    // The pages come first because ConnectChangeHandlers connects to the editors that CreatePages
    // makes.
    CreatePages();
    ConnectChangeHandlers();
    connect(MentesGomb, &QPushButton::clicked, this, &THARTGenericPrgWForm::MentesGombClick);
    connect(DevicePrgTreeView, &QTreeWidget::currentItemChanged, this, [this] { TreeSelectionChanged(); });

    FChanges.OnChanged = [this] { ShowIdentityMarks(); };
    FChanges.ClearAll();
    // Set directly and not through SetUserSecurityLevel, so the level panel stays empty until a
    // level other than 17 arrives; setting 17 again returns early there.
    FUserSecurityLevel = 17;
    FRootElemTabSheetOn = false;
    // Node 1 is the first page under the root. The root itself shows no page while
    // FRootElemTabSheetOn is false.
    BuildPageTree(1);
    // The network events use this dialog without a null check, so it must exist before
    // HookNetworkEvents runs, which happens at the first show.
    FDeviceHozzaferesForm = new TDeviceHozzaferesForm(this);
    SetSendButtonVisible(true);
    resize(760, 520);
}

THARTGenericPrgWForm::~THARTGenericPrgWForm()
{
    // Covers a window destroyed while still hooked. A close through ShowDeviceProgWindow or
    // CloseWithResult has already unhooked, and then the flag is false.
    if (FHARTNetworkConnected)
        UnhookNetworkEvents();
    if (OnProgWindowClosed)
        OnProgWindowClosed(nullptr);
    FParameterHolder = nullptr;
}

// Layout -----------------------------------------------------------------------------------

void THARTGenericPrgWForm::CreateStatusBar(QVBoxLayout* root)
{
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    // The panels are addressed by number elsewhere: 0 the port, 1 the line state, 2 the device's
    // status, 3 the automatic repeat, 4 the user level mark. Panel 2 takes the spare width.
    const int widths[5] = {110, 60, 380, 210, 50};
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(QStringLiteral("DeviceStatusBarPanel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(widths[i]);
        if (i == 1 || i == 4)
            panel->setAlignment(Qt::AlignCenter);
        FStatusPanels[i] = panel;
        bar->addWidget(panel, i == 2 ? 1 : 0);
    }
    root->addLayout(bar);
}

// The order of the calls is the order in the tree, and the first page added becomes its root. The
// returned index counts pages, not tree nodes; the two part once an earlier page is left out of
// the tree.
int THARTGenericPrgWForm::AddPage(QWidget* page, const QString& caption, int tag, const QString& hint)
{
    DevicePrgPageControl->addWidget(page);
    FPages.push_back({page, caption, hint, tag});
    return int(FPages.size()) - 1;
}

// Gives null for a widget that was never added. The pointer goes into FPages, so do not keep it
// across an AddPage, which may move the entries.
THARTGenericPrgWForm::TPrgPage* THARTGenericPrgWForm::PageOf(QWidget* page)
{
    for (TPrgPage& p : FPages)
        if (p.Widget == page)
            return &p;
    return nullptr;
}

void THARTGenericPrgWForm::CreatePages()
{
    DeviceInfoTabSheet = new QWidget;
    auto* infoLayout = new QVBoxLayout(DeviceInfoTabSheet);
    // Descendants fill the group box (the device's identity box); until then it takes no room.
    DeviceInfoGroupBox = new QGroupBox;
    new QVBoxLayout(DeviceInfoGroupBox);
    DeviceInfoGroupBox->hide();
    infoLayout->addWidget(DeviceInfoGroupBox);
    infoLayout->addStretch(1);
    AddPage(DeviceInfoTabSheet, tr("Device (HART Generic)"));
    AdvancedModeDeviceIdentificationTabSheet = CreateIdentificationPage();
    AddPage(AdvancedModeDeviceIdentificationTabSheet, tr("Device Identification"));
    SensorInfoTabSheet = CreateSensorInfoPage();
    AddPage(SensorInfoTabSheet, tr("Sensor Info"));
    OutputPVTabSheet = CreateOutputPage();
    AddPage(OutputPVTabSheet, tr("Output and PV"));
    CalibrationTabSheet = CreateCalibrationPage();
    AddPage(CalibrationTabSheet, tr("Calibration"));
    // Runs after the output and calibration pages made their buttons. Nothing is known yet, so the
    // range, damping and trim Writes start disabled with a tip that says why.
    RefreshValueWrites();
}

// Builds the identity editors row by row through addRow, which also stores the mark of each
// identity group in IdentityMarks. Nothing is connected to the holder here; ConnectChangeHandlers
// does that once the editors exist.
QWidget* THARTGenericPrgWForm::CreateIdentificationPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    int row = 0;
    // Each identity field carries its group's mark (the device's, changed, refused).
    auto addRow = [&](const QString& caption, QWidget* edit, QPushButton* read, QPushButton* write,
                      TIdentityMark** mark = nullptr) {
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(mark ? WithIdentityMark(edit, *mark) : edit, row, 1);
        if (read)
            grid->addWidget(read, row, 2);
        if (write)
            grid->addWidget(write, row, 3);
        ++row;
    };
    DeviceID = new TDeviceIDSpinBox;
    DeviceID->setRange(0, 16777215);
    DeviceID->setEnabled(false);
    WriteDeviceIDGomb = new QPushButton(tr("Write"));
    WriteDeviceIDGomb->setVisible(false);
    WriteDeviceIDGomb->setEnabled(false);
    addRow(tr("Device ID (hex):"), DeviceID, nullptr, WriteDeviceIDGomb);

    DeviceFinalAssemblyNumberSPE = new TIntegerSpinBox;
    DeviceFinalAssemblyNumberSPE->setRange(0, kFinalAssemblyNumberMax);
    ReadDevFinalAssemblyNumberGomb = new QPushButton(tr("Read"));
    WriteDevFinalAssemblyNumberGomb = new QPushButton(tr("Write"));
    addRow(tr("Final assembly number:"), DeviceFinalAssemblyNumberSPE, ReadDevFinalAssemblyNumberGomb,
           WriteDevFinalAssemblyNumberGomb, &IdentityMarks[dsg_FinalAssemblyNumber]);

    PollingAddress = new TIntegerSpinBox;
    PollingAddress->setRange(0, kPollingAddressFormMax);
    WritePollingAddressGomb = new QPushButton(tr("Write"));
    addRow(PrgPollingAddressCaption() + QLatin1Char(':'), PollingAddress, nullptr, WritePollingAddressGomb,
           &IdentityMarks[dsg_PollingAddress]);

    TagEdit = new QLineEdit;
    SetPackedASCIIEdit(TagEdit, kTagMaxLength);
    TagEdit->setObjectName(QStringLiteral("TagEdit"));
    ReadTagAndDescriptorGomb = new QPushButton(tr("Read"));
    WriteTagAndDescriptorGomb = new QPushButton(tr("Write"));
    addRow(tr("Tag:"), TagEdit, ReadTagAndDescriptorGomb, WriteTagAndDescriptorGomb, &IdentityMarks[dsg_Tag]);
    DesctriptorEdit = new QLineEdit;
    SetPackedASCIIEdit(DesctriptorEdit, kDescriptorMaxLength);
    addRow(tr("Descriptor:"), DesctriptorEdit, nullptr, nullptr, &IdentityMarks[dsg_Descriptor]);
    // The date reads as on the basic identity page and in the node list.
    DateTimePicker = new TIdentityDateEdit;
    addRow(tr("Date:"), DateTimePicker, nullptr, nullptr, &IdentityMarks[dsg_Date]);

    MessageEdit = new QLineEdit;
    SetPackedASCIIEdit(MessageEdit, kMessageMaxLength);
    ReadMessageGomb = new QPushButton(tr("Read"));
    WriteMessageGomb = new QPushButton(tr("Write"));
    addRow(tr("Message:"), MessageEdit, ReadMessageGomb, WriteMessageGomb, &IdentityMarks[dsg_Message]);

    DeviceLongTagGroupBox = new QGroupBox(tr("Long tag"));
    auto* lt = new QHBoxLayout(DeviceLongTagGroupBox);
    DeviceLongTagEdit = new QLineEdit;
    DeviceLongTagEdit->setMaxLength(kLongTagMaxLength);
    ReadDevLongTagGomb = new QPushButton(tr("Read"));
    WriteDevLongTagGomb = new QPushButton(tr("Write"));
    lt->addWidget(WithIdentityMark(DeviceLongTagEdit, LongTagMark), 1);
    // The long tag sits in its own group box and not in an addRow row, so its mark is entered by
    // hand. Without this ShowIdentityMarks would pass it over.
    IdentityMarks[dsg_LongTag] = LongTagMark;
    lt->addWidget(ReadDevLongTagGomb);
    lt->addWidget(WriteDevLongTagGomb);
    // Stays hidden until UpdateTagAndDateFields finds a device of revision 7 or above.
    DeviceLongTagGroupBox->setVisible(false);
    grid->addWidget(DeviceLongTagGroupBox, row++, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);

    connect(WritePollingAddressGomb, &QPushButton::clicked, this, [this] { WritePollingAddressClick(); });
    connect(WriteDeviceIDGomb, &QPushButton::clicked, this, [this] { WriteDeviceIDClick(); });
    connect(ReadDevFinalAssemblyNumberGomb, &QPushButton::clicked, this, [this] {
        // The command number and group are registered with the read, so that its answer may
        // replace a number typed and not sent; see IdentityAnswerKind.
        SendAskedRead(16, {dsg_FinalAssemblyNumber}, [this] { return FEngine->RdFinallAssNum(); });
    });
    connect(WriteDevFinalAssemblyNumberGomb, &QPushButton::clicked, this, [this] {
        // The pending value is noted as on its way before the command is built from that same
        // value.
        FIdentity.FinalAssemblyNumber.Sending();
        SendOne([this] { return FEngine->WrFinallAssNum(FIdentity.FinalAssemblyNumber.Pending()); });
    });
    // The Read beside the Write of the three is the read of the three.
    connect(ReadTagAndDescriptorGomb, &QPushButton::clicked, this, [this] {
        // One answer carries the tag, the descriptor and the date, so a single Read asks for the
        // three and may replace unsent typing in each of them.
        SendAskedRead(13, {dsg_Tag, dsg_Descriptor, dsg_Date}, [this] { return FEngine->RdTagDescDate(); });
    });
    connect(WriteTagAndDescriptorGomb, &QPushButton::clicked, this, [this] { WriteTagAndDescriptorClick(); });
    connect(ReadMessageGomb, &QPushButton::clicked, this, [this] {
        SendAskedRead(12, {dsg_Message}, [this] { return FEngine->RdMessage(); });
    });
    connect(WriteMessageGomb, &QPushButton::clicked, this, [this] {
        // Tested before Sending, so a text the device cannot keep is never noted as on its way.
        if (!IdentityWriteAllowed({dsg_Message}))
            return;
        FIdentity.Message.Sending();
        SendOne([this] { return FEngine->WrMessage(FIdentity.Message.Pending()); });
    });
    connect(ReadDevLongTagGomb, &QPushButton::clicked, this, [this] { ReadDevLongTagClick(); });
    connect(WriteDevLongTagGomb, &QPushButton::clicked, this, [this] { WriteDevLongTagClick(); });
    return page;
}

QWidget* THARTGenericPrgWForm::CreateSensorInfoPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    SensorSerialNum = ReadOnlyText();
    SensorLimitSpanUnit = ReadOnlyText();
    SensorUpperLimit = ReadOnlyText();
    SensorLowerLimit = ReadOnlyText();
    SensorMinimumSpan = ReadOnlyText();
    form->addRow(tr("Serial number:"), SensorSerialNum);
    form->addRow(tr("Limits unit:"), SensorLimitSpanUnit);
    form->addRow(tr("Upper limit:"), SensorUpperLimit);
    form->addRow(tr("Lower limit:"), SensorLowerLimit);
    form->addRow(tr("Minimum span:"), SensorMinimumSpan);
    v->addLayout(form);
    ReadSensorInfoGomb = new QPushButton(tr("Read"));
    v->addWidget(ReadSensorInfoGomb, 0, Qt::AlignLeft);
    v->addStretch(1);
    connect(ReadSensorInfoGomb, &QPushButton::clicked, this, [this] { SendOne([this] { return FEngine->RdPVSensorInfo(); }); });
    return page;
}

QWidget* THARTGenericPrgWForm::CreateOutputPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* range = new QGroupBox(tr("Range"));
    auto* rg = new QGridLayout(range);
    OutputPVUpperRangeValue = FloatEdit(-1e9, 1e9);
    OutputPVLowerRangeValue = FloatEdit(-1e9, 1e9);
    // The dash stands until the output information brings the range unit; UpdateOutputAndPVFields
    // puts it back when the unit is empty.
    UpperRangeDim_Label = new QLabel(QStringLiteral("-"));
    LowerRangeDim_Label = new QLabel(QStringLiteral("-"));
    rg->addWidget(new QLabel(tr("Upper range value:")), 0, 0);
    rg->addWidget(OutputPVUpperRangeValue, 0, 1);
    rg->addWidget(UpperRangeDim_Label, 0, 2);
    rg->addWidget(new QLabel(tr("Lower range value:")), 1, 0);
    rg->addWidget(OutputPVLowerRangeValue, 1, 1);
    rg->addWidget(LowerRangeDim_Label, 1, 2);
    WriteRangeGomb = new QPushButton(tr("Write"));
    PVRangeSetSpanGomb = new QPushButton(tr("Set span"));
    PVRangeSetZeroGomb = new QPushButton(tr("Set zero"));
    rg->addWidget(WriteRangeGomb, 0, 3);
    rg->addWidget(PVRangeSetSpanGomb, 1, 3);
    rg->addWidget(PVRangeSetZeroGomb, 2, 3);
    rg->setColumnStretch(1, 1);
    v->addWidget(range);

    auto* info = new QGroupBox(tr("Output info"));
    auto* form = new QFormLayout(info);
    OutputPVAlarmSelectCode = ReadOnlyText();
    OutputPVTransferFunctionCode = ReadOnlyText();
    OutputPVPVRangeUnit = ReadOnlyText();
    OutputPVWriteProtectCode = ReadOnlyText();
    OutputPVPrivateLabelCode = ReadOnlyText();
    form->addRow(tr("Alarm select code:"), OutputPVAlarmSelectCode);
    form->addRow(tr("Transfer function code:"), OutputPVTransferFunctionCode);
    form->addRow(tr("Range unit:"), OutputPVPVRangeUnit);
    form->addRow(tr("Write protect code:"), OutputPVWriteProtectCode);
    form->addRow(tr("Private label code:"), OutputPVPrivateLabelCode);
    ReadOutputGomb = new QPushButton(tr("Read"));
    form->addRow(QString(), ReadOutputGomb);
    v->addWidget(info);

    auto* damping = new QGroupBox(tr("Damping"));
    auto* dh = new QHBoxLayout(damping);
    OutputPVDampingValue = FloatEdit(0, 1e6);
    WriteDampingGomb = new QPushButton(tr("Write"));
    dh->addWidget(OutputPVDampingValue, 1);
    dh->addWidget(new QLabel(tr("sec")));
    dh->addWidget(WriteDampingGomb);
    v->addWidget(damping);
    v->addStretch(1);

    connect(WriteRangeGomb, &QPushButton::clicked, this, [this] { WriteRangeClick(); });
    // Set span and Set zero send no value from the edits, so they do not depend on FKnownValues as
    // the range Write does.
    connect(PVRangeSetSpanGomb, &QPushButton::clicked, this, [this] { SendOne([this] { return FEngine->SetupUpperRangeValue(); }); });
    connect(PVRangeSetZeroGomb, &QPushButton::clicked, this, [this] { SendOne([this] { return FEngine->SetupLowerRangeValue(); }); });
    connect(ReadOutputGomb, &QPushButton::clicked, this, [this] { SendOne([this] { return FEngine->RdPVOutputInfo(); }); });
    // Watching is what lets a typed value open its Write: the two range boxes both feed pvw_Range,
    // the damping box feeds pvw_Damping.
    WatchTyping(OutputPVUpperRangeValue, pwv_UpperRange);
    WatchTyping(OutputPVLowerRangeValue, pwv_LowerRange);
    WatchTyping(OutputPVDampingValue, pwv_Damping);
    connect(WriteDampingGomb, &QPushButton::clicked, this, [this] {
        // The handler repeats the rule behind the disabled button, so a placeholder 0 cannot go
        // out should the button be enabled by another path.
        if (!FKnownValues.WriteAllowed(pvw_Damping))
            return;
        SendOne([this] {
            FEngine->SetDamping(float(OutputPVDampingValue->value()));
            return FEngine->WrDampingvalue();
        });
    });
    return page;
}

QWidget* THARTGenericPrgWForm::CreateCalibrationPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* trim = new QGroupBox(tr("Trim DAC"));
    auto* g = new QGridLayout(trim);
    // The three current boxes share the range 0 to kLoopCurrentMaxmA, so a larger current is held
    // back by the box itself.
    FixOutputCurrentValue = FloatEdit(0, kLoopCurrentMaxmA);
    ZeroCurrent = FloatEdit(0, kLoopCurrentMaxmA);
    Span = FloatEdit(0, kLoopCurrentMaxmA);
    SetFixCurrentGomb = new QPushButton(tr("Write"));
    ClearFixCurrentGomb = new QPushButton(tr("Clear"));
    TrimDACWriteZeroGomb = new QPushButton(tr("Write"));
    TrimDACWriteSpanGomb = new QPushButton(tr("Write"));
    g->addWidget(new QLabel(tr("Fixed output current (mA):")), 0, 0);
    g->addWidget(FixOutputCurrentValue, 0, 1);
    g->addWidget(SetFixCurrentGomb, 0, 2);
    g->addWidget(ClearFixCurrentGomb, 0, 3);
    g->addWidget(new QLabel(tr("Zero current (mA):")), 1, 0);
    g->addWidget(ZeroCurrent, 1, 1);
    g->addWidget(TrimDACWriteZeroGomb, 1, 2);
    g->addWidget(new QLabel(tr("Span current (mA):")), 2, 0);
    g->addWidget(Span, 2, 1);
    g->addWidget(TrimDACWriteSpanGomb, 2, 2);
    g->setColumnStretch(1, 1);
    v->addWidget(trim);
    RestartGomb = new QPushButton(tr("Restart device"));
    v->addWidget(RestartGomb, 0, Qt::AlignLeft);
    v->addStretch(1);
    // The fixed current box is not watched: its Write has no known-value condition and relies on
    // the question in SetFixCurrentClick.
    WatchTyping(ZeroCurrent, pwv_TrimZero);
    WatchTyping(Span, pwv_TrimSpan);
    connect(SetFixCurrentGomb, &QPushButton::clicked, this, [this] { SetFixCurrentClick(); });
    connect(ClearFixCurrentGomb, &QPushButton::clicked, this, [this] { ClearFixCurrentClick(); });
    connect(TrimDACWriteZeroGomb, &QPushButton::clicked, this, [this] { TrimDACClick(true); });
    connect(TrimDACWriteSpanGomb, &QPushButton::clicked, this, [this] { TrimDACClick(false); });
    connect(RestartGomb, &QPushButton::clicked, this, [this] { RestartClick(); });
    return page;
}

void THARTGenericPrgWForm::ConnectChangeHandlers()
{
    // The identity editors write into the one holder of their value.
    connect(DeviceFinalAssemblyNumberSPE, &QSpinBox::valueChanged, this, [this](int n) {
        // The holder takes the value before IdentityTyped runs, because that method compares the
        // holder's pending value with the device's. The other editors below keep the same order.
        FIdentity.FinalAssemblyNumber.Type(uint32_t(n));
        IdentityTyped(dsg_FinalAssemblyNumber, DeviceFinalAssemblyNumberSPE);
    });
    connect(PollingAddress, &QSpinBox::valueChanged, this, [this](int a) {
        FIdentity.Address.Type(a);
        IdentityTyped(dsg_PollingAddress, PollingAddress);
    });
    auto text = [this](QLineEdit* edit, auto& field, TDevSettingsGroup group) {
        // The field is captured by reference, which works because it is a member of FIdentity and
        // lives as long as the window; the edit pointer and the group are copied.
        connect(edit, &QLineEdit::textChanged, this, [this, edit, &field, group](const QString& t) {
            field.Type(t);
            IdentityTyped(group, edit);
        });
    };
    text(TagEdit, FIdentity.Tag, dsg_Tag);
    text(DesctriptorEdit, FIdentity.Descriptor, dsg_Descriptor);
    text(MessageEdit, FIdentity.Message, dsg_Message);
    text(DeviceLongTagEdit, FIdentity.LongTag, dsg_LongTag);
    DateTimePicker->OnValueChanged = [this] {
        FIdentity.Date.Type(DateTimePicker->Value());
        IdentityTyped(dsg_Date, DateTimePicker);
    };
}

void THARTGenericPrgWForm::MarkGroup(TDevSettingsGroup group)
{
    // Mark is true only for a new mark, so further keystrokes in the same group do not repeat the
    // change handling. Mark still drops an earlier refusal of the device on each call.
    if (FChanges.Mark(group))
        DevSettingsChanged();
}

// Changed means that the holder's pending value differs from the device's. The marks in FChanges
// follow this answer, not the other way round, which is why they can be rebuilt from it at any
// time.
bool THARTGenericPrgWForm::IdentityChanged(TDevSettingsGroup group) const
{
    switch (group) {
    case dsg_PollingAddress: return FIdentity.Address.Changed();
    case dsg_FinalAssemblyNumber: return FIdentity.FinalAssemblyNumber.Changed();
    case dsg_Tag: return FIdentity.Tag.Changed();
    case dsg_Descriptor: return FIdentity.Descriptor.Changed();
    case dsg_Date: return FIdentity.Date.Changed();
    case dsg_Message: return FIdentity.Message.Changed();
    case dsg_LongTag: return FIdentity.LongTag.Changed();
    }
    return false;
}

QString THARTGenericPrgWForm::IdentityTypedRefusal(TDevSettingsGroup group) const
{
    // Only a change is judged. A text the device itself holds gives no refusal here, even if it
    // could not be typed.
    if (!IdentityChanged(group))
        return {};
    switch (group) {
    case dsg_Tag: return PackedASCIIRefusal(FIdentity.Tag.Pending());
    case dsg_Descriptor: return PackedASCIIRefusal(FIdentity.Descriptor.Pending());
    case dsg_Message: return PackedASCIIRefusal(FIdentity.Message.Pending());
    case dsg_Date: return FIdentity.Date.Pending().Refusal;
    case dsg_LongTag: return LongTagRefusal(FIdentity.LongTag.Pending());
    case dsg_PollingAddress:
    case dsg_FinalAssemblyNumber: break; // their editors take only what can go
    }
    return {};
}

// Brings one group's mark in line with the holder after the device's values were taken in. Unlike
// IdentityTyped this is no edit of the user.
void THARTGenericPrgWForm::SyncIdentityMark(TDevSettingsGroup group)
{
    if (!IdentityChanged(group)) {
        FChanges.Clear(group);
        return;
    }
    // Mark is skipped for a group already marked, since it would drop the device's refusal. A mere
    // refresh must leave that reason standing until the next edit or good answer.
    if (!FChanges.IsMarked(group))
        MarkGroup(group);
    FChanges.SetTypedRefusal(group, IdentityTypedRefusal(group));
}

void THARTGenericPrgWForm::IdentityTyped(TDevSettingsGroup group, QWidget* from)
{
    // The other editors are refreshed while the one typed in is left out, so its cursor and
    // half-typed text stay.
    ShowIdentityValues(from);
    if (IdentityChanged(group)) {
        MarkGroup(group); // an edit drops a refusal of the device
        FChanges.SetTypedRefusal(group, IdentityTypedRefusal(group));
        return;
    }
    // Typed back to the device's own value: no change is left of it.
    FChanges.Clear(group);
    // This may have been the last change, so the Send button is settled again.
    ClearChangedDevSettingsIfNoneLeft();
}

bool THARTGenericPrgWForm::IdentityWriteAllowed(std::initializer_list<TDevSettingsGroup> groups)
{
    // Reasons of the given groups are gathered before anything is shown, so the user gets one
    // message naming each field at fault. The caller must send nothing when this returns false.
    QStringList refused;
    for (TDevSettingsGroup g : groups)
        if (const QString reason = IdentityTypedRefusal(g); !reason.isEmpty())
            refused << PrgIdentityCaption(g) + QStringLiteral(": ") + reason;
    if (refused.isEmpty())
        return true;
    ShowHeld(mk_Warning, tr("Nothing was sent: the device cannot keep what was typed.") + QStringLiteral("\r\n\r\n")
                             + refused.join(QStringLiteral("\r\n\r\n")));
    return false;
}

// Tells the holder how far an answer may replace what was typed. Example: a read of command 13
// asked for the tag alone gives ian_AskedRead for dsg_Tag, but ian_Read for the descriptor and the
// date in the same answer, so their unsent text stays. The answer to the write command gives
// ian_Written for the groups that command carries.
TIdentityAnswer THARTGenericPrgWForm::IdentityAnswerKind(uint16_t writeCmd, uint16_t readCmd, TDevSettingsGroup group) const
{
    // Without a good answer nothing counts as asked or written, so unsent typing is treated as
    // after an ordinary refresh.
    if (!FEngine || !AnsweredWell())
        return ian_Read;
    const uint16_t cmd = FEngine->CmdReceived();
    if (cmd == writeCmd)
        return ian_Written;
    if (cmd != readCmd)
        return ian_Read;
    for (const TAskedRead& asked : FAskedReads)
        if (asked.Cmd == readCmd && std::find(asked.Groups.begin(), asked.Groups.end(), group) != asked.Groups.end())
            return ian_AskedRead;
    return ian_Read;
}

bool THARTGenericPrgWForm::SendAskedRead(uint16_t cmd, std::initializer_list<TDevSettingsGroup> groups,
                                         const std::function<bool()>& build)
{
    // Entered before the start, because the answer's handling looks the entry up. If the read does
    // not start the entry is taken back, as no run end would then come to clear it.
    FAskedReads.push_back({cmd, groups});
    if (SendOne(build))
        return true;
    FAskedReads.pop_back();
    return false;
}

void THARTGenericPrgWForm::ReadTagDescDateField(TDevSettingsGroup group)
{
    SendAskedRead(13, {group}, [this] { return FEngine->RdTagDescDate(); });
}

void THARTGenericPrgWForm::ShowIdentityValues(QWidget* typing)
{
    if (PollingAddress != typing && PollingAddress->value() != FIdentity.Address.Pending()) {
        const QSignalBlocker quiet(PollingAddress);
        PollingAddress->setValue(FIdentity.Address.Pending());
    }
    // The holder may carry more than three bytes can hold, for instance 4294967295. It is cut to
    // 16777215 before the comparison, or the box would seem different at every refresh.
    const int assembly = int(std::min<uint32_t>(FIdentity.FinalAssemblyNumber.Pending(), kFinalAssemblyNumberMax));
    if (DeviceFinalAssemblyNumberSPE != typing && DeviceFinalAssemblyNumberSPE->value() != assembly) {
        const QSignalBlocker quiet(DeviceFinalAssemblyNumberSPE);
        DeviceFinalAssemblyNumberSPE->setValue(assembly);
    }
    ShowQuietly(TagEdit, typing, FIdentity.Tag.Pending());
    ShowQuietly(DesctriptorEdit, typing, FIdentity.Descriptor.Pending());
    ShowQuietly(MessageEdit, typing, FIdentity.Message.Pending());
    ShowQuietly(DeviceLongTagEdit, typing, FIdentity.LongTag.Pending());
    // The date editor learns the device's date even while the user types in it; only the shown
    // value is held back below.
    DateTimePicker->SetDeviceDate(FIdentity.Date.Device().Date);
    if (DateTimePicker != typing)
        DateTimePicker->ShowValue(FIdentity.Date.Pending());
}

// Called after the holder took device values: the editors are shown again, then the mark of each
// identity group is rebuilt from the holder.
void THARTGenericPrgWForm::IdentityRead()
{
    ShowIdentityValues(nullptr);
    const bool anyBefore = FChanges.IsAny();
    for (TDevSettingsGroup g : kHeldIdentityGroups)
        SyncIdentityMark(g);
    // Acts only when the last mark went during the loop. New marks already switched Send on
    // through MarkGroup.
    if (anyBefore && !FChanges.IsAny())
        ClearChangedDevSettingsIfNoneLeft();
}

// Both texts must match exactly: "OK" says the frame arrived well, "OK!" that the device accepted
// the command. A frame that is fine with a refusing device fails the second test.
bool THARTGenericPrgWForm::AnsweredWell() const
{
    return FEngine && FEngine->LastFrameErrorStr() == QLatin1String("OK") && FEngine->HARTErrorStr() == QLatin1String("OK!");
}

// Runs through FChanges.OnChanged after a mark or a refusal changes, so code that alters FChanges
// need not redraw anything. Entries of IdentityMarks without a mark widget are skipped.
void THARTGenericPrgWForm::ShowIdentityMarks()
{
    for (int g = 0; g < kDevSettingsGroupCount; ++g) {
        const auto group = TDevSettingsGroup(g);
        if (TIdentityMark* mark = IdentityMarks[size_t(g)])
            mark->ShowLook(FChanges.Look(group), FChanges.Refusal(group));
    }
    IdentityMarksChanged();
}

// Page tree -----------------------------------------------------------------------------------

void THARTGenericPrgWForm::FitPageTreeWidth()
{
    // Every page name whole: the tree is as wide as its widest entry, the
    // pages of the other mode included, so that a switch of modes does not
    // widen the window; it never narrows.
    QTreeWidget* tree = DevicePrgTreeView;
    // QTreeView makes sizeHintForColumn protected, while it is public in QAbstractItemView; the
    // cast calls the same virtual method through the base class.
    int widest = static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(0);
    for (const TPrgPage& page : FPages)
        widest = std::max(widest, tree->fontMetrics().horizontalAdvance(page.Caption) + tree->indentation() + 12);
    // The present minimum takes part in the maximum, and that is what keeps the tree from
    // narrowing. Minimum and maximum are then set alike, which fixes the width.
    const int width = std::max({ kPageTreeMinWidth, tree->minimumWidth(),
                                 widest + 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width() });
    tree->setMinimumWidth(width);
    tree->setMaximumWidth(width);
}

void THARTGenericPrgWForm::BuildPageTree(int activePageIndex)
{
    // While this is set TreeSelectionChanged returns at once. Clearing and filling the tree can
    // move the current item, which would otherwise stop the automatic repeat and switch pages
    // halfway through.
    FBuildingTree = true;
    DevicePrgTreeView->clear();
    std::vector<TPrgPageEntry> entries;
    for (const TPrgPage& p : FPages)
        entries.push_back({p.Caption, p.Tag});
    const std::vector<int> tags = PrgPageTreeTags(entries);
    QTreeWidgetItem* root = nullptr;
    QTreeWidgetItem* select = nullptr;
    for (size_t i = 0; i < FPages.size(); ++i) {
        // The node number replaces the page's tag, and ShowPageOfNode finds pages by it. A page
        // left out gets -1 and, being negative, stays out of later builds until its tag is set
        // again.
        FPages[i].Tag = tags[i];
        if (i == 0) {
            root = new QTreeWidgetItem(DevicePrgTreeView, QStringList(FPages[0].Caption));
            root->setData(0, Qt::UserRole, 0);
            if (activePageIndex == 0)
                select = root;
            continue;
        }
        if (tags[i] < 0)
            continue;
        auto* item = new QTreeWidgetItem(root, QStringList(FPages[i].Caption));
        item->setData(0, Qt::UserRole, tags[i]);
        if (tags[i] == activePageIndex)
            select = item;
    }
    DevicePrgTreeView->expandAll();
    FitPageTreeWidth();
    // Here the number is an index into FPages, whereas the loop above compared it with node
    // numbers. When a child node carries it, ShowPageOfNode below has the last word.
    if (activePageIndex >= 0 && activePageIndex < int(FPages.size()))
        DevicePrgPageControl->setCurrentWidget(FPages[size_t(activePageIndex)].Widget);
    FBuildingTree = false;
    // The selection waits until the flag is down. The direct ShowPageOfNode also covers a node
    // that was already current, for which Qt sends no change signal.
    if (select) {
        DevicePrgTreeView->setCurrentItem(select);
        DevicePrgTreeView->scrollToItem(select);
        ShowPageOfNode(select);
    }
}

void THARTGenericPrgWForm::ShowPageOfNode(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int node = item->data(0, Qt::UserRole).toInt();
    // With the root's page switched off, choosing the root leaves the present page and its title
    // as they are.
    if (node == 0 && !FRootElemTabSheetOn)
        return;
    for (const TPrgPage& p : FPages) {
        if (p.Tag != node)
            continue;
        DevicePrgPageControl->setCurrentWidget(p.Widget);
        SetTitleOfPage(p);
        return;
    }
}

void THARTGenericPrgWForm::SetTitleOfPage(const TPrgPage& page)
{
    SelectedTreeViewItemTitleCaption_CaptionPanel->setText(page.Hint.isEmpty() ? page.Caption
                                                                                : page.Caption + QStringLiteral(" - ") + page.Hint);
}

void THARTGenericPrgWForm::TreeSelectionChanged()
{
    if (FBuildingTree)
        return;
    // Leaving a page ends the automatic repeat, so a repeated read does not go on behind another
    // page.
    if (FNetwork)
        FNetwork->StopAutoTimerRepeatMode();
    ShowPageOfNode(DevicePrgTreeView->currentItem());
}

// Showing and closing ----------------------------------------------------------------------------

int THARTGenericPrgWForm::ShowDeviceProgWindow(int devIndex)
{
    FDeviceSAddressIndex = devIndex;
    // The fields are filled before the marks are reset. ClearChangedDevSettings then marks again
    // only the identity values that still differ from the device's.
    UpdateDeviceAllFields();
    ClearChangedDevSettings();
    // An approval left from an earlier close would let done() skip its questions when the same
    // window is shown again.
    FClosingApproved = false;
    const int result = MessageService().ExecForm(this);
    // Outside every network event: the handlers go back before the node hears of the close.
    if (FHARTNetworkConnected)
        UnhookNetworkEvents();
    return result;
}

void THARTGenericPrgWForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The rest belongs to the first show of this object: telling the owner, hooking the network
    // and starting the first download must not repeat when the window is hidden and shown again.
    if (FShowHandled)
        return;
    FShowHandled = true;
    if (OnProgWindowShow)
        OnProgWindowShow(nullptr);
    // Raised before the hooks are taken, so that a run starting during the show only asks for the
    // wait dialog. FirstActivation opens it when the window stands.
    FForwShowFirstStart = true;
    if (!FHARTNetworkConnected && !FOffLineModeAktiv)
        HookNetworkEvents();
    DownloadDeviceSettingsATFormShow();
    // Platforms that never activate a window still get the deferred dialog.
    QTimer::singleShot(0, this, [this] { FirstActivation(); });
}

bool THARTGenericPrgWForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FirstActivation();
    return QDialog::event(event);
}

void THARTGenericPrgWForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A minimised modal window takes the program down with it.
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // The program window set by the owner comes first, then the parent's top window. The test
    // against this keeps the dialog from minimising itself again when it has no other window.
    QWidget* program = FProgramWindow ? FProgramWindow.data() : (parentWidget() ? parentWidget()->window() : nullptr);
    if (program && program != this)
        program->showMinimized();
}

void THARTGenericPrgWForm::FirstActivation()
{
    // Both the activation event and the zero timer lead here. Whichever comes first lowers the
    // flag, and the other finds nothing to do.
    if (!FForwShowFirstStart)
        return;
    FForwShowFirstStart = false;
    // A run started before the window stood has left its wish for the wait dialog here.
    // DoOneDeviceCMDEnd withdraws the wish if the run is already over.
    if (FDeviceHozzaferesFormKiKellTenniMajd) {
        FDeviceHozzaferesFormKiKellTenniMajd = false;
        ShowWaitDialog();
    }
}

void THARTGenericPrgWForm::DownloadDeviceSettingsATFormShow()
{
    if (FEngine)
        FEngine->ClearBatchList();
}

void THARTGenericPrgWForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Escape, reject() and the close button lead to done(mrNone), so the question about unsent
        // changes cannot be bypassed by one of them.
        done(mrNone);
        return;
    }
    QDialog::keyPressEvent(event);
}

void THARTGenericPrgWForm::reject()
{
    done(mrNone);
}

void THARTGenericPrgWForm::closeEvent(QCloseEvent* event)
{
    // The close event is refused because done() decides: it may keep the window open, and when it
    // agrees, QDialog::done hides the window itself.
    event->ignore();
    done(mrNone);
}

bool THARTGenericPrgWForm::AskSendChangedSettingsAtClose()
{
    if (!IsAnyDevSettingsChanged()) {
        // With nothing changed the close needs no question and reports mrOk instead of the mrNone
        // it was asked with.
        FPendingCloseResult = mrOk;
        return true;
    }
    // The question names what Yes sends, as the Send's own question does.
    TPrgSendInput input;
    CollectSendInput(input);
    const TMsgButton answer = AskHeld(mk_Question, PrgCloseQuestionText(TPrgSendPlan(input).Content()),
                                      mb_Yes | mb_No | mb_Cancel, mb_Cancel);
    // Yes sends but does not close. The window stays to show the answers, and the user closes it
    // afterwards, when no change may be left to ask about.
    if (answer == mb_Yes) {
        if (PrepareSendChangedSettings())
            StartSendSettings();
        return false; // stays open while the batch runs
    }
    if (answer == mb_No) {
        FPendingCloseResult = mrNo;
        return true;
    }
    return false;
}

// May run twice for one close. The first call asks and may start the command that ends the fixed
// current; FinishClose then calls again with FClosingApproved set, and that call passes straight
// to the end.
void THARTGenericPrgWForm::done(int result)
{
    if (!FClosingApproved) {
        if (FAblakTiltva)
            return; // a run is going on; its end enables the window again
        FPendingCloseResult = result;
        // mrNo and mrOk are decisions already made and skip the question. Otherwise
        // AskSendChangedSettingsAtClose may replace FPendingCloseResult.
        if (result != mrNo && result != mrOk && !AskSendChangedSettingsAtClose())
            return;
        // The conditions are tested from left to right, so nothing is sent unless this window
        // started the fixed current. If the command cannot be started, the close goes on without
        // it.
        if (FFixedCurrentStartedHere && FNetwork && FEngine && FEngine->ExitFixCurrentMode()
            && FNetwork->SendOneCmd(FDeviceSAddressIndex) == nsr_Started) {
            // The loop goes back to the measured value before the window goes.
            FCloseAfterRun = true;
            return;
        }
        FClosingApproved = true;
    }
    if (OnProgWindowClose)
        OnProgWindowClose(nullptr);
    // The pending result is used and not the argument: a close begun with mrNone ends with mrNo
    // after the answer No, or with mrOk when nothing had changed.
    QDialog::done(FPendingCloseResult);
}

void THARTGenericPrgWForm::FinishClose()
{
    FCloseAfterRun = false;
    FClosingApproved = true;
    // Posted to the event loop, because this is called from within a network event; the window
    // must not close, and its owner unhook it, before that event has returned. With this as
    // context the call lapses if the window is destroyed.
    QTimer::singleShot(0, this, [this] { done(FPendingCloseResult); });
}

// Closes without a question, for a caller that has decided already. The fixed current is ended
// only if the network is idle, and the answer is not waited for, as the events are unhooked a few
// lines below.
void THARTGenericPrgWForm::CloseWithResult(int modalResult)
{
    if (FFixedCurrentStartedHere && FNetwork && FEngine && !FNetwork->ActivityInProgress() && FEngine->ExitFixCurrentMode())
        FNetwork->SendOneCmd(FDeviceSAddressIndex);
    FFixedCurrentStartedHere = false;
    // Approved before done() is called, so neither the lock of a running request nor the change
    // question holds this close back.
    FClosingApproved = true;
    FPendingCloseResult = modalResult;
    if (FHARTNetworkConnected)
        UnhookNetworkEvents();
    // A window not shown has no dialog to end; only its pending result is set.
    if (isVisible())
        done(modalResult);
}

// Network hooks ---------------------------------------------------------------------------------

void THARTGenericPrgWForm::HookNetworkEvents()
{
    TBaseHARTNetwork* net = FNetwork.data();
    if (!net)
        return;
    FHARTNetworkConnected = true;
    FHook.Hook(net, this, this, true);
    // The port may have been opened before this window took the events, so its state is fetched
    // once here.
    if (net->ComEngine() && net->ComEngine()->Connected())
        SetStatusPanel(0, net->ComEngine()->Port() + QStringLiteral(" Opened."));
}

void THARTGenericPrgWForm::UnhookNetworkEvents()
{
    FHARTNetworkConnected = false;
    TBaseHARTNetwork* net = FNetwork.data();
    // The flag is lowered even if the network is gone or the hook was never taken; only the steps
    // that need both are skipped.
    if (!net || !FHook.Hooked())
        return;
    // The repeat is stopped while this window still holds the events, before they are given back.
    net->StopAutoTimerRepeatMode();
    FHook.Unhook();
}

// Questions -----------------------------------------------------------------------------------

TMsgButton THARTGenericPrgWForm::AskHeld(TMsgKind kind, const QString& text, TMsgButtons buttons, TMsgButton defaultButton,
                                         const TMsgButtonCaptions& captions)
{
    return AskUserNetworkHeld(this, FNetwork.data(), kind, text, buttons, defaultButton, captions);
}

void THARTGenericPrgWForm::ShowHeld(TMsgKind kind, const QString& text)
{
    AskHeld(kind, text, mb_Ok, mb_Ok);
}

// True means the write must not go. Without a network, or when the address is free, nothing is
// asked and the result is false.
bool THARTGenericPrgWForm::PollingAddressConflictRefused(int address)
{
    if (!FNetwork || !FNetwork->DevicePollingAddressIsUsed(uint8_t(address), FDeviceSAddressIndex))
        return false;
    const TMsgButton answer =
        AskHeld(mk_Warning, PrgAddressInUseText(address), mb_Yes | mb_No | mb_Cancel, mb_No, PrgAddressInUseCaptions());
    AddressQuestionAnswered(answer);
    // Only Yes lets the write through in spite of the conflict. No sends the user back to the
    // field, Cancel puts the device's address back; both refuse.
    return answer != mb_Yes;
}

void THARTGenericPrgWForm::AddressQuestionAnswered(TMsgButton answer)
{
    if (answer == mb_No) {
        FocusAddressField();
        return;
    }
    if (answer == mb_Yes || !FEngine)
        return;
    // The device keeps its address: the fields show it again and it is no change.
    FIdentity.Address.Revert();
    // The editors are shown from the holder again before the mark goes, so the field and its mark
    // agree once the Send button is settled.
    ShowIdentityValues(nullptr);
    FChanges.Clear(dsg_PollingAddress);
    ClearChangedDevSettingsIfNoneLeft();
}

void THARTGenericPrgWForm::FocusAddressField()
{
    // A field on a page not shown cannot take the focus, so nothing happens then.
    if (!PollingAddress->isVisible())
        return;
    PollingAddress->setFocus(Qt::OtherFocusReason);
    PollingAddress->selectAll();
}

// The common path of the single commands: empty the batch list, let build put the command into the
// engine, start it. True means only that the request started; the answer arrives later through the
// Do... events. A build that returns false sends nothing.
bool THARTGenericPrgWForm::SendOne(const std::function<bool()>& build)
{
    if (!FEngine || !FNetwork)
        return false;
    // Cleared before build runs, so items of an earlier preparation cannot travel with this
    // command.
    FEngine->ClearBatchList();
    if (!build())
        return false;
    const TNetworkStartResult started = FNetwork->SendOneCmd(FDeviceSAddressIndex);
    if (started == nsr_Busy)
        ShowHeld(mk_Warning, tr("The network is busy, try again later!"));
    return started == nsr_Started;
}

bool THARTGenericPrgWForm::ConfirmLoopCurrentChange(const QString& what)
{
    const QString text = what + QStringLiteral("\r\n")
        + tr("The loop current of the device changes: a control loop connected to it may react.\r\nDo you want to go on?");
    // No is the default, so a careless Enter leaves the loop current alone. Anything but Yes
    // counts as a refusal.
    return AskHeld(mk_Warning, text, mb_Yes | mb_No, mb_No) == mb_Yes;
}

bool THARTGenericPrgWForm::ProgrammingRevision7() const
{
    return FEngine && FEngine->IsHARTRev7OrAbove();
}

// Buttons ------------------------------------------------------------------------------------

void THARTGenericPrgWForm::WritePollingAddressClick()
{
    // Read once before the question, so that the address asked about is the one sent, whatever the
    // refreshes do to the box meanwhile.
    const int address = PollingAddress->value();
    if (PollingAddressConflictRefused(address))
        return;
    // The identity takes the address from the device's answer.
    SendOne([this, address] { return FEngine->WrPollAddr(uint8_t(address)); });
}

void THARTGenericPrgWForm::WriteDeviceIDClick()
{
    if (DeviceID->value() <= 0)
        ShowHeld(mk_Warning, tr("Invalid Device ID!"));
    // The generic engine has no device-ID command; the maker's window writes it.
}

void THARTGenericPrgWForm::WriteTagAndDescriptorClick()
{
    if (!FEngine || !FNetwork || !IdentityWriteAllowed({dsg_Tag, dsg_Descriptor, dsg_Date}))
        return;
    // The one write of the three goes as Send writes it: what the user did
    // not change as the device holds it when the write goes.
    TPrgSendBatch write;
    write.Kind = psb_TagDescriptorDate;
    write.Tag = FIdentity.Tag.Pending();
    write.Descriptor = FIdentity.Descriptor.Pending();
    write.Date = FIdentity.Date.Pending().Date;
    // Command 18 carries the three values together, so a value not changed is flagged to be kept.
    // With only the tag typed, KeepTag is false while KeepDescriptor and KeepDate are true.
    write.KeepTag = !IdentityChanged(dsg_Tag);
    write.KeepDescriptor = !IdentityChanged(dsg_Descriptor);
    // A date outside 1900-01-01 to 2099-12-31, an invalid one included, is never written from
    // here; the device's own is kept instead.
    write.KeepDate = !IdentityChanged(dsg_Date) || !PrgDateInRange(write.Date);
    FEngine->ClearBatchList();
    PrgTagDescDateToEngine(write, FEngine);
    FIdentity.Tag.Sending();
    FIdentity.Descriptor.Sending();
    FIdentity.Date.Sending();
    const TNetworkStartResult started = FNetwork->StartSingleBatchCommandList(FDeviceSAddressIndex, sys_stat_DevicePrograming);
    if (started == nsr_Started)
        return;
    // The prepared items are removed when the start fails, or they would leave with a later run.
    FEngine->ClearBatchList();
    if (started == nsr_Busy)
        ShowHeld(mk_Warning, tr("The network is busy, try again later!"));
}

void THARTGenericPrgWForm::ReadDevLongTagClick()
{
    // Below revision 7 the click does nothing; the group box with this button is hidden then as
    // well.
    if (ProgrammingRevision7())
        SendAskedRead(20, {dsg_LongTag}, [this] { return FEngine->ReadLongTag(); });
}

void THARTGenericPrgWForm::WriteDevLongTagClick()
{
    if (!ProgrammingRevision7() || !IdentityWriteAllowed({dsg_LongTag}))
        return;
    FIdentity.LongTag.Sending();
    SendOne([this] { return FEngine->WriteLongTag(FIdentity.LongTag.Pending()); });
}

void THARTGenericPrgWForm::WatchTyping(QDoubleSpinBox* box, TPrgWriteValue value)
{
    // One handler serves both signals below: it records that the user stands behind the value and
    // opens the Write that needs it.
    auto typed = [this, value] {
        // setValue also emits valueChanged, so the refresh methods raise FFillingValues while they
        // fill. Without this test a placeholder put in by the program would count as typed.
        if (FFillingValues)
            return;
        FKnownValues.Typed(value);
        RefreshValueWrites();
    };
    connect(box, &QDoubleSpinBox::valueChanged, this, typed);
    // Typing the very value the edit shows changes nothing, but it is the user's now.
    if (auto* edit = box->findChild<QLineEdit*>())
        connect(edit, &QLineEdit::textEdited, this, typed);
}

void THARTGenericPrgWForm::RefreshValueWrites()
{
    const std::pair<QPushButton*, TPrgValueWrite> writes[] = {
        {WriteRangeGomb, pvw_Range}, {WriteDampingGomb, pvw_Damping}, {TrimDACWriteZeroGomb, pvw_TrimZero}, {TrimDACWriteSpanGomb, pvw_TrimSpan}};
    for (const auto& [button, write] : writes) {
        // A button not created yet is passed over, so the method can run before the pages are
        // complete.
        if (!button)
            continue;
        button->setEnabled(FKnownValues.WriteAllowed(write));
        button->setToolTip(FKnownValues.WriteHint(write));
    }
}

void THARTGenericPrgWForm::WriteRangeClick()
{
    if (!FEngine || !FNetwork || !FKnownValues.WriteAllowed(pvw_Range))
        return;
    // The range goes out with a unit code, and that code is known only after command 15 was
    // answered. Until then the write is queued behind that read.
    if (!FOutputInfoKnown) {
        QueueRangeWriteAfterOutputInfo();
        return;
    }
    SendOne([this] {
        THART_RdWrPVRangeValue range;
        // The unit is the one the device last reported, which is also the one shown beside the two
        // edits.
        range.RangeUnitCode = FEngine->OutputInfo().PVrangeUnitCode;
        range.Upper = float(OutputPVUpperRangeValue->value());
        range.Lower = float(OutputPVLowerRangeValue->value());
        FEngine->SetPVRangeValue(range);
        return FEngine->WrPVRangeValue();
    });
}

void THARTGenericPrgWForm::QueueRangeWriteAfterOutputInfo()
{
    // The range unit is only known from the output information: read it first,
    // and write the range in that unit only when the read was answered.
    const float upper = float(OutputPVUpperRangeValue->value());
    // Both ends are copied now because the answer to the read refills the edits before the write
    // is built. If the user typed 100 and the device holds 50, the box falls back to 50, yet the
    // captured 100 is written.
    const float lower = float(OutputPVLowerRangeValue->value());
    FEngine->ClearBatchList();
    FEngine->AddNewBatchItem([this] { return FEngine->RdPVOutputInfo(); });
    // This item is built when its turn comes, so it finds the unit that the read before it
    // brought. The ends come from the captured copies, not from the edits.
    FEngine->AddNewBatchItem([this, upper, lower] {
        THART_RdWrPVRangeValue range;
        range.RangeUnitCode = FEngine->OutputInfo().PVrangeUnitCode;
        range.Upper = upper;
        range.Lower = lower;
        FEngine->SetPVRangeValue(range);
        return FEngine->WrPVRangeValue();
    });
    const TNetworkStartResult started = FNetwork->StartSingleBatchCommandList(FDeviceSAddressIndex, sys_stat_DevicePrograming);
    if (started != nsr_Started) {
        FEngine->ClearBatchList();
        ShowHeld(mk_Warning, tr("The range unit of the device is not known yet: read the output information first!"));
    }
}

void THARTGenericPrgWForm::SetFixCurrentClick()
{
    // One copy serves the question and the command, so the current the user confirms is the
    // current that is sent.
    const float mA = float(FixOutputCurrentValue->value());
    // The question gives the current as the box shows it, in the user's locale.
    const QString shown = BoxNumberText(mA, 3, FixOutputCurrentValue->locale().decimalPoint().at(0));
    if (!ConfirmLoopCurrentChange(tr("Set the fixed output current to %1 mA.").arg(shown)))
        return;
    SendOne([this, mA] { return FEngine->EnterExitFixCurrentMode(mA); });
}

void THARTGenericPrgWForm::ClearFixCurrentClick()
{
    SendOne([this] { return FEngine->ExitFixCurrentMode(); });
}

void THARTGenericPrgWForm::TrimDACClick(bool zero)
{
    // The trim value must have been typed. The boxes start with 0, which is a placeholder and no
    // reading of a meter.
    if (!FKnownValues.WriteAllowed(zero ? pvw_TrimZero : pvw_TrimSpan))
        return;
    const QDoubleSpinBox* box = zero ? ZeroCurrent : Span;
    const float mA = float(box->value());
    const QString shown = BoxNumberText(mA, 3, box->locale().decimalPoint().at(0));
    const QString what = zero ? tr("Trim DAC zero with %1 mA.").arg(shown) : tr("Trim DAC span with %1 mA.").arg(shown);
    if (!ConfirmLoopCurrentChange(what))
        return;
    // The same handler serves both trims; zero picks the engine call as it picked the box and the
    // wording above.
    SendOne([this, zero, mA] { return zero ? FEngine->TrimDACZero(mA) : FEngine->TrimDACGain(mA); });
}

void THARTGenericPrgWForm::RestartClick()
{
    if (!ConfirmLoopCurrentChange(tr("Restart the device.")))
        return;
    SendOne([this] { return FEngine->PerformMasterReset(); });
}

// Send -----------------------------------------------------------------------------------------

void THARTGenericPrgWForm::DevSettingsChanged()
{
    // Changes made while the marks are switched off come from the window itself and must not
    // enable Send.
    if (FChanges.Disabled())
        return;
    FIsChangeWhicheverDevSettings = true;
    SetSendButtonEnabled(true);
}

void THARTGenericPrgWForm::SetSendButtonEnabled(bool on)
{
    MentesGomb->setEnabled(on);
}

void THARTGenericPrgWForm::SetSendButtonVisible(bool on)
{
    // In offline mode the button stays hidden whatever the caller asks for.
    MentesGomb->setVisible(on && !FOffLineModeAktiv);
}

void THARTGenericPrgWForm::MentesGombClick()
{
    // A click may come when the last change has already gone; the button is then switched off and
    // nothing is prepared.
    if (!IsAnyDevSettingsChanged()) {
        SetSendButtonEnabled(false);
        return;
    }
    if (PrepareSendChangedSettings())
        StartSendSettings();
}

// Takes one picture of the pending values for the plan. The close question and Send both use it,
// so the question describes the same content that Send would prepare.
void THARTGenericPrgWForm::CollectSendInput(TPrgSendInput& input)
{
    input.Changes = FChanges;
    input.PollingAddress = FIdentity.Address.Pending();
    // The network is asked about the address only when the user changed it; an unmarked address is
    // not going to be written.
    input.PollingAddressInUse = FNetwork && FChanges.IsMarked(dsg_PollingAddress)
        && FNetwork->DevicePollingAddressIsUsed(uint8_t(input.PollingAddress), FDeviceSAddressIndex);
    input.FinalAssemblyNumber = FIdentity.FinalAssemblyNumber.Pending();
    input.Tag = FIdentity.Tag.Pending();
    input.Descriptor = FIdentity.Descriptor.Pending();
    input.Date = FIdentity.Date.Pending().Date;
    input.DateText = FIdentity.Date.Pending().Text;
    input.LongTag = FIdentity.LongTag.Pending();
    input.Message = FIdentity.Message.Pending();
    input.Revision7 = ProgrammingRevision7();
    input.SensorLimits = PrgSensorLimitsOf(FEngine);
}

bool THARTGenericPrgWForm::AskSendPassword(uint16_t&)
{
    // This window asks for no password, so the plan receives std::nullopt and decides on that
    // basis.
    return false;
}

void THARTGenericPrgWForm::ApplySendPlan(const TPrgSendPlan& plan)
{
    PrgSendPlanToEngine(plan, FEngine);
    // The edits on their way: each answer settles the one it carries.
    FIdentity.Address.Sending();
    FIdentity.FinalAssemblyNumber.Sending();
    FIdentity.Tag.Sending();
    FIdentity.Descriptor.Sending();
    FIdentity.Date.Sending();
    FIdentity.Message.Sending();
    FIdentity.LongTag.Sending();
}

bool THARTGenericPrgWForm::ReadSensorLimitsThen(std::function<void()> then)
{
    // The continuation is stored only once the read has started. DoOneDeviceCMDEnd takes it out
    // and runs it; DoOneDeviceCMDEndCancel drops it. If the read does not start, the caller gets
    // false and must tell the user.
    if (!SendOne([this] { return FEngine->RdPVSensorInfo(); }))
        return false;
    FAfterSensorRead = std::move(then);
    return true;
}

// Turns the marked changes into a prepared batch. The order is fixed: refusals first, then the
// sensor limits, then the empty plan, then the questions, so the user is asked nothing about a
// Send that cannot go. True means the batch is ready and StartSendSettings must follow.
bool THARTGenericPrgWForm::PrepareSendChangedSettings()
{
    if (!FEngine)
        return false;
    // A password entered for an earlier run must not be blamed for what this one meets.
    FPasswordEnteredForRun = false;
    TPrgSendInput input;
    CollectSendInput(input);
    TPrgSendPlan plan(input);
    if (!plan.Refusals().isEmpty()) {
        SendRefused(plan);
        ShowHeld(mk_Warning, plan.RefusalMessage());
        return false;
    }
    // The sensor's limits bound a distance of this Send and were never read:
    // they are read first (command 14) and the Send goes on at the read's end.
    const bool limitsRead = std::exchange(FSensorLimitsReadForSend, false);
    if (plan.SensorLimitsUnread()) {
        const auto then = [this] {
            // Raised just before the second attempt, and the exchange above lowers it again when
            // read. So a Send reads the limits at most once and cannot circle between reading and
            // trying.
            FSensorLimitsReadForSend = true;
            MentesGombClick();
        };
        // The limits are still missing after their read, or the read could not start: the user is
        // told, and the changes stay marked for another try.
        if (limitsRead || !ReadSensorLimitsThen(then))
            ShowHeld(mk_Warning, PrgSensorLimitsUnreadText());
        return false;
    }
    if (plan.NothingToSend()) {
        // The marks stood for nothing the device lacks: the window is clean again.
        NothingLeftToSend();
        return false;
    }
    // The question is fetched anew after each answer, since an answer decides what the plan asks
    // next. The loop ends when it returns psq_None.
    for (TPrgSendQuestion q = plan.Question(); q.Kind != psq_None; q = plan.Question()) {
        if (q.Kind == psq_Password) {
            uint16_t password = 0;
            plan.AnswerPassword(AskSendPassword(password) ? std::optional<uint16_t>(password) : std::nullopt);
        } else {
            const TMsgButton answer = AskHeld(q.MsgKind, q.Text, q.Buttons, q.Default, q.Captions);
            plan.Answer(answer);
            if (q.Kind == psq_AddressInUse)
                AddressQuestionAnswered(answer);
            SendQuestionAnswered(q, answer);
        }
    }
    if (!plan.Go()) {
        // Nothing half-prepared may go out with a later run.
        if (plan.Confirmed())
            FEngine->ClearBatchList();
        return false;
    }
    ApplySendPlan(plan);
    // Remembered for the run, so that a write protection the device answers can be explained with
    // the password in mind. The end or the cancelling of the run resets it.
    FPasswordEnteredForRun = plan.Password().has_value();
    return true;
}

void THARTGenericPrgWForm::StartSendSettings()
{
    if (!FNetwork)
        return;
    // A port lost while the window was open: a run started on it would end without a word.
    const TComEngine* engine = FNetwork->ComEngine();
    // A port known to be closed counts as nsr_NoTransport without a start. Without a communication
    // engine to ask, the start is tried and its own result counts.
    const TNetworkStartResult started = engine && !engine->Connected()
        ? nsr_NoTransport
        : FNetwork->StartSingleBatchCommandList(FDeviceSAddressIndex, sys_stat_SendSettings);
    if (started == nsr_Started)
        return;
    if (started == nsr_Busy || started == nsr_NoTransport)
        ShowHeld(mk_Warning, tr("The settings were not sent: the network is busy or not connected!"));
}

void THARTGenericPrgWForm::ClearChangedDevSettings()
{
    // Marks and refusals go together, and the loop below then rebuilds the identity marks from the
    // holder. A refusal typed by the user comes back this way; one answered by the device does
    // not.
    FChanges.ClearAll();
    // An identity value typed and not sent yet stays a change.
    for (TDevSettingsGroup g : kHeldIdentityGroups)
        if (IdentityChanged(g)) {
            FChanges.Mark(g);
            FChanges.SetTypedRefusal(g, IdentityTypedRefusal(g));
        }
    // Both the flag and the button follow what the rebuild left, not what was marked before.
    FIsChangeWhicheverDevSettings = FChanges.IsAny();
    SetSendButtonEnabled(FChanges.IsAny());
}

void THARTGenericPrgWForm::NothingLeftToSend()
{
    ClearChangedDevSettings();
}

void THARTGenericPrgWForm::ClearChangedDevSettingsIfNoneLeft()
{
    if (!FChanges.IsAny())
        ClearChangedDevSettings();
    // A descendant's own change (a table, parameters) keeps Send as long as it is left.
    SetSendButtonEnabled(IsAnyDevSettingsChanged());
}

// Network events ------------------------------------------------------------------------------

void THARTGenericPrgWForm::DoDeviceChangedPrgWF(uint8_t, TSystemStatus, TRetryErrorMode&)
{
    // Only a good answer may settle changes. A refused command is handled in DoDeviceErrorPrgWF,
    // which attaches the reason to the marked groups.
    if (!FEngine || FEngine->LastFrameErrorStr() != QLatin1String("OK") || FEngine->HARTErrorStr() != QLatin1String("OK!"))
        return;
    const uint16_t cmd = FEngine->CmdReceived();
    switch (cmd) {
    // From here on WriteRangeClick has the unit code and can send the range at once.
    case 15: FOutputInfoKnown = true; break;
    case 35:
        // The edits show what the device took, also when a read just before refilled them.
        FFillingValues = true;
        OutputPVUpperRangeValue->setValue(FEngine->PVRangeValue().Upper);
        OutputPVLowerRangeValue->setValue(FEngine->PVRangeValue().Lower);
        FFillingValues = false;
        // The device has just confirmed both ends, so they count as known, as if read with the
        // output information.
        FKnownValues.Read(pwv_UpperRange);
        FKnownValues.Read(pwv_LowerRange);
        RefreshValueWrites();
        break;
    // The flag follows the mode the engine reports after the answer: entering the fixed current
    // sets it, leaving clears it. done() relies on it to know whether the loop must be released.
    case 40: FFixedCurrentStartedHere = !FEngine->FixedCurrentModeOff(); break;
    case 16:
    case 19: UpdateAddressingFields(); break;
    default: break;
    }
    // The device took the address it answers with.
    if (cmd == 6)
        FIdentity.Address.Settle(FEngine->DeviceIdentData()->ShortAddress());
    if (cmd == 6 || cmd == 16 || cmd == 17 || cmd == 18 || cmd == 19 || cmd == 22) {
        // The device's refusal of an earlier write goes; an edit typed while
        // the write was on the line stays marked.
        FChanges.ClearAnsweredBy(cmd);
        // This order matters: ClearAnsweredBy removes the marks of the command's groups, then
        // IdentityRead marks again those that still differ. If "AB" was written and the holder now
        // has "ABC" pending, the tag is marked once more and Send stays on.
        IdentityRead();
        ClearChangedDevSettingsIfNoneLeft();
    }
}

void THARTGenericPrgWForm::DoDeviceErrorPrgWF(uint8_t, TSystemStatus, TRetryErrorMode&)
{
    // The engine reports no change on a refused answer: the panel shows the refusal here.
    UpdateDeviceStatusPanelFromHART_ErrANDStat();
    // An identity write the device answered with a refusal: its fields say why.
    if (FEngine && FEngine->LastFrameErrorStr() == QLatin1String("OK") && FEngine->HARTErrorStr() != QLatin1String("OK!"))
        FChanges.RefusedAnswerTo(FEngine->CmdReceived(), FEngine->HARTErrorStr());
}

void THARTGenericPrgWForm::DoOneDeviceCMDStart(uint8_t, uint8_t dev_batch_count_num, TSystemStatus SystemStatus)
{
    TDeviceHozzaferesForm* d = FDeviceHozzaferesForm;
    // Set at each start because the end of a run takes the handler away again.
    d->OnAbortDevice = [this](QObject*) { AbortDeviceRequest(); };
    d->SetMessageStr(QString());
    // A single request in the background neither locks the window nor shows the wait dialog.
    if (dev_batch_count_num == 0 && SystemStatus == sys_stat_OneCMDAtBackground)
        return;
    SetAblakTiltva(true);
    d->SetCancelAbortGombVisible(true);
    d->SetMessageTitle(WaitDialogTitle(SystemStatus));
    // The bar is switched on only for a batch; for a single command the count is 0.
    d->SetProgressBarState(dev_batch_count_num, dev_batch_count_num > 0);
    d->FormRepozToOwnerFormPoz(this, fp_Center);
    // The window has not been activated yet, so only the wish is noted; FirstActivation shows the
    // dialog later.
    if (FForwShowFirstStart) {
        FDeviceHozzaferesFormKiKellTenniMajd = true;
        return;
    }
    ShowWaitDialog();
}

void THARTGenericPrgWForm::ShowWaitDialog()
{
    FDeviceHozzaferesForm->setEnabled(true);
    FDeviceHozzaferesForm->Show();
    FDeviceHozzaferesForm->FormRepozToOwnerFormPoz(this, fp_Center);
}

void THARTGenericPrgWForm::DoOneDeviceCMDProgress(bool queryState, uint8_t, uint8_t dev_batch_count_num,
                                                  uint8_t akt_bacth_index, uint8_t SendedRecivedCMD)
{
    TDeviceHozzaferesForm* d = FDeviceHozzaferesForm;
    // Brings the dialog back if it is not up during a run. It stays away before the first
    // activation, where the deferred path applies, and for a background command.
    if (!d->isVisible() && !FForwShowFirstStart && FNetwork && FNetwork->GetSystemStatus() != sys_stat_OneCMDAtBackground)
        ShowWaitDialog();
    if (queryState) {
        // This call only sets the length of the bar; no command name or position is taken from it.
        d->UpdateProgressbarMax(dev_batch_count_num);
        return;
    }
    // The batch index counts from 0 and the display from 1: index 0 of 3 shows as item 1.
    d->UpdateForm(FEngine ? FEngine->GetCommandNameStr(SendedRecivedCMD) : QString(), akt_bacth_index + 1, dev_batch_count_num);
}

void THARTGenericPrgWForm::DoOneDeviceCMDCancel(bool& EnabledCancel)
{
    // No Cancel button was offered for this run, so EnabledCancel keeps the value the caller gave
    // it.
    if (!FDeviceHozzaferesForm->CancelAbortGombVisible())
        return;
    EnabledCancel = AskHeld(mk_Question, tr("Are you sure abort the current process?"), mb_Yes | mb_No, mb_No) == mb_Yes;
}

void THARTGenericPrgWForm::DoOneDeviceCMDEnd(bool ProgressEnd_EndError)
{
    // The note of what a Read button asked for lasts one run. Left standing, it would let a later
    // refresh replace unsent typing.
    FAskedReads.clear();
    // Withdraws a dialog still waiting for the first activation; otherwise it would open for a run
    // that is already over.
    FDeviceHozzaferesFormKiKellTenniMajd = false;
    SetAblakTiltva(false);
    FDeviceHozzaferesForm->hide();
    FDeviceHozzaferesForm->OnAbortDevice = nullptr;
    // The sensor-limit read of a waiting Send keeps the address the user typed for it.
    if (!ProgressEnd_EndError && !FAfterSensorRead)
        UpdateAddressingFields();
    // What waited for the sensor's limits goes on, with them or telling they
    // could not be read; the window stays busy until it does.
    if (std::function<void()> then = std::exchange(FAfterSensorRead, {})) {
        // The window was unlocked a few lines above. It is locked again so that the user cannot
        // change a value between the read and the Send that waits for it.
        SetAblakTiltva(true);
        QTimer::singleShot(0, this, [this, then] {
            // Unlocked before the continuation, which may start a run of its own and lock the
            // window again. Posting it lets the end event return first.
            SetAblakTiltva(false);
            then();
        });
    }
    if (ProgressEnd_EndError && FNetwork && !FNetwork->LastRunRefusals().empty()) {
        // Told once the run is over, after the window took in what the device kept.
        const QStringList lines = PrgRunRefusalLines(FNetwork);
        // The text is made now and copied into the posted call, because the network's refusals
        // describe its last run and a new run may begin before the message shows.
        QString text = PrgRefusedValuesText(lines, FNetwork->LastRunWriteUndone(), SendKeptValues());
        // A write protection says so first, in the same one message.
        const bool protection = IsWriteProtectedAnswer(lines.join(QLatin1Char('\n')));
        if (protection)
            text = WriteProtectedRefusalText(FPasswordEnteredForRun) + QStringLiteral("\r\n\r\n") + text;
        QTimer::singleShot(0, this, [self = QPointer<THARTGenericPrgWForm>(this), text, protection] {
            if (self)
                self->ShowHeld(protection ? mk_Error : mk_Warning, text);
        });
    }
    FPasswordEnteredForRun = false; // the next run asks again, or asks nothing
    if (FCloseAfterRun) {
        // The flag falls only if the engine reports the fixed current as off. The window closes in
        // either case, since the user has already decided on that.
        if (FEngine && FEngine->FixedCurrentModeOff())
            FFixedCurrentStartedHere = false;
        FinishClose();
    }
}

void THARTGenericPrgWForm::DoOneDeviceCMDEndCancel()
{
    FAskedReads.clear();
    FPasswordEnteredForRun = false;
    // Dropping the continuation here is what makes Cancel during the sensor read also cancel the
    // waiting Send.
    FAfterSensorRead = {}; // the user stopped the read, and what waited for it
    SetAblakTiltva(false);
    FDeviceHozzaferesForm->hide();
    FDeviceHozzaferesForm->OnAbortDevice = nullptr;
    // A close that waited for the fixed current to end goes on even if that command was cancelled.
    if (FCloseAfterRun)
        FinishClose();
}

void THARTGenericPrgWForm::DoOneDeviceCMDError(const QString& ErrorMsg, TRetryErrorMode& RetryReSendMode)
{
    const TPrgErrorQuestion q = PrgErrorQuestion(ErrorMsg, RetryReSendMode, FPasswordEnteredForRun);
    const TMsgButton answer = AskHeld(mk_Error, q.Text, q.Buttons, q.Default);
    // A message with only Ok leaves the mode as it came, so a run that is already ending is not
    // revived by the answer.
    if (q.AnswerSetsMode)
        RetryReSendMode = PrgErrorAnswerMode(answer, RetryReSendMode);
}

void THARTGenericPrgWForm::DoRepeatTimerProgress(uint32_t RemainingTimer, int TimerStateIndex)
{
    SetStatusPanel(3, RepeatProgressText(TimerStateIndex, RemainingTimer));
    // State 0 means the repeat has stopped. RepeatStopped is posted so that it runs after the
    // network's timer event has returned and may use the network again.
    if (TimerStateIndex == 0)
        QTimer::singleShot(0, this, [this] { RepeatStopped(); });
}

void THARTGenericPrgWForm::AbortDeviceRequest()
{
    if (FNetwork)
        FNetwork->CancelSingleBatch();
}

void THARTGenericPrgWForm::SetAblakTiltva(bool value)
{
    // The former state is needed because a lock can be asked for several times, once for each
    // command of a batch. Only the change from free to locked collects the buttons.
    const bool wasDisabled = FAblakTiltva;
    FAblakTiltva = value;
    DevicePrgTreeView->setEnabled(!value);
    DevicePrgPageControl->setEnabled(!value);
    // After the run Send comes back only if a change is left; what the device accepted meanwhile
    // no longer counts.
    MentesGomb->setEnabled(!value && IsAnyDevSettingsChanged());
    // The bottom row's buttons (Refresh, files, mode) wait for the run too; the
    // wait dialog is a window of its own and keeps its Cancel.
    if (value && !wasDisabled) {
        FRunHeldButtons.clear();
        for (int i = 0; i < FBottomRow->count(); ++i) {
            QWidget* b = FBottomRow->itemAt(i)->widget();
            // Only buttons enabled at this moment are noted, so one that was disabled for its own
            // reason stays disabled after the run. Send is left out because the line above has
            // settled it.
            if (b && b != MentesGomb && b->isEnabled()) {
                b->setEnabled(false);
                FRunHeldButtons.push_back(b);
            }
        }
    } else if (!value && wasDisabled) {
        // A button may have been destroyed during the run, so its guarded pointer is tested first.
        for (const QPointer<QWidget>& b : FRunHeldButtons)
            if (b)
                b->setEnabled(true);
        FRunHeldButtons.clear();
    }
    // Takes the activation back after the wait dialog, but only when a lock really ended and the
    // window is showing.
    if (!value && wasDisabled && isVisible())
        activateWindow();
}

// Status bar ----------------------------------------------------------------------------------

void THARTGenericPrgWForm::SetStatusPanel(int panel, const QString& text)
{
    // A number outside 0 to 4 is ignored; it would reach past FStatusPanels.
    if (panel < 0 || panel > 4)
        return;
    FStatusPanels[panel]->setText(text);
    // Only the line state changes its look with its text. An unknown state falls back to the
    // button colour and normal weight, so a red FAILED does not linger.
    if (panel == 1) {
        const TLineStateLook look = LineStateLook(text);
        FStatusPanels[1]->setStyleSheet(QStringLiteral("QLabel { background: %1; font-weight: %2; }")
                                            .arg(look.Background.isEmpty() ? QStringLiteral("palette(button)") : look.Background,
                                                 look.Bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    }
}

QString THARTGenericPrgWForm::StatusPanelText(int panel) const
{
    return panel >= 0 && panel < 5 ? FStatusPanels[panel]->text() : QString();
}

void THARTGenericPrgWForm::ComEngineStateChanged(const QString& text)
{
    SetStatusPanel(1, text);
}

void THARTGenericPrgWForm::ComEngineMessage(const QString& text)
{
    SetStatusPanel(0, text);
}

void THARTGenericPrgWForm::SetUserSecurityLevel(uint8_t level)
{
    // Setting the same level again does nothing, so the handler below runs only for a real change.
    if (level == FUserSecurityLevel)
        return;
    FUserSecurityLevel = level;
    UserSecurityLevelChanged(level);
}

void THARTGenericPrgWForm::UserSecurityLevelChanged(uint8_t level)
{
    SetStatusPanel(4, UserLevelMark(level));
    // Level 18 is the first with a mark in UserLevelMark, and the yellow ground starts there too.
    // At 17 and below the panel is empty and plain.
    FStatusPanels[4]->setStyleSheet(level > 17 ? QStringLiteral("QLabel { background: yellow; }") : QString());
}

void THARTGenericPrgWForm::SetDimUnitLabelsCaption(const QString& text)
{
    // The search goes through nested widgets as well, so labels on every page of the window are
    // reached, those added later by a descendant included if they carry the mark.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->property(kTagProperty).toInt() == kDimUnitLabelTag)
            label->setText(text);
}

// Refresh ------------------------------------------------------------------------------------

void THARTGenericPrgWForm::UpdateDeviceAllFields()
{
    // The methods called here return at once without an engine, so this can run for a window that
    // has none.
    UpdateDeviceStatusPanelFromHART_ErrANDStat();
    UpdateAddressingFields();
    UpdateTagAndDateFields();
    UpdateMessageFields();
    UpdateSensorInfoFields();
    UpdateOutputAndPVFields();
    UpdateCalibrationFields();
}

void THARTGenericPrgWForm::UpdateDeviceStatusPanelFromHART_ErrANDStat()
{
    if (!FEngine)
        return;
    FDeviceStatusPanelStr = FEngine->HARTErrorStr();
    SetStatusPanel(2, FDeviceStatusPanelStr);
}

void THARTGenericPrgWForm::UpdateAddressingFields()
{
    if (!FEngine)
        return;
    const TDeviceIdentData& id = *FEngine->DeviceIdentData();
    {
        const QSignalBlocker quiet(PollingAddress); // a lower maximum may clamp: no user edit
        PollingAddress->setMaximum(id.MaxPossibleDevShortAddress());
    }
    // The maximum was set just before, so the box can hold the device's address when IdentityRead
    // shows it. With the old, lower limit the box would cut it.
    FIdentity.Address.SetDevice(id.ShortAddress());
    TakeIdentityAnswer(FIdentity.FinalAssemblyNumber, std::min<uint32_t>(id.FinalAssemblyNumber(), kFinalAssemblyNumberMax),
                       IdentityAnswerKind(19, 16, dsg_FinalAssemblyNumber));
    // The device ID belongs to no identity group: it is simply shown, without a holder or a mark.
    DeviceID->setValue(int(id.DevID()));
    IdentityRead();
}

void THARTGenericPrgWForm::UpdateTagAndDateFields()
{
    if (!FEngine)
        return;
    const TDeviceIdentData& id = *FEngine->DeviceIdentData();
    // The answer to a write is what the device keeps of it, and the answer
    // to a field's own Read the value the user asked for; any other read
    // leaves what the user typed and did not send.
    TakeIdentityAnswer(FIdentity.Tag, id.Tag(), IdentityAnswerKind(18, 13, dsg_Tag));
    TakeIdentityAnswer(FIdentity.Descriptor, id.Descriptor(), IdentityAnswerKind(18, 13, dsg_Descriptor));
    // Only the day is taken; the device's time part plays no role in comparing or showing the
    // date.
    TakeIdentityAnswer(FIdentity.Date, TIdentityDate::Of(DateTimeToQt(id.Date()).date()), IdentityAnswerKind(18, 13, dsg_Date));
    const bool rev7 = ProgrammingRevision7();
    DeviceLongTagGroupBox->setVisible(rev7);
    if (rev7)
        TakeIdentityAnswer(FIdentity.LongTag, id.LongTag(), IdentityAnswerKind(22, 20, dsg_LongTag));
    // Comes after the holder took the values of this answer, so that each mark is judged once
    // against the complete set.
    IdentityRead();
}

void THARTGenericPrgWForm::UpdateMessageFields()
{
    if (!FEngine)
        return;
    // Command 17 writes the message and 12 reads it. The kind decides whether an unsent text in
    // the editor may be replaced.
    TakeIdentityAnswer(FIdentity.Message, FEngine->Message(), IdentityAnswerKind(17, 12, dsg_Message));
    IdentityRead();
}

void THARTGenericPrgWForm::UpdateSensorInfoFields()
{
    if (!FEngine)
        return;
    const TPASCAL_RdPVSensorInfo& s = FEngine->SensorInfo();
    SensorSerialNum->setText(QString::number(s.SerNum));
    SensorLimitSpanUnit->setText(s.UnitLimitSpan);
    SensorUpperLimit->setText(F(s.UpperSensorLimit));
    SensorLowerLimit->setText(F(s.LowerSensorLimit));
    SensorMinimumSpan->setText(F(s.Minimumspan));
}

void THARTGenericPrgWForm::UpdateOutputAndPVFields()
{
    if (!FEngine)
        return;
    const TPASCAL_RdPVOutputInfo& o = FEngine->OutputInfo();
    // The answer to command 15 may reach this refresh before the change event sets the flag;
    // either place is enough.
    if (FEngine->CmdReceived() == 15)
        FOutputInfoKnown = true;
    OutputPVAlarmSelectCode->setText(QString::number(o.AlarmSelectCode));
    OutputPVTransferFunctionCode->setText(QString::number(o.TransferFuntionCode));
    OutputPVPVRangeUnit->setText(o.PVrangeUnit);
    UpperRangeDim_Label->setText(o.PVrangeUnit.isEmpty() ? QStringLiteral("-") : o.PVrangeUnit);
    LowerRangeDim_Label->setText(UpperRangeDim_Label->text());
    // Covers the three setValue calls below, whose change signals would otherwise mark the values
    // as typed by the user, even before the device has reported them.
    FFillingValues = true;
    OutputPVUpperRangeValue->setValue(o.UpperRangeValue);
    OutputPVLowerRangeValue->setValue(o.LowerRangeValue);
    OutputPVDampingValue->setValue(o.Damping);
    FFillingValues = false;
    OutputPVWriteProtectCode->setText(QString::number(o.WriteProtectCode));
    OutputPVPrivateLabelCode->setText(QString::number(o.PrivateLabelCode));
    // Before the device's output information the edits hold placeholders, never values to write.
    if (o.Received) {
        FKnownValues.Read(pwv_UpperRange);
        FKnownValues.Read(pwv_LowerRange);
        FKnownValues.Read(pwv_Damping);
    }
    // Needed here because the fill suppressed WatchTyping, which would otherwise have updated the
    // buttons.
    RefreshValueWrites();
}

void THARTGenericPrgWForm::UpdateCalibrationFields()
{
    if (!FEngine)
        return;
    // Keeps the zeros put into the trim boxes from counting as typed currents, which would open
    // the two trim Writes.
    FFillingValues = true;
    FixOutputCurrentValue->setValue(FEngine->GetFixedCurrentValue());
    ZeroCurrent->setValue(0);
    Span->setValue(0);
    FFillingValues = false;
    RefreshValueWrites();
}
