#pragma once
// The read-only box of the device page: name, manufacturer, serial number,
// date, hardware and software version, and a picture. The model windows set
// name, manufacturer and picture; the windows fill the rest.
#include "controls/ProgramPictures.h"

#include <QDate>
#include <QFrame>
#include <QPixmap>

class QLabel;

class TDeviceInfoBox : public QFrame {
    Q_OBJECT
public:
    explicit TDeviceInfoBox(QWidget* parent = nullptr);

    const QString& DeviceName() const { return FDeviceName; }
    void SetDeviceName(const QString& value);
    const QString& DeviceFactoryName() const { return FDeviceManufactory; }
    void SetDeviceFactoryName(const QString& value);
    const QString& DeviceSerialNumber() const { return FDeviceSerialNum; }
    void SetDeviceSerialNumber(const QString& value);
    const QDate& DeviceDate() const { return FDeviceDate; }
    // Shown as a short date; an empty text when it cannot be written.
    void SetDeviceDate(const QDate& value);
    // Shows the text as it is (the maker's window composes its own).
    void SetDeviceDateText(const QString& text);
    const QString& DeviceHW_Version() const { return FDeviceHWVerzio; }
    void SetDeviceHW_Version(const QString& value);
    const QString& DeviceSW_Version() const { return FDeviceSWFWVerzio; }
    void SetDeviceSW_Version(const QString& value);
    QPixmap DevicePicture() const { return FPicture; }
    void SetDevicePicture(const QPixmap& picture);
    // One of the program's own device pictures; dpk_None clears the picture.
    TDevicePictureKind DevicePictureKind() const { return FPictureKind; }
    void SetDevicePictureKind(TDevicePictureKind kind);

    QString ShownText(const QString& controlName) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ScalePicture();

    QLabel* DeviceName_StaticText = nullptr;
    QLabel* Devicemanufacturer_StaticText = nullptr;
    QLabel* DeviceSerialNumber_StaticText = nullptr;
    QLabel* DeviceDate_StaticText = nullptr;
    QLabel* DeviceHWVer_StaticText = nullptr;
    QLabel* DeviceSWFWVer_StaticText = nullptr;
    QLabel* DeviceImage = nullptr;
    QString FDeviceName;
    QString FDeviceSerialNum;
    QString FDeviceManufactory;
    QString FDeviceHWVerzio;
    QString FDeviceSWFWVerzio;
    QDate FDeviceDate;
    QPixmap FPicture;
    TDevicePictureKind FPictureKind = dpk_None;
};
