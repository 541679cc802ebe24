#pragma once
// The second-generation table frames the model windows use: the list with a
// unit panel on top, in which the user gives source values as a distance or a
// level and output values as a volume or a free volume, in units of their own;
// the frame computes the device values with the maximum distance (P4) and the
// total tank volume (P47). The on/off frame enables the table only while the
// device's linearisation mode (digit D of P40) is on; the last one adds the
// device and file buttons.
#include "core/CompPHSettings.h"
#include "files/VMTListV3Frame.h"
#include "files/VMTUserDataConvert.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class TMyPHComboBox;
class TMyPHSpinEditCustom;
class TParameterHolderV3;
class THARTValueConverter;

// Panel parameter settings that report their item's changes.
class TVMTPanelParamSettings : public TParameterHolderOneParamSettings {
public:
    using TParameterHolderOneParamSettings::TParameterHolderOneParamSettings;
    std::function<void()> OnItemValueChanged;
    void RefreshFromParameter() override
    {
        if (OnItemValueChanged)
            OnItemValueChanged();
    }
};

class TVMTListWTPanel_FrameV3 : public TVMTList_FrameV3 {
    Q_OBJECT
public:
    explicit TVMTListWTPanel_FrameV3(QWidget* parent = nullptr);
    ~TVMTListWTPanel_FrameV3() override;

    TParameterHolderV3* ParameterHolder() const { return FParameterHolder.data(); }
    void SetParameterHolder(TParameterHolderV3* value);
    // Set it after VMT_Holders: the table takes it too.
    THARTValueConverter* ValueConverter() const { return FValueConverter.data(); }
    void SetValueConverter(THARTValueConverter* value);
    bool EnabledUserDataEditMode() const { return FEnabledUserDataEditMode; }
    void SetEnabledUserDataEditMode(bool value);

    TVMTPanelParamSettings* InputValSetParamSettings() const { return FInputValSetParamSettings; }
    TVMTPanelParamSettings* OutputValSetParamSettings() const { return FOutputValSetParamSettings; }
    TVMTPanelParamSettings* InputValueUnitParamSettings() const { return FInputValueUnitParamSettings; }
    TVMTPanelParamSettings* OutputVolumeValueUnitParamSettings() const { return FOutputVolumeValueUnitParamSettings; }
    TVMTPanelParamSettings* MaxDistValueParamSettings() const { return FMaxDistValueParamSettings; }
    TVMTPanelParamSettings* TotalVolumeValueParamSettings() const { return FTotalVolumeValueParamSettings; }

    virtual bool CalcDevDataFromUserData(bool StopOnError);
    virtual bool CalcUserDataFromDevData(bool StopOnError);
    // "Calc. table values": the conversion with its message, which says what
    // stood in the way when it failed.
    void CalcTableValues();
    void BindPanelControls();
    // With the unit panel, the check also asks whether the device values are
    // those of the values typed, and speaks of the values typed.
    bool CheckVMTTable(int& ErrorCode, int& ErrorHely) override;
    // The host says where a device column's unit comes from and what changes
    // it (a TVMTColumn; vmtcInput or vmtcOutput): added to a reason that names it.
    std::function<QString(int column)> DeviceUnitOrigin;

    QWidget* TopVMTPanel = nullptr;
    QPushButton* VMTCalcGomb = nullptr;
    TMyPHSpinEditCustom* TotalTankVolumeSPE = nullptr;
    TMyPHComboBox* SourceOszlopSettingseComboBox = nullptr;
    TMyPHComboBox* SourceUnitPHComboBox = nullptr;
    TMyPHComboBox* OutputOszlopSettingsComboBox = nullptr;
    TMyPHComboBox* OutputUnitPHComboBox = nullptr;
    QCheckBox* AutoConvertByUnitCodeSourceUnitCheckBox = nullptr;
    QCheckBox* AutoConvertByUnitCodeOutputUnitCheckBox = nullptr;
    QCheckBox* AutoSendVMTAfterCalcSuccessCheckBox = nullptr;
    QCheckBox* ShowDeviceVMTDataFieldsOnCheckBox = nullptr;

protected:
    virtual void ParameterHolderChanged() { BindPanelControls(); }
    void DoVMTHolderEndDownload() override;
    // A file's points are read as the device's are: the panel shows the
    // table's user units, and user values the file did not carry are worked
    // out from the device values.
    void TableLoaded() override;
    void DoListEnabledChanged(bool on) override;
    QString CheckDetail(int ErrorCode, int ErrorHely) const override;
    void PointEdited(TVMTableItem_V3* item, TVMTDataMode editedIn) override;
    // A point the device confirmed as given in device values shows them in the user's units.
    void PointChanged(TVMTableItem_V3* item) override;
    bool ShowsUserValues() const override;
    // The point the device kept gets its user values, as after a read.
    void DeleteAllConfirmed() override;
    void UserColumnUnitChanged(bool source);

private:
    // Why nothing can be calculated: a parameter of the unit panel is missing.
    static QString PanelValuesUnknownText();
    TVMTPanelParamSettings* MakeSettings(int number, int index);
    // A calculation's reason with the host's word on the device column it names.
    QString ReasonText(const TVMTCalcOutcome& why) const;
    // The first valid point whose device values are not those of its values
    // typed (1-based; 0 when every one is), or the reason they cannot be
    // worked out; false in the latter case.
    bool FirstUncalculatedPoint(const TVMTableItems_V3* t, const TVMTUnitPanelValues& v, int& point,
                                TVMTCalcOutcome& why) const;
    QString NotCalculatedText(int point) const;
    // The user values of a point given in device values, worked out of them;
    // unknown (not valid) where they cannot be.
    void ShowDeviceValuesInUserUnits(TVMTableItem_V3* item);
    // The panel reset from the table and, unless user values are known, the
    // user values worked out from the device values (unknown where they cannot be).
    void TakeTableIntoPanel(TVMTableItems_V3* t, bool userValuesKnown);
    // A user column in a unit its unit box does not offer takes the box's
    // unit again (no conversion); true when one did.
    bool KeepOfferedUserUnits(TVMTableItems_V3* t);

    QPointer<TParameterHolderV3> FParameterHolder;
    QPointer<THARTValueConverter> FValueConverter;
    bool FEnabledUserDataEditMode = false;
    bool FBelsoCalcProcessing = false;
    bool FSelfUpdatingProgressing = false;
    TVMTCalcOutcome FLastCalc;
    TVMTPanelParamSettings* FInputValSetParamSettings = nullptr;
    TVMTPanelParamSettings* FOutputValSetParamSettings = nullptr;
    TVMTPanelParamSettings* FInputValueUnitParamSettings = nullptr;
    TVMTPanelParamSettings* FOutputVolumeValueUnitParamSettings = nullptr;
    TVMTPanelParamSettings* FMaxDistValueParamSettings = nullptr;
    TVMTPanelParamSettings* FTotalVolumeValueParamSettings = nullptr;
};

class TVMT_OnOffListWTP_FrameV3 : public TVMTListWTPanel_FrameV3 {
    Q_OBJECT
public:
    explicit TVMT_OnOffListWTP_FrameV3(QWidget* parent = nullptr);

    bool MsgLabelVisible() const { return FMsgLabelVisible; }
    void SetMsgLabelVisible(bool value) { FMsgLabelVisible = value; }
    // Digit D of P40 shown again (the hidden box follows the parameter).
    void VMTOnStateChanged();
    // The caption of the calculation mode's box, as the page shows it.
    static QString CalculationModeCaption();

protected:
    void ParameterHolderChanged() override;

public:
    TMyPHComboBox* CalculationModeVMTOnOff = nullptr;
    QWidget* Top0MsgGroupBox = nullptr;
    QLabel* MsgLabel = nullptr;
    QCheckBox* VMTOnStateCheckBox = nullptr;

private:
    bool FMsgLabelVisible = true;
    TVMTPanelParamSettings* FCalcModeParamSettings = nullptr;
};

class TVMT_OnOffWitRPanelListWTP_FrameV3 : public TVMT_OnOffListWTP_FrameV3 {
    Q_OBJECT
public:
    explicit TVMT_OnOffWitRPanelListWTP_FrameV3(QWidget* parent = nullptr);
};
