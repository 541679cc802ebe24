/*
 * Builds the controls for one chart series and reports the user's edits with the kind of property
 * they touched. The control signals go through Changed(), which calls OnChanged unless
 * FEventDisabled is set. The setters for numbers, check boxes and the pattern type raise that flag
 * through TEventsOff, since these controls also signal when they are changed from code. SetLook()
 * and Look() move a whole set of values in one step, and the constructor starts from the defaults
 * by way of SetLook().
 */
#include "windows/DiagramSeriesSettingsFrame.h"

#include "controls/NumberBoxView.h"
#include "windows/ColorComboBoxView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Values set from code must not look like the user's.
class TEventsOff {
public:
    // Remembers the old state instead of assuming false, so with nested guards events stay off
    // until the outermost one ends.
    explicit TEventsOff(bool& flag) : FFlag(flag), FOld(flag) { flag = true; }
    ~TEventsOff() { FFlag = FOld; }
    // A copy would restore the flag at the end of its own life, possibly while the first guard is
    // still needed.
    TEventsOff(const TEventsOff&) = delete;
    TEventsOff& operator=(const TEventsOff&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

} // namespace

TDiagramSeriesSettingsFrame::TDiagramSeriesSettingsFrame(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);

    Format_GroupBox = new QGroupBox(tr("Format"), this);
    auto* format = new QFormLayout(Format_GroupBox);
    SeriesColor_ColorComboBox = new TColorComboBoxView(Format_GroupBox);
    SeriesWidth_SpinEdit = new TIntegerSpinBox(Format_GroupBox);
    // The same 1 to 15 that TDiagramSettingsIni::Read clamps to; the ranges for transparency and
    // point size below have their counterparts there too. Change them together.
    SeriesWidth_SpinEdit->setRange(1, 15);
    SeriesPatternType_ComboBox = new QComboBox(Format_GroupBox);
    // The index of an item is used as the pattern type, so the items must stay in the order of the
    // dp_ values.
    SeriesPatternType_ComboBox->addItems({tr("Solid"), tr("Clear"), tr("Horizontal"), tr("Vertical"), tr("FDiagonal"),
                                          tr("BDiagonal"), tr("Cross"), tr("DiagCross")});
    SeriesPatternColor_ColorComboBox = new TColorComboBoxView(Format_GroupBox);
    SeriesPatternTransparancy_SpinEdit = new TIntegerSpinBox(Format_GroupBox);
    SeriesPatternTransparancy_SpinEdit->setRange(0, 100);
    format->addRow(tr("Series Colour:"), SeriesColor_ColorComboBox);
    format->addRow(tr("Series Width:"), SeriesWidth_SpinEdit);
    format->addRow(tr("Pattern type:"), SeriesPatternType_ComboBox);
    format->addRow(tr("Pattern Colour:"), SeriesPatternColor_ColorComboBox);
    format->addRow(tr("Transparency:"), SeriesPatternTransparancy_SpinEdit);
    // The casts give the list a single element type. Each field is stored with its form label so
    // that both hide together; labelForField can return null, which ShowPatternSettings tests for.
    for (QWidget* w : {static_cast<QWidget*>(SeriesPatternType_ComboBox),
                       static_cast<QWidget*>(SeriesPatternColor_ColorComboBox),
                       static_cast<QWidget*>(SeriesPatternTransparancy_SpinEdit)}) {
        FPatternWidgets << w << format->labelForField(w);
    }
    layout->addWidget(Format_GroupBox);

    auto* marks = new QGroupBox(tr("Marks"), this);
    auto* marksLayout = new QVBoxLayout(marks);
    MarksOn_CheckBox = new QCheckBox(tr("Marks On"), marks);
    marksLayout->addWidget(MarksOn_CheckBox);
    layout->addWidget(marks);

    Points_GroupBox = new QGroupBox(tr("Points"), this);
    auto* points = new QFormLayout(Points_GroupBox);
    PointsVisible_CheckBox = new QCheckBox(tr("Points Visible"), Points_GroupBox);
    PointSize_SpinEdit = new TIntegerSpinBox(Points_GroupBox);
    PointSize_SpinEdit->setRange(4, 25);
    points->addRow(PointsVisible_CheckBox);
    points->addRow(tr("Point Size:"), PointSize_SpinEdit);
    layout->addWidget(Points_GroupBox);
    layout->addStretch();

    SeriesColor_ColorComboBox->OnChange = [this] { Changed(cSColor); };
    SeriesPatternColor_ColorComboBox->OnChange = [this] { Changed(cSPattern); };
    connect(SeriesWidth_SpinEdit, &QSpinBox::valueChanged, this, [this] { Changed(cSWidth); });
    connect(MarksOn_CheckBox, &QCheckBox::toggled, this, [this] { Changed(cSMarks); });
    // The size edit follows the box even while events are off, because the flag holds back only
    // OnChanged.
    connect(PointsVisible_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        PointSize_SpinEdit->setEnabled(on);
        Changed(cSPoints);
    });
    connect(PointSize_SpinEdit, &QSpinBox::valueChanged, this, [this] { Changed(cSPoints); });
    connect(SeriesPatternType_ComboBox, &QComboBox::currentIndexChanged, this, [this] { Changed(cSPattern); });
    connect(SeriesPatternTransparancy_SpinEdit, &QSpinBox::valueChanged, this, [this] { Changed(cSPattern); });

    LoadDefault();
    // Called directly because the flag already starts as false, and
    // SetSeriesPatternTypeVisible(false) would return before hiding anything.
    ShowPatternSettings();
}

void TDiagramSeriesSettingsFrame::Changed(TSeriesChangedType kind)
{
    if (!FEventDisabled && OnChanged)
        OnChanged(this, kind);
}

void TDiagramSeriesSettingsFrame::LoadDefault()
{
    // The values go by position: red, width 1, marks off, points on with size 4, then a solid
    // silver pattern with transparency 0.
    SetLook(TSeriesLook{TColors::clRed, 1, false, true, 4, dp_Solid, TColors::clSilver, 0});
}

TSeriesLook TDiagramSeriesSettingsFrame::Look() const
{
    // Matched by position in the same order as in LoadDefault. Swapping two of the int values
    // would still compile.
    return {SeriesColor(),        SeriesWidth(),       SeriesMarkOn(),       SeriesPointsOn(),
            SeriesPointsSize(),   SeriesPatternType(), SeriesPatternColor(), SeriesPatternTransparancy()};
}

// The spin boxes clamp what they are given, so Look() can return something else than was set: a
// width of 40 reads back as 15.
void TDiagramSeriesSettingsFrame::SetLook(const TSeriesLook& look)
{
    SetSeriesColor(look.Color);
    SetSeriesWidth(look.Width);
    SetSeriesMarkOn(look.MarksOn);
    SetSeriesPointsOn(look.PointsOn);
    SetSeriesPointsSize(look.PointsSize);
    SetSeriesPatternType(look.PatternType);
    SetSeriesPatternColor(look.PatternColor);
    SetSeriesPatternTransparancy(look.Transparency);
}

TColor TDiagramSeriesSettingsFrame::SeriesColor() const
{
    return SeriesColor_ColorComboBox->Color();
}

void TDiagramSeriesSettingsFrame::SetSeriesColor(TColor value)
{
    SeriesColor_ColorComboBox->SetColor(value);
}

bool TDiagramSeriesSettingsFrame::SeriesColorChangedEnabled() const
{
    return SeriesColor_ColorComboBox->isEnabled();
}

void TDiagramSeriesSettingsFrame::SetSeriesColorChangedEnabled(bool value)
{
    SeriesColor_ColorComboBox->setEnabled(value);
}

int TDiagramSeriesSettingsFrame::SeriesWidth() const
{
    return SeriesWidth_SpinEdit->value();
}

void TDiagramSeriesSettingsFrame::SetSeriesWidth(int value)
{
    const TEventsOff off(FEventDisabled);
    SeriesWidth_SpinEdit->setValue(value);
}

bool TDiagramSeriesSettingsFrame::SeriesMarkOn() const
{
    return MarksOn_CheckBox->isChecked();
}

void TDiagramSeriesSettingsFrame::SetSeriesMarkOn(bool value)
{
    const TEventsOff off(FEventDisabled);
    MarksOn_CheckBox->setChecked(value);
}

void TDiagramSeriesSettingsFrame::SetSeriesPointsVisible(bool value)
{
    // Hides the controls only; the point values stay and Look() still returns them.
    FPointsVisible = value;
    Points_GroupBox->setVisible(value);
}

bool TDiagramSeriesSettingsFrame::SeriesPointsOn() const
{
    return PointsVisible_CheckBox->isChecked();
}

void TDiagramSeriesSettingsFrame::SetSeriesPointsOn(bool value)
{
    const TEventsOff off(FEventDisabled);
    PointsVisible_CheckBox->setChecked(value);
    // toggled is emitted only when the state really changes, so the handler does not run if the
    // box already has this value. Setting the size edit here keeps it in step in that case too.
    PointSize_SpinEdit->setEnabled(value);
}

int TDiagramSeriesSettingsFrame::SeriesPointsSize() const
{
    return PointSize_SpinEdit->value();
}

void TDiagramSeriesSettingsFrame::SetSeriesPointsSize(int value)
{
    const TEventsOff off(FEventDisabled);
    PointSize_SpinEdit->setValue(value);
}

void TDiagramSeriesSettingsFrame::SetSeriesPatternTypeVisible(bool value)
{
    if (value == FPatternTypeSettingsVisible)
        return;
    FPatternTypeSettingsVisible = value;
    ShowPatternSettings();
}

void TDiagramSeriesSettingsFrame::ShowPatternSettings()
{
    for (QWidget* w : FPatternWidgets)
        if (w)
            w->setVisible(FPatternTypeSettingsVisible);
}

int TDiagramSeriesSettingsFrame::SeriesPatternType() const
{
    return SeriesPatternType_ComboBox->currentIndex();
}

void TDiagramSeriesSettingsFrame::SetSeriesPatternType(int value)
{
    const TEventsOff off(FEventDisabled);
    // An index outside the list would leave the combo box without a selection, and
    // SeriesPatternType() would then return -1. Such values become solid.
    SeriesPatternType_ComboBox->setCurrentIndex(value >= 0 && value < kDiagramPatternCount ? value : dp_Solid);
}

TColor TDiagramSeriesSettingsFrame::SeriesPatternColor() const
{
    return SeriesPatternColor_ColorComboBox->Color();
}

void TDiagramSeriesSettingsFrame::SetSeriesPatternColor(TColor value)
{
    SeriesPatternColor_ColorComboBox->SetColor(value);
}

int TDiagramSeriesSettingsFrame::SeriesPatternTransparancy() const
{
    return SeriesPatternTransparancy_SpinEdit->value();
}

void TDiagramSeriesSettingsFrame::SetSeriesPatternTransparancy(int value)
{
    const TEventsOff off(FEventDisabled);
    SeriesPatternTransparancy_SpinEdit->setValue(value);
}
