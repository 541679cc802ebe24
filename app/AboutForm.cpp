#include "app/AboutForm.h"

#include "app/SplashScreenForm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutForm::TAboutForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(tr("About"));
    auto* picture = new QLabel(this);
    picture->setPixmap(TarvoPicture(QSize(360, 150)));

    FVersionLabel = new QLabel(this);
    FDateLabel = new QLabel(this);
    auto* mail = new QLabel(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(QLatin1String(kCustomerServiceEMail)), this);
    mail->setObjectName(QStringLiteral("MailLink"));
    mail->setTextFormat(Qt::RichText);
    mail->setOpenExternalLinks(true);

    auto* info = new QGridLayout;
    info->addWidget(new QLabel(tr("Version:"), this), 0, 0);
    info->addWidget(FVersionLabel, 0, 1);
    info->addWidget(new QLabel(tr("Date:"), this), 1, 0);
    info->addWidget(FDateLabel, 1, 1);
    info->addWidget(mail, 2, 0, 1, 2);
    info->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(info);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutForm::SetVersionAndDate(const QString& version, const QString& date)
{
    FVersionLabel->setText(version);
    FDateLabel->setText(date);
}

QString TAboutForm::VersionText() const { return FVersionLabel->text(); }
QString TAboutForm::DateText() const { return FDateLabel->text(); }
