#pragma once
// The scan dialog a node window shows while its network detects devices: the
// current step, a progress bar and one cell per polling address.
#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

class TScanningNetworkForm : public QDialog {
public:
    explicit TScanningNetworkForm(QWidget* owner = nullptr);

    // max_poz+1 empty address cells; progress 0 of max_poz.
    void InitState(int max_poz);
    // state: 0 searching "__", 1 not found "xx", 2 found (the address).
    void UpdateLabelsAndProgressBar(const QString& message_label, int progress_pos, int found_device_state);
    void UpdateLabels(const QString& message_label);
    void ShowFormCenterOnOwner();
    // The Abort button (and Escape).
    void AbortClick();

    QString FoundDeviceStr() const { return FFoundDeviceStr; }
    QString MessageText() const;
    int ProgressPosition() const;
    int ProgressMaximum() const;
    QPushButton* AbortButton() const { return ScanningNetworkAbortGomb; }

    std::function<void(QObject* Sender)> OnAbortNetworkScanning;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void ShowCells();

    QString FFoundDeviceStr;
    QGroupBox* FGroupBox = nullptr;
    QLabel* ScanningNetworkLabel = nullptr;
    QLabel* KeremVarjonLabel = nullptr;
    QLabel* MessageScanningLabel = nullptr;
    QLabel* FoundDeviceMsgLabel = nullptr;
    QProgressBar* ScanningNetworkProgressBar = nullptr;
    QPushButton* ScanningNetworkAbortGomb = nullptr;
};
