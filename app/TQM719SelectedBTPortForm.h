#pragma once
// "Selected Bluetooth Comport...": the Bluetooth port the modem is to use in
// Bluetooth serial mode. Entries are "caption=port name" lines.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

class TTQM719SelectedBTPortForm : public QDialog {
public:
    explicit TTQM719SelectedBTPortForm(QWidget* parent = nullptr);

    QString SelectedComPort() const { return FSelectedComPort; }
    // Also selects the entry with that port name (none when it is not listed).
    void SetSelectedComPort(const QString& port);
    QStringList ComPortItemsList() const { return FItems; }
    // Assigns the entries and selects the stored port again; an empty list clears both.
    void SetComPortItemsList(const QStringList& lines);
    QStringList ComPortItemsHintsList() const { return FHints; }
    void SetComPortItemsHintsList(const QStringList& hints);

    QPushButton* OkGomb;
    QPushButton* CancelGomb;
    QLabel* SelectedBTComPortCaptionLabel;
    QComboBox* SelectedBTComPortComboBox;
    QLabel* MsgLabel;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void OkGombClick();
    void SelectionChanged(int index);

    QString FSelectedComPort;
    QStringList FItems;
    QStringList FHints;
};
