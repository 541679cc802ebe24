#pragma once
// THARTGenericProfilePrgWForm: the programming window with a second, simple
// face. Basic mode shows the pages of its own page stack in the tree,
// advanced mode the generic pages; a switch button goes between them. It adds
// saving and loading the settings to and from a file (the maker's window does
// the work), a Refresh button, the service-level login keys and the bracket
// around loading settings from a file.
#include "windows/HARTGenericPrgWindowForm.h"
#include "windows/ServiceLevelLogin.h"

class QAction;
class QCheckBox;

class THARTGenericProfilePrgWForm : public THARTGenericPrgWForm {
    Q_OBJECT
public:
    THARTGenericProfilePrgWForm(THART_Generic* engine, TBaseHARTNetwork* network, TParameterHolder* aParameterHolder,
                                QWidget* parent = nullptr);

    bool ProfileModeOn() const { return FProfileModeOn; }
    void SetProfileModeOn(bool on);
    // True: basic mode; false: advanced mode.
    bool BasicAdvancedMode() const { return FBasicAdvancedMode; }
    void SetBasicAdvancedMode(bool basic);
    bool ProfileModeSwitchEnabled() const { return FProfileSwitchEn; }
    void SetProfileModeSwitchEnabled(bool on);
    bool ProfileModeSwitchVisible() const { return FProfileSwitchVisble; }
    void SetProfileModeSwitchVisible(bool on);
    bool DownloadDeviceSettingsButtonOn() const { return FDeviceSettingsDownloadGombVisible; }
    void SetDownloadDeviceSettingsButtonOn(bool on);
    bool DownloadDeviceSettingsButtonEnabled() const { return FDeviceSettingsDownloadGombEn; }
    void SetDownloadDeviceSettingsButtonEnabled(bool on);
    bool ShowProfileModeStateInCaption() const { return FShowModeStateInCaption; }
    void SetShowProfileModeStateInCaption(bool on);
    bool EnabledUserSecurityLevelChange() const { return FEnabledUserSecurityLevelChange; }
    void SetEnabledUserSecurityLevelChange(bool on) { FEnabledUserSecurityLevelChange = on; }
    void SetSuperUserSecurityLevelPossible(bool on) { FPossible.SuperUser = on; }
    void SetCalUserSecurityLevelPossible(bool on) { FPossible.CalUser = on; }
    void SetServiceUserSecurityLevelPossible(bool on) { FPossible.ServiceUser = on; }
    // The digests the login checks against (the program reads them from its settings file).
    void SetServiceLevelPasswords(const TServiceLevelPasswords& passwords) { FPasswords = passwords; }
    bool LastDevSettingsLoadFromFileIsOk() const { return FLastDevSettingsLoadFromFileIsOk; }

    void BeginLoadFileUpdate() { FLoadFile.Begin(); }
    void EndLoadFileUpdate() { FLoadFile.End(); }
    bool IsLoadFileUpdating() const { return FLoadFile.Updating(); }
    bool ServiceLevelLogin();
    bool FileActionsVisible() const;

    void UpdateDeviceAllFields() override;

    QWidget* ProfileModeTabSheet = nullptr;
    QStackedWidget* ProfileMode_BasicModePageControl = nullptr;
    QPushButton* ProfileModeSwitchButton = nullptr;
    QPushButton* LoadDeviceSettingsFromFileGomb = nullptr;
    QPushButton* SaveDeviceSettingsToFileGomb = nullptr;
    QPushButton* DownloadDeviceSettingsFromDeviceGomb = nullptr;
    QCheckBox* SaveAllParametersCheckBox = nullptr;
    QAction* Action_LoadSettingsFromFile = nullptr;
    QAction* Action_SaveSettingsToFile = nullptr;
    QAction* Action_SaveAllParameters = nullptr;

public slots:
    void ProfileModeSwitchButtonClick();

protected:
    // A page of the basic face; Tag -1 keeps it out of the tree.
    int AddBasicPage(QWidget* page, const QString& caption, int tag = 0, const QString& hint = QString());
    virtual void RefreshBasicModeFields() {}
    virtual void RefreshAdvancedModeFields() {}
    virtual void SaveSettingsToFile() = 0;
    virtual void LoadSettingsFromFile() = 0;
    virtual void DoBeginLoadFileUpdate() {}
    virtual void DoEndLoadFileUpdate() {}
    void SetLastDevSettingsLoadFromFileIsOk(bool ok) { FLastDevSettingsLoadFromFileIsOk = ok; }

    void UserSecurityLevelChanged(uint8_t level) override;
    void ShowPageOfNode(QTreeWidgetItem* item) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyProfileMode();
    void BuildBasicTree(int selectNode);
    int RememberedTreeIndex(int fallback) const;
    void UpdateModeInCaption();
    void ApplyFileActionsVisibility();

    std::vector<TPrgPage> FBasicPages;
    bool FProfileModeOn = false;
    bool FShowModeStateInCaption = false;
    bool FProfileSwitchEn = true;
    bool FProfileSwitchVisble = false;
    bool FBasicAdvancedMode = false;
    bool FDeviceSettingsDownloadGombVisible = false;
    bool FDeviceSettingsDownloadGombEn = false;
    int FLastItemIndexATBasicMode = 1;
    int FLastItemIndexATAdvancedMode = 1;
    bool FEnabledUserSecurityLevelChange = false;
    TServiceLevelPossible FPossible;
    TServiceLevelPasswords FPasswords;
    bool FLastDevSettingsLoadFromFileIsOk = false;
    TLoadFileUpdateCounter FLoadFile;
};
