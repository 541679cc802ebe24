#pragma once
// List model of the setting points of one threshold curve (main threshold or
// mask): name, enabled text and the values chosen by the column settings.
#include "controls/BaseTableListModel.h"
#include "tables/ThresholdSettingsItems.h"

enum TShowColumnsSetting {
    SColSet_ADCValue, SColSet_AmplitudeValue, SColSet_DistCoarseValue, SColSet_WidthCoarse,
    SColSet_WidthCoarseIfTypeIsMaskThItem, SColSet_Distance, SColSet_DistanceWidth,
    SColSet_DistanceWidthIfTypeIsMaskThItem
};
using TShowColumnsSettings = uint8_t; // bit k = member k
constexpr TShowColumnsSettings SColBit(TShowColumnsSetting s) { return uint8_t(1u << s); }

enum TThresholdColumnTag : int {
    tsTag_Name = 1001, tsTag_Enabled, tsTag_ADCValue, tsTag_Amplitude, tsTag_AmplUnit, tsTag_DistCoarse,
    tsTag_WidthCoarse, tsTag_Distance, tsTag_DistUnit, tsTag_DistanceWidth
};

using TThresholdSettingsLVItemModifyEvent = std::function<void(
    TObject* Sender, TThresholdSettingsItem* Item, bool& ModifySuccess, TShowColumnsSettings aAktShowColumnsSettings)>;

class TThresholdSettingsListModel : public TMyCustomListModel {
    Q_OBJECT
public:
    explicit TThresholdSettingsListModel(QObject* parent = nullptr);
    ~TThresholdSettingsListModel() override;

    TThresholdSettings* ThresholdSettingsHolder() const { return FHolder.data(); }
    void SetThresholdSettingsHolder(TThresholdSettings* holder);
    TThresholdSettingsItems* Points() const { return FHolder ? FHolder->ThresholdSettingsItems() : nullptr; }
    TThresholdSettingsItem* PointAt(int row) const;
    bool HasTable() const override { return Points() != nullptr; }

    TShowColumnsSettings ShowColumnsSettings() const { return FShowColumns; }
    void SetShowColumnsSettings(TShowColumnsSettings set);
    bool ShowNotValid() const { return FShowNotValid; }
    void SetShowNotValid(bool on);
    const QString& EnabledValueStr() const { return FEnabledValueStr; }
    void SetEnabledValueStr(const QString& s);
    const QString& DisabledValueStr() const { return FDisabledValueStr; }
    void SetDisabledValueStr(const QString& s);
    // As the echo and programming windows use their lists: the main threshold's
    // points with ADC value and distance, the mask's also with their width;
    // "Edit item" hands the point itself to the editor.
    void SetUpForWindow(bool maskThreshold);
    bool OnlineValueEditModeOn() const { return FOnlineValueEditModeOn; }
    void SetOnlineValueEditModeOn(bool on) { FOnlineValueEditModeOn = on; }
    TCustomBaseTLVShowValueValidSettings* ValueValidVisibilitySettings() { return &FValueValid; }

    int ImageIndex_ItemValueChanged = 3;
    int ImageIndex_ItemOkDownloaded = 0;
    int ImageIndex_ItemOk = 1;
    int ImageIndex_ItemValueWrong = 2;

    int RowCount() const override;
    QString CellText(int row, int tag) const override;
    int ImageIndex(int row) const override;
    QString RowKeyText(int row) const override;
    bool RowChecked(int row) const override;
    void SetRowChecked(int row, bool checked) override;

    // Whether the points hold values read from the device or a file; while
    // it says no, a row shows its name only: no value, no mark. Unset: known.
    std::function<bool()> ValuesKnown;
    bool PointValuesKnown() const { return !ValuesKnown || ValuesKnown(); }
    // The answer of ValuesKnown may have changed: the rows are drawn again.
    void ValuesKnownChanged() { RepaintAll(); }

    TThresholdSettingsLVItemModifyEvent OnUserEditItem;
    TThresholdSettingsLVItemModifyEvent OnUserAddItem;
    TThresholdSettingsLVItemModifyEvent OnUserInsertItem;
    void UpdateEditModePopupMenuItems(const TListSelection& sel) override;
    void EditItem(const TListSelection& sel) override;
    void AddNewItem(const TListSelection& sel) override;
    void InsertNewItem(const TListSelection& sel) override;
    void DeleteItems(const TListSelection& sel) override;

private:
    void ConnectLink();
    bool RowsShown() const { return FShowNotValid || !FHolder || FHolder->Valid(); }
    // A width cell: the value, or "-" for a point outside the mask when only mask points show it.
    bool MaskOnlyHides(const TThresholdSettingsItem* p, TShowColumnsSetting all, TShowColumnsSetting maskOnly) const;
    bool Ask(const TThresholdSettingsLVItemModifyEvent& handler, TThresholdSettingsItem* item);

    QPointer<TThresholdSettings> FHolder;
    QMetaObject::Connection FHolderGone;
    std::unique_ptr<TThresholdSettingsItemsEventLink> FLink;
    TCustomBaseTLVShowValueValidSettings FValueValid;
    TShowColumnsSettings FShowColumns = 0;
    bool FShowNotValid = true;
    QString FEnabledValueStr;
    QString FDisabledValueStr;
    bool FOnlineValueEditModeOn = false;
};
