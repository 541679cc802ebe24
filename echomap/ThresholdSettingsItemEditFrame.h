#pragma once
// The point editor at the top of the echo windows: edits the threshold point
// picked on the chart with immediate effect on the curve, and the four
// info parameters that move the whole curve (P04, P05, P34, P35). The
// buttons run the host window's actions; sending is the host's business.
#include "echomap/ThresholdEditSpinsView.h"
#include "windows/PrgSendPlan.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;

class TThresholdSettingsItemEditFrame : public QWidget {
    Q_OBJECT
public:
    explicit TThresholdSettingsItemEditFrame(QWidget* owner = nullptr);
    ~TThresholdSettingsItemEditFrame() override;

    // Not owned; a point that is freed drops out by itself.
    TThresholdSettingsItem* ThresholdSettingsItem() const { return FThresholdSettingsItem; }
    void SetThresholdSettingsItem(TThresholdSettingsItem* item);
    TEchoInfoStorageHolder* EchoInfoStorageHolder() const { return FEchoInfoStorageHolder.data(); }
    void SetEchoInfoStorageHolder(TEchoInfoStorageHolder* holder);
    bool EditAllFieldsEnabled() const { return FEditAllFieldsEnabled; }
    void SetEditAllFieldsEnabled(bool on);
    bool MainThresholdOffsetEditEnabled() const { return FMainThresholdOffsetEditEnabled; }
    void SetMainThresholdOffsetEditEnabled(bool on);
    // Shows the interface offset edit with its caption.
    void SetInterfaceOffsetVisible(bool on);
    // The curve-wide edits into the info parameters (the host's apply-offset
    // action calls it, then sends what is marked for download).
    // Only values read from the device or typed go (ApplyCurveWideEdits).
    bool ApplyToParamItemsTo(bool aAllItem);
    // The send rules' refusals of what ApplyToParamItemsTo would send now
    // (distances beyond the sensor's limits); empty when it may go.
    QStringList CurveWideSendRefusals(const TPrgSensorLimits& limits) const;
    // A distance the sensor's limits bound would go, and the limits are not known.
    bool CurveWideSensorLimitsUnread(const TPrgSensorLimits& limits) const;
    // A host that keeps one value per parameter (the programming window): a
    // typed curve-wide value goes there as its edit ends (P04, P05, P34; the
    // interface offset as P35 by its read scale), and the items show what
    // the host holds. Without one, Apply writes the items (ApplyToParamItemsTo).
    using TCurveWideValueStore = std::function<void(int number, double value)>;
    void SetCurveWideValueStore(TCurveWideValueStore store) { FStore = std::move(store); }
    bool HasCurveWideValueStore() const { return bool(FStore); }
    // Every value typed and not yet stored goes to the host's store.
    void StoreTypedValues();
    // A host action as a button of the frame.
    QPushButton* AddHostAction(QAction* action);
    // The width the editor needs with every row shown.
    int WidestRowWidth(bool withInterfaceOffset) const;

    QWidget* TopTopPanel = nullptr;
    QLabel* NotSelectedLabel = nullptr;
    QDoubleSpinBox* MainTHOffsetValueSPE = nullptr;
    QDoubleSpinBox* DevP04ParamValueSPE = nullptr;
    QDoubleSpinBox* DevP05ParamValueSPE = nullptr;
    QDoubleSpinBox* IntfMainTHOffsetValueSPE = nullptr;
    QLabel* IntfMainTHOffsetCaption = nullptr;
    QPushButton* MainTHOffsetValueApplyGomb = nullptr;
    QWidget* TopPanel1 = nullptr;
    QLabel* SelectedThresholdItemNameValueLabel = nullptr;
    QCheckBox* EnabledCheckBox = nullptr;
    QCheckBox* LockedOnCheckBox = nullptr;
    QWidget* TopPanel2 = nullptr;
    QSpinBox* ADCValueSPE = nullptr;
    // The level the device will hold for the ADC value, or why it cannot.
    QLabel* DeviceADCValueLabel = nullptr;
    QDoubleSpinBox* DistanceSPE = nullptr;
    QLabel* DistWidthCaption = nullptr;
    QDoubleSpinBox* DistWidthSPE = nullptr;
    QWidget* TopPanel3 = nullptr;
    QDoubleSpinBox* AmplitudeSPE = nullptr;
    QSpinBox* DistCoarseValueSPE = nullptr;
    QLabel* WithCoarseCaption = nullptr;
    QSpinBox* WithCoarseValueSPE = nullptr;

private:
    void BuildControls();
    void ShowPointPanels();
    void RefreshControls();
    void ControlChanged();
    TThresholdPointEditControls Controls() const;
    TThresholdLevelCheck CheckADCValue() const;
    void ShowADCCheck(const TThresholdLevelCheck& check);
    void RefreshInfoValues();
    void ApplyOffsetEnables();
    void LinkInfoItems(bool on);
    TCurveWideEditValues CurveWideValues() const;
    void StoreTyped(bool TCurveWideTyped::*which);

    TThresholdSettingsItem* FThresholdSettingsItem = nullptr;
    std::unique_ptr<TThresholdSettingsItemEventLink> FThresholdSettingsItemEventLink;
    QPointer<TEchoInfoStorageHolder> FEchoInfoStorageHolder;
    bool FEditAllFieldsEnabled = false;
    bool FUpdateProgress = false;
    bool FUpdateInfoParamsProgress = false;
    bool FAutoApplyToEnabled = true;
    bool FMainThresholdOffsetEditEnabled = false;
    TCurveWideParamItems FItems;
    TCurveWideTyped FTyped;
    std::unique_ptr<TEchomapInfoParamItemEventLink> FInfoLinks[6];
    QHBoxLayout* FButtonsLayout = nullptr;
    TCurveWideValueStore FStore;
};
