#pragma once
// The rows of the flat parameter table's check lists (the parameters frame of
// the programming windows and the parameter editor's list): their texts,
// checks, groups and looks, and the row commands that need no pixels. In group
// view the model puts a heading row before each group's rows.
#include "core/parametercontener.h"

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

// Which list the rows belong to: they differ in the unit heading, the status
// texts and which statuses count as good.
enum TParameterRowsStyle { prs_ParametersFrame, prs_ListFrame };

// Roles the view draws by.
enum TParameterRowsRole : int {
    prm_Bold = Qt::UserRole + 1, // bool
    prm_Color,                   // TParameterRowsColor
    prm_StateImage,              // state image index (caption column)
    prm_Heading,                 // true on a group heading
};
enum TParameterRowsColor { prc_Normal, prc_Red, prc_Blue };

struct TParameterRow {
    TParameterItem* Item = nullptr; // not owned; the table outlives its rows
    int Number = -1;
    QString Caption;
    QString Value;
    QString Unit;
    QString Status;
    QString Access;  // "RDO" or empty
    QString Changed; // "*" or empty
    int Group = -1;  // 0..4, -1: none
    bool Checked = false;
    bool Service = false;
    int StateImage = 0;
};

class TParameterRowsModel : public QAbstractTableModel {
public:
    enum { colCaption, colValue, colUnit, colStatus, colCount };
    static constexpr int kGroupCount = 5;

    explicit TParameterRowsModel(TParameterRowsStyle style, QObject* parent = nullptr);

    // Row texts -------------------------------------------------------------------------
    // Value column: texts and floating values as their text, integers truncated
    // with at least four digits.
    static QString ValueText(const TParameterItem& item);
    // The same after a value report: four-character items as a number with three decimals.
    static QString ReportedValueText(const TParameterItem& item);
    static QString CaptionOf(const TParameterItem& item);
    static QString AccessMark(const TParameterItem& item, uint8_t userLevel);
    static int GroupIndexOf(TParamItemBesorolasType group, TParameterRowsStyle style);
    static QString GroupCaption(int group);
    // Status text of a loaded parameter by its status index (the list's texts).
    static QString StatusTextOf(const TParameterItem& item);
    static int StateImageOf(int statusIndex);
    // Warnings of a parameter the user may not change.
    static QString ReadOnlyWarning(int number);
    static QString NotEditableWarning(int number);
    static QString EditRefusalText(const TParameterItem& item);
    // A row for one item; status and changed mark are left to the caller.
    TParameterRow RowOf(TParameterItem& item, uint8_t userLevel) const;

    // Rows ----------------------------------------------------------------------------
    void Clear();
    int Count() const { return int(FRows.size()); }
    const TParameterRow& Row(int i) const { return FRows[size_t(i)]; }
    // Changes a row's texts; the view is told.
    void SetRow(int i, const TParameterRow& row);
    int AddRow(const TParameterRow& row);
    int RowOfItem(const TParameterItem* item) const;
    int RowOfNumber(int number) const;
    void SetRowChecked(int i, bool on);
    int CheckedCount() const;
    // Bulk changes: one notice per changed row, then OnRowChecked for each.
    void CheckAll(bool on);
    void InvertChecks();
    void CheckOnlyGroup(int group);
    // A whole rebuild is one reset of the view.
    void BeginRebuild();
    void EndRebuild();

    void SetGroupView(bool on);
    // The model row of a parameter row and back (-1: a heading row or none).
    int ModelRowOf(int row) const;
    int RowAt(int modelRow) const;
    bool IsHeading(int modelRow) const { return RowAt(modelRow) < 0 && modelRow >= 0 && modelRow < rowCount(); }

    // Looks: a bad status is bold red, a changed row bold, a service row blue.
    bool StatusIsBad(const TParameterRow& row) const;
    bool RowBold(int i) const;
    bool RowRed(int i) const;
    bool RowBlue(int i) const;

    // The user changed a row's check (not the bulk commands' own changes).
    std::function<void(int row, bool checked)> OnRowChecked;
    // The value's name where its rows show values by name (empty: the number).
    std::function<QString(const TParameterItem&)> ValueNameOf;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void Relayout();
    void RowDataChanged(int i);

    TParameterRowsStyle FStyle;
    std::vector<TParameterRow> FRows;
    bool FGroupView = true;
    bool FRebuilding = false;
    // Model rows: parameter row index, or -1 - group for a heading.
    std::vector<int> FLayout;
};

// Parameter numbers the device's byte-wide commands can carry.
constexpr bool ParameterNumberFitsByte(int number) { return number >= 0 && number <= 255; }
