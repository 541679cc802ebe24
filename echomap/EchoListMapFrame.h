/*
 * Declares the page that ties three things together: the echo list, the request controls and a
 * separately created diagram form. A request leaves through OnGetButton, which carries the sender
 * and nothing else, so mode and interval are read back through the AutoRefresh accessors. The
 * diagram form works in the other direction through the save/load interfaces: it calls the page's
 * file methods, and the page keeps a plain pointer to the form's event side. The storage holder
 * and the device data belong to others and are merely watched, while the event link and the
 * diagram form are owned here.
 */
#pragma once
// The echo page of the model programming windows: the device's echo list,
// the Get button with auto refresh (request codes to the host through
// OnGetButton; the host runs the reads and calls StopLekeres), the echo-data
// files and the echo diagram window that a model page creates.
#include "echomap/EchoListMapRules.h"
#include "echomap/EchoListMapSaveLoadIntf.h"
#include "hart/DeviceIdentData.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QSpinBox;
class QToolButton;
class QWidget;
class TBaseListMapWForm;
class TBaseTableEventLinks;
class TEchoInfoStorageHolder;
class TEchoListListView;

using TEchoFrameNotifyEvent = std::function<void(QObject* Sender)>;

// QWidget has to stay the first base, because moc expects the QObject-derived class there. The
// interface's destructor is protected, so the page cannot be deleted through an
// IEchoListMapSaveLoadSettingsIntf pointer.
class TEchoListMapFrame : public QWidget, public IEchoListMapSaveLoadSettingsIntf {
    Q_OBJECT
public:
    explicit TEchoListMapFrame(QWidget* parent = nullptr);
    // Defined out of line, since the unique_ptr members point to classes that are only
    // forward-declared here and need their full type to be deleted.
    ~TEchoListMapFrame() override;

    // Test it before calling: an unset std::function throws std::bad_function_call.
    TEchoFrameNotifyEvent OnGetButton;
    int AutoRefreshModeIndex() const { return FAutoRefreshModeIndex; }
    int AutoRefreshTimeValue() const;

    TEchoInfoStorageHolder* EchoInfoStorageHolder() const { return FEchoInfoStorageHolder.data(); }
    void SetEchoInfoStorageHolder(TEchoInfoStorageHolder* holder);
    // Null while there is no diagram form. Ownership stays with the page, so a caller must not
    // delete the result.
    TBaseListMapWForm* EchoListMapDiagramForm() const { return FEchoListMapDiagramForm.get(); }
    // Stored only; not owned.
    TDeviceIdentData* DeviceInfo() const { return FDeviceInfo.data(); }
    void SetDeviceInfo(TDeviceIdentData* info) { FDeviceInfo = info; }
    uint8_t UserSecurityLevel() const { return FUserSecurityLevel; }
    void SetUserSecurityLevel(uint8_t level);
    bool ShowNoiseSeriesOnInDiagram() const;
    void SetShowNoiseSeriesOnInDiagram(bool on);
    bool RefreshEnabled() const;
    void SetRefreshEnabled(bool on);
    bool EchoMapPossibleUseEnabled() const;
    void SetEchoMapPossibleUseEnabled(bool on);

    void StopLekeres();
    bool IsEchoMapDiagramShowing() const;
    void ShowEchoMapDiagram();
    void CloseAndFreeEchoMapDiagram();

    // IEchoListMapSaveLoadSettingsIntf
    int SaveEchoDataToFile(const QString& fileName, bool interactive) override;
    int LoadEchoDataFromFile(const QString& fileName, bool interactive) override;
    // The pointer is neither owned nor watched, so whoever registers must pass null before the
    // object dies.
    void SetSaveLoadEventIntf(IEchoListMapSaveLoadEventIntf* intf) override { FEchoListMapSLSettingsEventIntf = intf; }
    void SetSaveFullDiagnostic(bool on) override;
    bool GetSaveFullDiagnostic() const override;
    void SetSaveToFileEnabled(bool on) override;
    void SetLoadFromFileEnabled(bool on) override;
    bool SaveToFileEnabled() const override;
    bool LoadFromFileEnabled() const override;
    bool SaveToFileVisible() const override;
    bool LoadFromFileVisible() const override;

    // The file dialogs (the message service runs them).
    QString AskEchoFileName(bool save);

    QLabel* WarningMsgEchoDrawNotSupportedLabel = nullptr;
    QWidget* AttentionInfoPanel = nullptr;
    TEchoListListView* EchoListLV = nullptr;
    QToolButton* EchoMapLekerGomb = nullptr;
    QCheckBox* AutoRefreshCheckBox = nullptr;
    QSpinBox* AutoRefreshTimeValueSPE = nullptr;
    QLabel* AutoRefreshUnitLabel = nullptr;
    QCheckBox* OnlyEchoListCheckBox = nullptr;
    QCheckBox* SaveFullDiagnosticCheckBox = nullptr;
    QAction* Action_GetEchoFromDev = nullptr;
    QAction* Action_AutoRefresh = nullptr;
    QAction* Action_LoadOnlyEchoList = nullptr;
    QAction* Action_EchoSaveToFile = nullptr;
    QAction* Action_EchoLoadFromFile = nullptr;
    QAction* Action_SaveEchoDataWithExtendedData = nullptr;
    QAction* Action_ShowDiagram = nullptr;

protected:
    // The form's owner is a unique_ptr, so an override has to return a heap object that nobody
    // else deletes.
    virtual TBaseListMapWForm* CreateEchoListMapDiagramForm();
    virtual void UserSecurityLevelChanged(uint8_t) {}

private:
    void BuildControls();
    void GetEchoFromDev();
    void AutoRefreshChanged();
    void OnlyEchoListChanged();
    void UpdateSaveState();
    void SetAutoRefreshLocked(bool locked);

    int FAutoRefreshModeIndex = 0;
    bool FDiagramShowNoiseSeriesOnInDiagram = true;
    bool FDiagramRefreshEnabled = false;
    QPointer<TEchoInfoStorageHolder> FEchoInfoStorageHolder;
    std::unique_ptr<TBaseTableEventLinks> FEchoListEventLink;
    // Destroyed before FEchoListEventLink (reverse order of declaration), and both go before the
    // QWidget base deletes the child controls.
    std::unique_ptr<TBaseListMapWForm> FEchoListMapDiagramForm;
    QPointer<TDeviceIdentData> FDeviceInfo;
    IEchoListMapSaveLoadEventIntf* FEchoListMapSLSettingsEventIntf = nullptr;
    uint8_t FUserSecurityLevel = 17;
};
