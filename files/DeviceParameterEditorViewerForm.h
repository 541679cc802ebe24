#pragma once
// "Device parameter Editor and Viewer": the parameter editor without a device.
// It keeps a device object of its own, chosen by the identity in the loaded
// file (or by hand), so that a file is checked against and applied to the
// built-in parameter list of its model.
#include "files/DeviceParameterEditorForm.h"

#include <memory>
#include <optional>

class TParameterItem;
class TZorModelValueNames;

class TDeviceParameterEditorViewerForm : public TDeviceParameterEditorForm {
    Q_OBJECT
public:
    explicit TDeviceParameterEditorViewerForm(QWidget* owner = nullptr);
    ~TDeviceParameterEditorViewerForm() override;

    void ShowDeviceType(const TDeviceIdentData* identity) override;
    // Loads the file into the viewer (never to a device): 1 when it was read,
    // applied or waiting for the user's choice, else 0.
    int LoadFromFile(bool aDownloadModeOn, const QString& aFileName) override;
    int SaveToFile(const QString&) override { return 0; }
    bool ReadParametersFromDevice() override { return false; }
    bool DownloadParametersToDevice() override { return false; }

    bool UserSelectDeviceTypeEnabled() const { return FUserSelectDeviceTypeEnabled; }
    void SetUserSelectDeviceTypeEnabled(bool value);
    bool AutomaticSelection() const { return FAutomatikusKeszulekValasztas; }
    // The device object the viewer made (null: none).
    TDev_HartGeneric* MyDevice() const { return FMyAktDevice.get(); }
    // Presses Apply of the model choice.
    void ApplyModelChoice();

    // The node class for a maker's model; null for other manufacturers.
    static std::unique_ptr<TDev_HartGeneric> CreateModelNode(uint16_t factoryID, uint16_t typeID);

protected:
    void LoadedDeviceInfo(const TDeviceIdentData* loaded) override;
    void FileLoadStarted() override { FLoadInProgress = true; }
    void FileLoadEnded(bool taken) override;
    void LoadingDeviceInfoMatching(const TDeviceIdentData* selected, const TDeviceIdentData* loaded,
                                   bool& match) override;

private:
    void UseDevice(std::unique_ptr<TDev_HartGeneric> device, const TDeviceIdentData* identity);
    // Before a file read whole is applied, the list's units go back to its
    // model's: a unit the file carries where it stands then replaces them,
    // and none is left from an earlier file.
    void ModelUnitsBack();
    // A value by the names its model's pages give it (empty: the number).
    QString ModelValueName(const TParameterItem& item);

    std::unique_ptr<TDev_HartGeneric> FMyAktDevice;
    // The device object a file load replaced, kept until the file is taken
    // (then it goes) or refused (then it comes back).
    bool FLoadInProgress = false;
    std::optional<std::unique_ptr<TDev_HartGeneric>> FDeviceBeforeLoad;
    bool FAutomatikusKeszulekValasztas = true;
    bool FUserSelectDeviceTypeEnabled = false;
    bool FChosenByHand = false;
    std::unique_ptr<TZorModelValueNames> FValueNames;
};
