/*
 * Declares a dialog that edits one item it does not own, on one of three pages. A caller sets the
 * item, calls Execute and then finds the new value in the item itself. The accessors hand out the
 * dialog's own widgets and actions, which are freed with it and must not be deleted by a caller.
 */
#pragma once
// "Edit parameter value": edits the value of one parameter of the flat
// parameter table, on a floating, an integer or a text page by its type.
#include "files/EditParameterValue.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;

class TEditParameterForm : public QDialog {
    Q_OBJECT
public:
    explicit TEditParameterForm(QWidget* owner = nullptr);

    TParameterItem* ParameterItem() const { return FParamItem; }
    // A different item fills the dialog.
    void SetParameterItem(TParameterItem* item);
    // Modal, through the message service.
    int Execute();

    TEditParameterPage ShownPage() const;
    QLabel* ParameterNumberLabel() const { return ParameterNevLabel; }
    QDoubleSpinBox* SingleEdit() const { return ParameterValueSingle_SpinEdit; }
    QSpinBox* IntegerEdit() const { return ParameterValueInteger_SpinEdit; }
    QLineEdit* TextEdit() const { return StringValue_Edit; }
    QLabel* SingleUnitLabel() const { return ParameterValueUnit_Label; }
    QPushButton* OkButton() const { return OkGomb; }
    QAction* SetToDefaultAction() const { return FSetDefaultAction; }
    QAction* SetToLastAction() const { return FSetLastAction; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the item again and overwrites whatever was typed; it does nothing without an item.
    void FillFromItem();
    void OkClick();
    QWidget* ShownEdit() const;

    QLabel* ParameterNevLabel = nullptr;
    QStackedWidget* ParameterItemDigitType_PageList = nullptr;
    QWidget* SingleValue_SPage = nullptr;
    QWidget* IntegerValue_SPage = nullptr;
    QWidget* StringValue_SPage = nullptr;
    QDoubleSpinBox* ParameterValueSingle_SpinEdit = nullptr;
    QLabel* ParameterValueUnit_Label = nullptr;
    QSpinBox* ParameterValueInteger_SpinEdit = nullptr;
    // A second unit label is needed because a widget can sit on one page only; both get the same
    // text.
    QLabel* ParameterValueUnit_Label2 = nullptr;
    QLineEdit* StringValue_Edit = nullptr;
    QPushButton* OkGomb = nullptr;
    QPushButton* CancelGomb = nullptr;
    // This action and the next are shared by the two number boxes.
    QAction* FSetDefaultAction = nullptr;
    QAction* FSetLastAction = nullptr;
    // Not owned and not watched: the item must live as long as the dialog may use it, or be
    // replaced through SetParameterItem first.
    TParameterItem* FParamItem = nullptr;
    float FParamOldVal = 0;
};
