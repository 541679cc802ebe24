/*
 * Shows the values of the engine's measurement block as rows of text. The constructor builds the
 * rows in a fixed order, and MeasValueUpdate and ValueText both depend on those indexes. Each
 * update rewrites all rows, then the relay box if the block is of the maker's own kind.
 */
#include "devices/HARTZorGenericMeasWForm.h"

#include "core/TextFormat.h"

#include "hart/HARTZorGenMBlock.h"
#include "windows/MeasValueFieldView.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace {

// NaN gives a bare "-" without the unit. An empty unit would leave a space at the end, which
// trimmed() takes off.
QString ValueWithUnit(float value, const QString& unit)
{
    if (std::isnan(value))
        return QStringLiteral("-");
    // The user's decimal separator, as every number the windows show.
    return QStringLiteral("%1 %2").arg(BoxNumberText(double(value), 3, SystemDecimalSeparator()), unit).trimmed();
}

} // namespace

THARTZorGenericMeasWForm::THARTZorGenericMeasWForm(THART_Generic* engine, int MyNodeID, int MyDevID, int mwLeft,
                                                   int mwTop, int mwWidth, int mwHeight)
    : TGenericMeasWFormGenGraphic(engine, MyNodeID, MyDevID, mwLeft, mwTop, mwWidth, mwHeight)
{
    auto* form = new QFormLayout;
    const char* captions[6] = { QT_TR_NOOP("PV:"), QT_TR_NOOP("SV:"), QT_TR_NOOP("TV:"),
                                QT_TR_NOOP("QV:"), QT_TR_NOOP("Current:"), QT_TR_NOOP("Percent:") };
    QFont big = font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    for (size_t i = 0; i < FValues.size(); ++i) {
        FValues[i] = new TMeasValueField(QStringLiteral("-"), MeasurementsGroup);
        if (i == 0)
            FValues[i]->setFont(big);
        form->addRow(tr(captions[i]), FValues[i]);
    }
    FStatus = new TMeasValueField(QString(), MeasurementsGroup);
    form->addRow(tr("Status:"), FStatus);
    MeasurementsLayout()->addLayout(form);
    // Must come after the rows and FStatus exist, because the update writes to them without a null
    // test.
    MeasValueUpdate();
}

void THARTZorGenericMeasWForm::MeasValueUpdate()
{
    const THART_Generic* engine = Engine();
    const THART_GenericMeasBlock* block = engine ? engine->MeasBlock() : nullptr;
    // Without a block the rows keep their last texts.
    if (!block)
        return;
    FValues[0]->setText(ValueWithUnit(block->PV(), block->PVUnit()));
    FValues[1]->setText(ValueWithUnit(block->SV(), block->SVUnit()));
    FValues[2]->setText(ValueWithUnit(block->TV(), block->TVUnit()));
    FValues[3]->setText(ValueWithUnit(block->QV(), block->QVUnit()));
    FValues[4]->setText(ValueWithUnit(block->Current(), QStringLiteral("mA")));
    FValues[5]->setText(ValueWithUnit(block->Percent(), QStringLiteral("%")));
    FStatus->setText(block->StatusStateInStr());
    if (const auto* zor = dynamic_cast<const THART_ZorGenericMeasBlock*>(block)) {
        // The box is switched only when the relay's presence changes, while its label is written
        // at each update.
        if (zor->RelayPresent() != RelayBoxOn())
            SetRelayBoxOn(zor->RelayPresent());
        RelayStateLabel->setText(zor->RelayStateInStr());
    }
}

QString THARTZorGenericMeasWForm::ValueText(int row) const
{
    // The range is tested on the signed row before the cast; -1 or 6 gives an empty string.
    return row >= 0 && row < int(FValues.size()) ? FValues[size_t(row)]->text() : QString();
}
