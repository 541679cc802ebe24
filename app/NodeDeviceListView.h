#pragma once
// The node window's device list: one row per device with its identity, state
// colours, status text and the tick that opens its measuring window, and the
// edit field that opens over a cell for in-place editing. It shows; the node
// window and its parts decide.
#include "app/NodeDeviceListRows.h"
#include "app/NodeInPlaceEditing.h"

#include <QTreeWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QValidator;
class TBaseHARTNetwork;
class THART_Generic;
struct TDevice;

class TNodeDeviceListView : public QTreeWidget {
public:
    explicit TNodeDeviceListView(QWidget* parent);

    int RowCount() const { return topLevelItemCount(); }
    QString CellText(int row, TDeviceListColumn column) const;
    // Changes a cell without it counting as the user's change.
    void SetCellText(int row, TDeviceListColumn column, const QString& text);
    TDeviceRowState RowState(int row) const;
    void SetRowState(int row, TDeviceRowState state);
    // A row the actions may work on: its device answered with a usable ID and
    // the network still holds it.
    bool IsUsableRow(int row, const TBaseHARTNetwork* network) const;
    // A state with what goes with it: Valid clears a conflict's status text,
    // a conflict clears the tick and says so in the status.
    void MarkRow(int row, TDeviceRowState state);
    // The status text of a row in an address conflict.
    static QString ConflictText();
    void MarkRows(const std::vector<TDeviceRowMark>& marks);
    // The status text; a device allowed with a zero ID says so after it.
    void SetRowStatusText(int row, const QString& text);
    bool RowChecked(int row) const;
    void SetRowChecked(int row, bool checked);
    bool AnyRowChecked() const;
    std::vector<int> CheckedRows() const;
    int SelectedRow() const;
    // The rows as the address rules see them.
    std::vector<TDeviceRowAddress> RowAddresses() const;

    // Appends a row for a found device; returns its row.
    int AddDeviceRow(const TDevice& dev, TDeviceRowState state);
    // Writes the cells whose column shows the device's identity (dcw_Identity),
    // each with its column's text.
    void ShowIdentity(int row, const THART_Generic* engine);
    void ShowTagDescriptorDate(int row, const THART_Generic* engine);
    // One cell with its column's text of the engine's device.
    void ShowCell(int row, TDeviceListColumn column, const THART_Generic* engine);
    void ClearRows();
    // Widens the identity columns to their texts.
    void FitColumns();
    void FitColumn(TDeviceListColumn column);

    // The grey, untickable look of a network whose modem went away.
    void SetModemErrorLook(bool on);

    // The edit field over a cell.
    QLineEdit* EditField() const { return FEdit; }
    void ShowEditField(int row, TDeviceListColumn column);
    void HideEditField();

    // Whether a row may be ticked; a refused tick is taken back.
    std::function<bool(int row)> CanTickRow;
    std::function<void(int row, bool ticked)> OnRowTicked;
    // Enter, Escape and leaving the edit field.
    std::function<void()> OnEditCommit;
    std::function<void()> OnEditCancel;
    std::function<void()> OnEditFocusLost;

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ItemChanged(QTreeWidgetItem* item, int column);
    void RepaintRow(int row);

    QLineEdit* FEdit = nullptr;
    QValidator* FTextForm = nullptr; // the edit field's over a text cell
    bool FQuiet = false;
    bool FModemErrorLook = false;
};
