/*
 * Edits one threshold point in a dialog and tells, while the user types, which ADC level the
 * device will hold. Setting a point fills the controls; a change of the ADC box, the point or the
 * descriptor repeats the level check and shows its text in a label. Ok runs the check once more
 * and writes to the point only when it passes, while Cancel closes without writing. The dialog
 * refers to the caller's point and descriptor, not to copies, so both must live as long as it may
 * use them.
 */
#include "echomap/ThresholdSettingsItemEditForm.h"

#include "core/MessageService.h"
#include "echomap/ThresholdEditSpinsView.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace thresholdpointedit;

TThresholdSettingsItemEditForm::TThresholdSettingsItemEditForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ThresholdSettingsItemEditForm"));
    setWindowTitle(tr("Threshold settings item... [Edit]"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    NameValueEdit = new QLineEdit(this);
    top->addWidget(new QLabel(tr("Name:"), this), 0, 0);
    top->addWidget(NameValueEdit, 0, 1, 1, 2);
    EnabledCheckBox = new QCheckBox(tr("Enabled"), this);
    LockedOnCheckBox = new QCheckBox(tr("Locked"), this);
    LockedOnCheckBox->setToolTip(tr("The specified item cannot be moved in any direction when it is locked."));
    top->addWidget(EnabledCheckBox, 1, 1);
    top->addWidget(LockedOnCheckBox, 1, 2);
    layout->addLayout(top);

    TopPanel2 = new QWidget(this);
    TopPanel2->setObjectName(QStringLiteral("TopPanel2"));
    auto* p2 = new QGridLayout(TopPanel2);
    p2->setContentsMargins(0, 0, 0, 0);
    ADCValueSPE = NewThresholdIntSpin(kADCTyped, TopPanel2);
    // Turns tracking back on after NewThresholdIntSpin switched it off: the label below has to
    // follow each keystroke, not just the finished value.
    ADCValueSPE->setKeyboardTracking(true);
    DeviceADCValueLabel = new QLabel(TopPanel2);
    DeviceADCValueLabel->setObjectName(QStringLiteral("DeviceADCValueLabel"));
    DistanceSPE = NewThresholdRealSpin(kDistance, TopPanel2);
    DistWidthSPE = NewThresholdRealSpin(kWidth, TopPanel2);
    DistanceUnitLabel = new QLabel(TopPanel2);
    DistWidthUnitLabel = new QLabel(TopPanel2);
    // Kept as a member, unlike the plain captions, because FillControls greys it together with its
    // box.
    DistWidthCaption = new QLabel(tr("Width:"), TopPanel2);
    p2->addWidget(new QLabel(tr("ADC value:"), TopPanel2), 0, 0);
    p2->addWidget(ADCValueSPE, 0, 1);
    // Under the value, wrapped: a long reason does not widen the dialog.
    DeviceADCValueLabel->setWordWrap(true);
    // Room for a reason on two lines, so the dialog need not grow while typing.
    const QFontMetrics fm = DeviceADCValueLabel->fontMetrics();
    // Just a sample to measure the length of a refusal; nothing is checked here.
    const QString reason = ThresholdLevelOutOfRangeText(-99999);
    // Half the reason's width plus 16 pixels lets it wrap onto two lines: a reason 500 pixels wide
    // asks for 266. The larger of this and the held text's width is taken, so the held text fits
    // on one line.
    DeviceADCValueLabel->setMinimumSize(
        std::max(fm.horizontalAdvance(ThresholdLevelHeldText(int(kADCValue.Max))), fm.horizontalAdvance(reason) / 2 + 16),
        2 * fm.lineSpacing());
    p2->addWidget(DeviceADCValueLabel, 1, 1, 1, 2);
    p2->addWidget(new QLabel(tr("Distance:"), TopPanel2), 2, 0);
    p2->addWidget(DistanceSPE, 2, 1);
    p2->addWidget(DistanceUnitLabel, 2, 2);
    p2->addWidget(DistWidthCaption, 3, 0);
    p2->addWidget(DistWidthSPE, 3, 1);
    p2->addWidget(DistWidthUnitLabel, 3, 2);
    layout->addWidget(TopPanel2);

    TopPanel3 = new QWidget(this);
    TopPanel3->setObjectName(QStringLiteral("TopPanel3"));
    auto* p3 = new QGridLayout(TopPanel3);
    p3->setContentsMargins(0, 0, 0, 0);
    AmplitudeSPE = NewThresholdRealSpin(kAmplitude, TopPanel3);
    AmplitudeUnitLabel = new QLabel(TopPanel3);
    DistCoarseValueSPE = NewThresholdIntSpin(kCoarse, TopPanel3);
    WithCoarseValueSPE = NewThresholdIntSpin(kCoarse, TopPanel3);
    WithCoarseCaption = new QLabel(tr("Width coarse:"), TopPanel3);
    p3->addWidget(new QLabel(tr("Amplitude:"), TopPanel3), 0, 0);
    p3->addWidget(AmplitudeSPE, 0, 1);
    p3->addWidget(AmplitudeUnitLabel, 0, 2);
    p3->addWidget(new QLabel(tr("Dist coarse:"), TopPanel3), 1, 0);
    p3->addWidget(DistCoarseValueSPE, 1, 1);
    p3->addWidget(WithCoarseCaption, 2, 0);
    p3->addWidget(WithCoarseValueSPE, 2, 1);
    layout->addWidget(TopPanel3);
    // Hidden until SetEditAllFieldsEnabled turns it on. Its boxes are filled and read all the
    // same, so their values go back into the point on Ok.
    TopPanel3->setVisible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ApplyGomb = new QPushButton(tr("Ok"), this);
    ApplyGomb->setDefault(true);
    CancelGomb = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(ApplyGomb);
    buttons->addWidget(CancelGomb);
    layout->addLayout(buttons);
    connect(ApplyGomb, &QPushButton::clicked, this, [this] { ApplyGombClick(); });
    connect(CancelGomb, &QPushButton::clicked, this, &QDialog::reject);
    connect(ADCValueSPE, &QSpinBox::valueChanged, this, [this] { RefreshDeviceADCValue(); });
    // Comes last because it touches the controls and labels created above.
    FillControls();
}

TThresholdSettingsItemEditForm::~TThresholdSettingsItemEditForm()
{
    // Drops the reference only; the point belongs to the caller and is not deleted.
    FThresholdSettingsItem = nullptr;
}

void TThresholdSettingsItemEditForm::SetEditAllFieldsEnabled(bool on)
{
    FEditAllFieldsEnabled = on;
    TopPanel2->setVisible(true);
    TopPanel3->setVisible(on);
}

void TThresholdSettingsItemEditForm::SetThresholdCurveDescriptor(const TBaseThresholdCurveDescriptorSettings* descriptor)
{
    // May be null, in which case the level is checked against the device's range alone. The same
    // typed level can get another verdict under a new descriptor, hence the refresh.
    FDescriptor = descriptor;
    RefreshDeviceADCValue();
}

TThresholdLevelCheck TThresholdSettingsItemEditForm::CheckADCValue() const
{
    // The default result is not Ok and has no text, so without a point the label stays blank and
    // ApplyGombClick has to test for the point before it asks.
    if (!FThresholdSettingsItem)
        return {};
    return CheckThresholdLevel(FDescriptor, *FThresholdSettingsItem, ADCValueSPE->value());
}

void TThresholdSettingsItemEditForm::RefreshDeviceADCValue()
{
    const TThresholdLevelCheck c = CheckADCValue();
    DeviceADCValueLabel->setText(c.Text);
    DeviceADCValueLabel->setStyleSheet(c.Ok ? QString() : QStringLiteral("color: red;"));
}

void TThresholdSettingsItemEditForm::SetThresholdSettingsItem(TThresholdSettingsItem* item)
{
    // Setting the same point again keeps what the user has typed, but it also means that values
    // changed in the point meanwhile are not picked up.
    if (item == FThresholdSettingsItem)
        return;
    FThresholdSettingsItem = item;
    FillControls();
}

void TThresholdSettingsItemEditForm::FillControls()
{
    const TThresholdSettingsItem* item = FThresholdSettingsItem;
    // Without a point the default values clear the controls, so nothing of the previous point
    // stays on show.
    const TThresholdPointEditValues v = item ? ReadThresholdPointEditValues(*item) : TThresholdPointEditValues {};
    Controls().Fill(v);
    NameValueEdit->setText(v.CaptionName);
    DistanceUnitLabel->setText(v.DistUnitStr);
    AmplitudeUnitLabel->setText(v.AmplUnitStr);
    DistWidthUnitLabel->setText(v.DistUnitStr);
    // Width edits open for mask points only. Disabled boxes still carry the values filled in
    // above, and Ok writes those back.
    const bool width = ThresholdPointWidthEditable(item);
    for (QWidget* w : { static_cast<QWidget*>(WithCoarseCaption), static_cast<QWidget*>(WithCoarseValueSPE),
                        static_cast<QWidget*>(DistWidthCaption), static_cast<QWidget*>(DistWidthSPE) })
        w->setEnabled(width);
    // Needed even though the ADC box triggers a refresh: valueChanged stays silent when the new
    // point has the same ADC value as the old one.
    RefreshDeviceADCValue();
}

TThresholdPointEditValues TThresholdSettingsItemEditForm::EditValues() const
{
    // Read leaves the caption empty, so it is added here. The unit strings stay empty, which does
    // no harm because writing a point does not use them.
    TThresholdPointEditValues v = Controls().Read();
    v.CaptionName = NameValueEdit->text();
    return v;
}

TThresholdPointEditControls TThresholdSettingsItemEditForm::Controls() const
{
    // The order must match the members of TThresholdPointEditControls. The three real-valued boxes
    // stand side by side with one type, so swapping two would still compile and put, say, the
    // width into the distance.
    return { EnabledCheckBox, LockedOnCheckBox, ADCValueSPE, DistanceSPE,
             DistWidthSPE, AmplitudeSPE, DistCoarseValueSPE, WithCoarseValueSPE };
}

void TThresholdSettingsItemEditForm::ApplyGombClick()
{
    if (!FThresholdSettingsItem)
        return; // nothing to write: the dialog stays open
    // Takes over text still being edited, so the check and EditValues work on the same number.
    ADCValueSPE->interpretText();
    if (const TThresholdLevelCheck c = CheckADCValue(); !c.Ok) {
        // A level the device cannot hold is not taken: the editor says why and stays open.
        ShowMessage(this, mk_Warning, c.Text);
        // With the refused level focused and selected, the next typed digit replaces it.
        ADCValueSPE->setFocus();
        ADCValueSPE->selectAll();
        return;
    }
    // The point gets the typed level, not the held one from the check. Writing before accept means
    // that the caller finds the point updated once the dialog reports acceptance.
    WriteThresholdPointEditValues(*FThresholdSettingsItem, EditValues(), true);
    accept();
}
