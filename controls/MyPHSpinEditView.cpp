#include "controls/MyPHSpinEditView.h"

#include "controls/ParamInputCheck.h"
#include "core/BaseParamItem.h"
#include "core/ParameterHolderV3.h"
#include "core/TextFormat.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace {
constexpr double kNoLimit = 1e15; // the spin never clamps: the item's limits decide

void SendAssignmentWrong(QWidget* control, bool wrong, const QString& reason)
{
    if (QWidget* owner = control->parentWidget()) {
        TParamAssignmentWrongEvent e(wrong, reason);
        QApplication::sendEvent(owner, &e);
    }
}
} // namespace

TMyPHSpinEditCustom::TMyPHSpinEditCustom(QWidget* parent, bool aExternalSettings)
    : QDoubleSpinBox(parent)
    , FBinding(aExternalSettings)
    , FHintWindow(new TMyParamItemHintWindow(this))
{
    setRange(-kNoLimit, kNoLimit);
    setDecimals(FDecimalNumOrig);
    // A typed value is taken on Enter or on leaving, not at every digit.
    setKeyboardTracking(false);
    FBinding.OnRefresh = [this] { RefreshFromParameterItem(); };
    FBinding.OnSettingsChanged = [this] { CPHSettingsChanged(); };
    FBinding.OnItemBound = [this](TBaseParamItem* item) { FHintWindow->SetParameterItem(item); };
    FBinding.OnAssigmentValueWrong = [this](bool wrong) { SendAssignmentWrong(this, wrong, FLastRefusalReason); };
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double v) { Changed(v); });
}

TMyPHSpinEditCustom::~TMyPHSpinEditCustom()
{
    FBinding.OnAssigmentValueWrong = nullptr;
    FBinding.SetParameterHolder(nullptr);
}

void TMyPHSpinEditCustom::SetDecimal(int aDecimals)
{
    FDecimalNumOrig = aDecimals;
    if (!CPHSettings() || !CPHSettings()->CheckDecimalState())
        setDecimals(aDecimals);
}

void TMyPHSpinEditCustom::CPHSettingsChanged()
{
    FindParameterItem();
    RefreshFromParameterItem();
    if (TCompPHSettings* s = CPHSettings())
        FHintWindow->ApplySettings(*s->NotValidHintSettings());
    update();
}

void TMyPHSpinEditCustom::RefreshFromParameterItem()
{
    if (!FBinding.ParameterHolder() || FBinding.EventLocked())
        return;
    TBaseParamItem* item = FBinding.ParameterItem();
    if (!item) {
        const TPHControlBinding::TLock lock(FBinding);
        lineEdit()->setText(QStringLiteral("-"));
        return;
    }
    {
        const TPHControlBinding::TLock lock(FBinding);
        setReadOnly(item->ReadOnly());
        TCompPHSettings* s = CPHSettings();
        if (s) {
            const TCompPHSytleProperty* style =
                item->ValueValid() ? s->StyleSettings()->Valid() : s->StyleSettings()->NotValid();
            ApplyCompPHFont(this, style->Font());
            bool visible = !isHidden();
            bool enabled = isEnabled();
            ApplyBoundAccessRules(*s, *FBinding.ParameterHolder(), *item, visible, enabled);
            setVisible(visible);
            setEnabled(enabled);
        }
        FDisplayFormat = s && s->CustomFormatModeOn() ? s->CustomFormatSettings() : QString();
        const bool checkDecimals = s && s->CheckDecimalState();
        if (!s || !hasFocus())
            setSuffix(QString());
        double v = -1;
        switch (item->ParameterType()) {
        case pvt_Float:
            setDecimals(checkDecimals ? item->DecimalNum() : FDecimalNumOrig);
            item->GetValueAsFloat(v);
            break;
        case pvt_Integer:
        case pvt_Byte:
            setDecimals(checkDecimals ? 0 : FDecimalNumOrig);
            item->GetValueAsFloat(v);
            break;
        case pvt_String:
            break;
        }
        setValue(v);
        FLastValue = value();
        if (s && !hasFocus() && !UseExternalCPHSettings()) {
            const QString unit = BoundUnitSuffix(*s, *item);
            setSuffix(unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
        }
    }
    if (hasFocus())
        FHintWindow->ShowParamHint(FBinding);
    FLastRefusalReason.clear();
    SetAssigmentValueWrong(!item->ValueValid());
}

void TMyPHSpinEditCustom::Refused(const QString& aReason)
{
    FLastRefusalReason = aReason;
    SetAssigmentValueWrong(true);
    if (TCompPHSettings* s = CPHSettings())
        ApplyCompPHFont(this, s->StyleSettings()->NotValid()->Font());
    if (hasFocus())
        FHintWindow->ShowNotAssignedHint(FBinding, aReason);
}

double TMyPHSpinEditCustom::CheckValue(double aNewValue)
{
    TBaseParamItem* item = FBinding.ParameterItem();
    if (!FBinding.ParameterHolder() || !item)
        return aNewValue;
    FLastRefusalReason.clear();
    SetAssigmentValueWrong(false);
    if (item->ParameterType() == pvt_String)
        return FLastValue;
    if (!item->DisabledWrongValueAssigment())
        return aNewValue;
    const TParamInputAnswer answer = CheckParamInput(FBinding.ParameterHolder(), item, aNewValue, CPHSettings());
    if (answer.Taken) {
        FHintWindow->ReleaseNotAssignedHint(FBinding);
        return aNewValue;
    }
    Refused(answer.Reason);
    return FLastValue;
}

void TMyPHSpinEditCustom::stepBy(int steps)
{
    const double next = value() + steps * singleStep();
    const double taken = CheckValue(next);
    if (taken != value())
        setValue(taken);
}

void TMyPHSpinEditCustom::Changed(double aNewValue)
{
    if (FBinding.EventLocked())
        return;
    const double taken = CheckValue(aNewValue);
    if (taken != aNewValue) {
        // Refused: the spin keeps the value it had.
        const TPHControlBinding::TLock lock(FBinding);
        setValue(taken);
        return;
    }
    FLastValue = aNewValue;
    if (!CPHSettings() || CPHSettings()->ImmediatelyRefreshFromEdit())
        WriteValueToParameterItem();
    CallNotify(OnChange, this);
}

void TMyPHSpinEditCustom::WriteValueToParameterItem()
{
    TParameterHolderV3* holder = FBinding.ParameterHolder();
    TBaseParamItem* item = FBinding.ParameterItem();
    if (!holder || !item || FBinding.EventLocked() || !ItemWriteAllowed(CPHSettings(), *holder, *item))
        return;
    const int caret = lineEdit()->cursorPosition();
    FLastRefusalReason.clear();
    SetAssigmentValueWrong(false);
    const TParamInputAnswer answer = CheckParamInput(holder, item, value(), CPHSettings());
    if (!answer.Taken) {
        Refused(answer.Reason);
    } else {
        FHintWindow->ReleaseNotAssignedHint(FBinding);
        switch (item->ParameterType()) {
        case pvt_Float:
            static_cast<TFloatParamItem*>(item)->SetValue(value());
            break;
        case pvt_Integer:
            static_cast<TIntegerParamItem*>(item)->SetValue(int32_t(std::trunc(value())));
            break;
        case pvt_Byte:
            static_cast<TByteParamItem*>(item)->SetValue(uint8_t(int(std::trunc(value())) & 0xFF));
            break;
        case pvt_String:
            static_cast<TStringParamItem*>(item)->SetValue(cleanText());
            break;
        }
    }
    lineEdit()->setCursorPosition(caret);
}

QValidator::State TMyPHSpinEditCustom::validate(QString& input, int& pos) const
{
    // '.' and the locale's separator are the same key.
    const QChar sep = locale().decimalPoint().at(0);
    if (sep != QLatin1Char('.'))
        input.replace(QLatin1Char('.'), sep);
    return QDoubleSpinBox::validate(input, pos);
}

double TMyPHSpinEditCustom::valueFromText(const QString& text) const
{
    QString bare = text;
    if (!suffix().isEmpty() && bare.endsWith(suffix()))
        bare.chop(suffix().size());
    bare.remove(locale().groupSeparator());
    double v = 0;
    if (TryTextToFloat(bare, v, locale().decimalPoint().at(0)))
        return v;
    return QDoubleSpinBox::valueFromText(text);
}

QString TMyPHSpinEditCustom::textFromValue(double value) const
{
    if (!FDisplayFormat.isEmpty()) {
        TFormatSettings fs;
        fs.DecimalSeparator = locale().decimalPoint().at(0);
        return Format(FDisplayFormat, {value}, fs);
    }
    return QDoubleSpinBox::textFromValue(value);
}

void TMyPHSpinEditCustom::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        interpretText();
        if (CPHSettings() && !CPHSettings()->ImmediatelyRefreshFromEdit())
            WriteValueToParameterItem();
        e->accept();
        return;
    }
    QDoubleSpinBox::keyPressEvent(e);
}

void TMyPHSpinEditCustom::focusInEvent(QFocusEvent* e)
{
    QDoubleSpinBox::focusInEvent(e);
    FHintWindow->ShowParamHint(FBinding);
    const TPHControlBinding::TLock lock(FBinding);
    setSuffix(QString());
}

void TMyPHSpinEditCustom::focusOutEvent(QFocusEvent* e)
{
    QDoubleSpinBox::focusOutEvent(e);
    FHintWindow->ReleaseParamHint(FBinding);
    FHintWindow->ReleaseNotAssignedHint(FBinding);
    if (CPHSettings() && !CPHSettings()->ImmediatelyRefreshFromEdit())
        WriteValueToParameterItem();
    RefreshFromParameterItem();
}

void TMyPHSpinEditCustom::enterEvent(QEnterEvent* e)
{
    QDoubleSpinBox::enterEvent(e);
    if (!hasFocus())
        FHintWindow->ShowParamHint(FBinding);
}

void TMyPHSpinEditCustom::leaveEvent(QEvent* e)
{
    QDoubleSpinBox::leaveEvent(e);
    if (!hasFocus())
        FHintWindow->ReleaseParamHint(FBinding);
}
