/*
 * Builds a dialog with one page for each kind of value and takes one parameter item through it.
 * SetParameterItem keeps a pointer to the item, and FillFromItem picks and fills the page from the
 * view EditParameterViewOf returns. OkClick passes the edited value to ApplyEditedNumber or
 * ApplyEditedText and closes the dialog unless the value is refused. The item has to be set before
 * Execute, since Ok without one only rejects. The two menu actions change the item at once,
 * without waiting for Ok.
 */
#include "files/EditParameterForm.h"

#include "controls/NumberBoxView.h"
#include "core/MessageService.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cfloat>
#include <climits>

TEditParameterForm::TEditParameterForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("EditParameterForm"));
    setWindowTitle(tr("Edit parameter value"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("Parameters value"), this);
    auto* groupLayout = new QHBoxLayout(group);
    ParameterNevLabel = new QLabel(group);
    groupLayout->addWidget(ParameterNevLabel);
    ParameterItemDigitType_PageList = new QStackedWidget(group);
    groupLayout->addWidget(ParameterItemDigitType_PageList, 1);
    layout->addWidget(group);

    // Limits are checked on OK with a warning, so the edits themselves take any number.
    SingleValue_SPage = new QGroupBox(tr("Value"), ParameterItemDigitType_PageList);
    auto* singleRow = new QHBoxLayout(SingleValue_SPage);
    ParameterValueSingle_SpinEdit = new TNumberSpinBox(SingleValue_SPage);
    ParameterValueSingle_SpinEdit->setAlignment(Qt::AlignRight);
    // The item stores a float, so the box spans the float range, although it works in double.
    ParameterValueSingle_SpinEdit->setRange(-FLT_MAX, FLT_MAX);
    ParameterValueUnit_Label = new QLabel(SingleValue_SPage);
    singleRow->addWidget(ParameterValueSingle_SpinEdit, 1);
    singleRow->addWidget(ParameterValueUnit_Label);

    IntegerValue_SPage = new QWidget(ParameterItemDigitType_PageList);
    auto* integerRow = new QHBoxLayout(IntegerValue_SPage);
    ParameterValueInteger_SpinEdit = new TIntegerSpinBox(IntegerValue_SPage);
    ParameterValueInteger_SpinEdit->setAlignment(Qt::AlignRight);
    ParameterValueInteger_SpinEdit->setRange(INT_MIN, INT_MAX);
    ParameterValueUnit_Label2 = new QLabel(IntegerValue_SPage);
    integerRow->addWidget(ParameterValueInteger_SpinEdit, 1);
    integerRow->addWidget(ParameterValueUnit_Label2);

    StringValue_SPage = new QWidget(ParameterItemDigitType_PageList);
    auto* textRow = new QHBoxLayout(StringValue_SPage);
    StringValue_Edit = new QLineEdit(StringValue_SPage);
    textRow->addWidget(StringValue_Edit);

    ParameterItemDigitType_PageList->addWidget(SingleValue_SPage);
    ParameterItemDigitType_PageList->addWidget(IntegerValue_SPage);
    ParameterItemDigitType_PageList->addWidget(StringValue_SPage);

    FSetDefaultAction = new QAction(tr("Set to default value"), this);
    FSetLastAction = new QAction(tr("Set to last value"), this);
    connect(FSetDefaultAction, &QAction::triggered, this, [this] {
        // The actions exist from construction on, before an item is set, hence the check. The page
        // is filled again afterwards because the item changed behind the box.
        if (FParamItem) {
            FParamItem->ResetValueDefault();
            FillFromItem();
        }
    });
    connect(FSetLastAction, &QAction::triggered, this, [this] {
        if (FParamItem) {
            FParamItem->ResetValueToLastOkValue();
            FillFromItem();
        }
    });
    // Qt::ActionsContextMenu shows a widget's own actions as its menu. Only the number boxes get
    // them; the text edit keeps its standard menu.
    for (QWidget* spin : {static_cast<QWidget*>(ParameterValueSingle_SpinEdit), static_cast<QWidget*>(ParameterValueInteger_SpinEdit)}) {
        spin->setContextMenuPolicy(Qt::ActionsContextMenu);
        spin->addAction(FSetDefaultAction);
        spin->addAction(FSetLastAction);
    }
    // The filter sees a key before the edit does, which lets it take Enter away from the edit and
    // from the default button.
    for (QWidget* edit : {static_cast<QWidget*>(ParameterValueSingle_SpinEdit), static_cast<QWidget*>(ParameterValueInteger_SpinEdit),
                          static_cast<QWidget*>(StringValue_Edit)})
        edit->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OkGomb = new QPushButton(tr("Ok"), this);
    OkGomb->setDefault(true);
    CancelGomb = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(OkGomb);
    buttons->addWidget(CancelGomb);
    layout->addLayout(buttons);
    connect(OkGomb, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(CancelGomb, &QPushButton::clicked, this, &QDialog::reject);
}

void TEditParameterForm::SetParameterItem(TParameterItem* item)
{
    // Setting the same item again does nothing, so what the user has typed stays, and a value
    // changed elsewhere in that item is not read again.
    if (item == FParamItem)
        return;
    FParamItem = item;
    if (item)
        FParamOldVal = item->Value();
    // With a null item this returns at once and the widgets keep their last contents.
    FillFromItem();
}

int TEditParameterForm::Execute()
{
    return MessageService().ExecForm(this);
}

// The page is read from the stack, not from the item's type, so Ok always takes the value from the
// edit the user sees.
TEditParameterPage TEditParameterForm::ShownPage() const
{
    QWidget* page = ParameterItemDigitType_PageList->currentWidget();
    if (page == IntegerValue_SPage)
        return epp_IntegerValue;
    return page == StringValue_SPage ? epp_StringValue : epp_SingleValue;
}

void TEditParameterForm::FillFromItem()
{
    if (!FParamItem)
        return;
    const TEditParameterView v = EditParameterViewOf(*FParamItem);
    ParameterNevLabel->setText(v.NumberCaption);
    ParameterValueUnit_Label->setText(v.Unit);
    ParameterValueUnit_Label2->setText(v.Unit);
    switch (v.Page) {
    case epp_SingleValue:
        ParameterItemDigitType_PageList->setCurrentWidget(SingleValue_SPage);
        ParameterValueSingle_SpinEdit->setToolTip(v.Hint);
        // Decimals must come before the value, because QDoubleSpinBox rounds what it is given:
        // with 2 decimals still set, 1.234 would become 1.23, and raising them later would not
        // bring the 4 back.
        ParameterValueSingle_SpinEdit->setDecimals(v.Decimals);
        ParameterValueSingle_SpinEdit->setValue(v.Value);
        break;
    case epp_IntegerValue:
        ParameterItemDigitType_PageList->setCurrentWidget(IntegerValue_SPage);
        ParameterValueInteger_SpinEdit->setToolTip(v.Hint);
        // The value is limited while still a double, as converting one outside the int range is
        // undefined. 3000000000 becomes 2147483647.
        ParameterValueInteger_SpinEdit->setValue(int(qBound(double(INT_MIN), v.Value, double(INT_MAX))));
        break;
    case epp_StringValue:
        ParameterItemDigitType_PageList->setCurrentWidget(StringValue_SPage);
        StringValue_Edit->setToolTip(v.Hint);
        // The length is set before the text, since QLineEdit cuts text to it. A limit of 0 means
        // none, and 32767 is the default length of QLineEdit.
        StringValue_Edit->setMaxLength(v.MaxTextLength > 0 ? v.MaxTextLength : 32767);
        StringValue_Edit->setText(v.Text);
        break;
    }
}

QWidget* TEditParameterForm::ShownEdit() const
{
    switch (ShownPage()) {
    case epp_SingleValue: return ParameterValueSingle_SpinEdit;
    case epp_IntegerValue: return ParameterValueInteger_SpinEdit;
    case epp_StringValue: break;
    }
    return StringValue_Edit;
}

void TEditParameterForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus is set at each showing, because the page may differ from the last time and Enter may
    // have left the focus on Ok.
    ShownEdit()->setFocus();
    // Centres the dialog on the parent's top-level window, frame included. With that centre at
    // (500, 400) and a dialog of 200 by 100, whose own centre is (99, 49), it moves to (401, 351).
    if (parentWidget())
        move(parentWidget()->window()->frameGeometry().center() - rect().center());
}

bool TEditParameterForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main key as Key_Return and the keypad's as Key_Enter. Returning true ends
        // the event here, so the dialog does not press its default button for it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on to Ok; pressing it stays a choice of its own.
            OkGomb->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEditParameterForm::OkClick()
{
    if (!FParamItem) {
        reject();
        return;
    }
    TEditParameterResult result = epr_Unchanged;
    switch (ShownPage()) {
    case epp_SingleValue:
        // Takes over text that is typed but not yet turned into a value; without it value() could
        // still give the earlier number.
        ParameterValueSingle_SpinEdit->interpretText();
        result = ApplyEditedNumber(*FParamItem, ParameterValueSingle_SpinEdit->value());
        break;
    case epp_IntegerValue:
        ParameterValueInteger_SpinEdit->interpretText();
        result = ApplyEditedNumber(*FParamItem, ParameterValueInteger_SpinEdit->value());
        break;
    case epp_StringValue: result = ApplyEditedText(*FParamItem, StringValue_Edit->text()); break;
    }
    if (result == epr_NotAccepted) {
        // The dialog stays open, saying which values the parameter takes.
        ShowMessage(this, mk_Warning, EditParameterNotAcceptedText(*FParamItem));
        // The focus may be on Ok by now, so it goes back to the edit for another try.
        ShownEdit()->setFocus();
        return;
    }
    // A stored and an unchanged value both end here, so the dialog's result does not tell whether
    // the item changed.
    accept();
}
