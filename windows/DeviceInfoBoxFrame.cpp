/*
 * Shows a device's data as captioned, selectable labels beside a picture. The setters store a
 * value and write it to its label at once, except that a composed date text goes to the label
 * only. The picture is kept at its original size and scaled anew whenever it changes or the box is
 * resized.
 */
#include "windows/DeviceInfoBoxFrame.h"

#include "controls/ProgramIconsView.h"
#include "windows/DevIdentityValues.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The parent is passed to both labels because the grid belongs to no widget yet while the rows are
// added. The object name is what ShownText searches by.
QLabel* AddRow(QGridLayout* grid, int row, const QString& caption, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    auto* value = new QLabel(parent);
    value->setObjectName(name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(label, row, 0);
    grid->addWidget(value, row, 1);
    return value;
}

} // namespace

TDeviceInfoBox::TDeviceInfoBox(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("DeviceInfoBox"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(this);
    DeviceImage = new QLabel(this);
    DeviceImage->setAlignment(Qt::AlignCenter);
    // A column of its own; the picture follows the box's height, never the
    // other way round.
    DeviceImage->setFixedWidth(110);
    DeviceImage->setMinimumHeight(96);
    // Ignored keeps the label's size hint, which follows its pixmap, out of the height; a tall
    // scaled picture would otherwise hold the box open. The minimum of 96 remains the floor.
    DeviceImage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    layout->addWidget(DeviceImage);
    auto* grid = new QGridLayout;
    DeviceName_StaticText = AddRow(grid, 0, tr("Device:"), QStringLiteral("DeviceName_StaticText"), this);
    Devicemanufacturer_StaticText = AddRow(grid, 1, tr("Manufacturer:"), QStringLiteral("Devicemanufacturer_StaticText"), this);
    DeviceSerialNumber_StaticText = AddRow(grid, 2, tr("Serial Number:"), QStringLiteral("DeviceSerialNumber_StaticText"), this);
    DeviceDate_StaticText = AddRow(grid, 3, tr("Date:"), QStringLiteral("DeviceDate_StaticText"), this);
    DeviceHWVer_StaticText = AddRow(grid, 4, tr("HW Ver:"), QStringLiteral("DeviceHWVer_StaticText"), this);
    DeviceSWFWVer_StaticText = AddRow(grid, 5, tr("SW Ver:"), QStringLiteral("DeviceSWFWVer_StaticText"), this);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid, 1);
}

void TDeviceInfoBox::SetDeviceName(const QString& value)
{
    FDeviceName = value;
    DeviceName_StaticText->setText(value);
}

void TDeviceInfoBox::SetDeviceFactoryName(const QString& value)
{
    FDeviceManufactory = value;
    Devicemanufacturer_StaticText->setText(value);
}

void TDeviceInfoBox::SetDeviceSerialNumber(const QString& value)
{
    FDeviceSerialNum = value;
    DeviceSerialNumber_StaticText->setText(value);
}

void TDeviceInfoBox::SetDeviceDate(const QDate& value)
{
    // The date is stored even when it is invalid and the label therefore stays empty.
    FDeviceDate = value;
    DeviceDate_StaticText->setText(DeviceInfoDateText(value));
}

// DeviceDate() keeps its earlier value, so it can differ from the text shown until SetDeviceDate
// is called again.
void TDeviceInfoBox::SetDeviceDateText(const QString& text)
{
    DeviceDate_StaticText->setText(text);
}

void TDeviceInfoBox::SetDeviceHW_Version(const QString& value)
{
    FDeviceHWVerzio = value;
    DeviceHWVer_StaticText->setText(value);
}

void TDeviceInfoBox::SetDeviceSW_Version(const QString& value)
{
    FDeviceSWFWVerzio = value;
    DeviceSWFWVer_StaticText->setText(value);
}

void TDeviceInfoBox::SetDevicePicture(const QPixmap& picture)
{
    // Reset before the early return, so a picture given directly counts as no program picture even
    // if it is the one already shown.
    FPictureKind = dpk_None;
    // Equal cache keys mean the same pixmap, null ones included, and the smooth scaling is spared.
    if (picture.cacheKey() == FPicture.cacheKey())
        return;
    FPicture = picture;
    ScalePicture();
}

void TDeviceInfoBox::SetDevicePictureKind(TDevicePictureKind kind)
{
    SetDevicePicture(DevicePicturePixmap(kind));
    // Set after SetDevicePicture, which resets the kind to dpk_None.
    FPictureKind = kind;
}

QString TDeviceInfoBox::ShownText(const QString& controlName) const
{
    const auto* label = findChild<QLabel*>(controlName);
    // An unknown name gives the same empty text as an empty label.
    return label ? label->text() : QString();
}

void TDeviceInfoBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    ScalePicture();
}

void TDeviceInfoBox::ScalePicture()
{
    // Centred, proportional, stretched to the room the box gives it.
    if (FPicture.isNull()) {
        DeviceImage->clear();
        return;
    }
    // Scaled from the stored original, so repeated resizing does not add up losses. A 200 by 100
    // picture in a room of 110 by 96 becomes 110 by 55.
    DeviceImage->setPixmap(FPicture.scaled(DeviceImage->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
