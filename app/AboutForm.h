#pragma once
// The about box: picture, version, date and the customer-service address.
#include <QDialog>

class QLabel;

inline constexpr const char* kCustomerServiceEMail = "service@tarvo2.example";

class TAboutForm : public QDialog {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* owner = nullptr);

    // Filled from the main form each time the box is shown.
    void SetVersionAndDate(const QString& version, const QString& date);
    QString VersionText() const;
    QString DateText() const;

protected:
    // Escape closes with OK as the button does.
    void reject() override { accept(); }

private:
    QLabel* FVersionLabel = nullptr;
    QLabel* FDateLabel = nullptr;
};
