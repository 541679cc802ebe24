#pragma once
// List model of a device's echo list: number, distance, amplitude with their
// units, status, and which echo is the selected peak.
#include "controls/BaseTableListModel.h"
#include "tables/EchoInfoStorageHolderComp.h"

using TEchoListLVItemModifyEvent = std::function<void(TObject* Sender, TEchoListItem* Item, bool& ModifySuccess)>;

enum TEchoListColumnTag : int { elTag_Distance = 1003, elTag_DistUnit, elTag_Amplitude, elTag_AmplUnit };

class TEchoListTLVShowValueValidSettings : public TCustomBaseTLVShowValueValidSettings {
public:
    // True only when the base flag and at least one of the two are set.
    bool ShowNotValidValue() const override
    {
        return BaseShowNotValidValue() && (FShowDistance || FShowAmplitude);
    }
    bool ShowNotValidDistanceValue() const { return FShowDistance; }
    void SetShowNotValidDistanceValue(bool v) { Set(FShowDistance, v); }
    bool ShowNotValidAmplitudeValue() const { return FShowAmplitude; }
    void SetShowNotValidAmplitudeValue(bool v) { Set(FShowAmplitude, v); }
    void Assign(const TCustomBaseTLVShowValueValidSettings& source) override;

private:
    bool FShowDistance = false;
    bool FShowAmplitude = false;
};

class TEchoListListModel : public TCustomBaseTableListModel {
    Q_OBJECT
public:
    explicit TEchoListListModel(QObject* parent = nullptr);

    TEchoInfoStorageHolder* EchoInfoStorageHolder() const { return FStorage.data(); }
    void SetEchoInfoStorageHolder(TEchoInfoStorageHolder* holder);
    TEchoListItems* EchoList() const { return dynamic_cast<TEchoListItems*>(Table()); }
    TEchoListItem* EchoAt(int row) const { return static_cast<TEchoListItem*>(ItemAt(row)); }
    TEchoListTLVShowValueValidSettings* EchoValueValidSettings() const
    {
        return static_cast<TEchoListTLVShowValueValidSettings*>(ValueValidVisibilitySettings());
    }

    void SetStatusColumnOn(bool on);
    void SetDecimalNum(int n) override;
    int DecimalNumDistance() const { return FDistanceDecimals; }
    void SetDecimalNumDistance(int n);
    int DecimalNumAmplitude() const { return FAmplitudeDecimals; }
    void SetDecimalNumAmplitude(int n);
    bool DifferentFormatSettings() const { return FDifferentFormatSettingsOn; }
    void SetDifferentFormatSettings(bool on) { FDifferentFormatSettingsOn = on; RepaintAll(); }

    QString CellText(int row, int tag) const override;
    bool IsSelectedPeak(int row) const override;

    TEchoListLVItemModifyEvent OnUserEditItem;
    TEchoListLVItemModifyEvent OnUserAddItem;
    TEchoListLVItemModifyEvent OnUserInsertItem;
    void EditItem(const TListSelection& sel) override;
    void AddNewItem(const TListSelection& sel) override;
    void InsertNewItem(const TListSelection& sel) override;

protected:
    std::unique_ptr<TCustomBaseTLVShowValueValidSettings> CreateValueValidVisibilitySettings() override;

private:
    QString ValueText(double value, bool valid, bool showFlag, const QString& ownFormat) const;
    void InitScratchEcho(TEchoListItem& e) const;
    bool Ask(const TEchoListLVItemModifyEvent& handler, TEchoListItem* scratch);

    QPointer<TEchoInfoStorageHolder> FStorage;
    QMetaObject::Connection FStorageGone;
    int FDistanceDecimals = 2;
    int FAmplitudeDecimals = 2;
    QString FDistanceFormat = DecimalFormat(2);
    QString FAmplitudeFormat = DecimalFormat(2);
    bool FDifferentFormatSettingsOn = false;
};
