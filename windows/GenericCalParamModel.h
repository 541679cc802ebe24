#pragma once
// The calibration parameters of a device's flat parameter table as the user
// calibration window lists them: the used items of the calibration groups
// that the user's level may see, with number, name, value, unit and status.
// A value is edited through the item's own assignment (its limits apply); a
// change that is taken checks the item, and the checked items are what a
// Send writes to the device.
#include "core/parametercontener.h"

#include <QAbstractTableModel>
#include <QList>

#include <cstdint>

class THART_ZorGeneric;

class TGenericCalParamModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum TColumn { colNumber, colName, colValue, colUnit, colStatus, colCount };
    // True for a row whose change is not sent yet (the view marks it).
    static constexpr int ChangedRole = Qt::UserRole + 1;

    TGenericCalParamModel(TParameterItems* items, uint8_t userLevel, QObject* parent = nullptr);

    static bool IsCalibrationGroup(TParamItemBesorolasType group);

    // Lists the items again (after a read, a send or a level change).
    void Refresh();
    void SetUserLevel(uint8_t level);
    TParameterItem* ItemAt(int row) const;
    int RowOfNumber(int number) const;
    // Listed items the user changed and not yet sent.
    int ChangedCount() const;
    bool Editable(const TParameterItem& item) const;
    // Marks every listed item the engine's table can hold for one read, in
    // the list and in the engine; everything else loses its read mark.
    int MarkForRead(THART_ZorGeneric& engine) const;
    // A parameter's row shows its item again.
    void ParameterChanged(int number);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QList<int> ListedIndexes() const;

    TParameterItems* FItems;
    uint8_t FUserLevel;
    QList<int> FRows; // indexes into FItems
};
