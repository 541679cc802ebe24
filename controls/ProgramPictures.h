#pragma once
// Where the program's own pictures live in the resources: action and tree
// icons, the state images of the bound controls and list views, and the
// device pictures of the info boxes. Names only; loading is the windows' job.
// Kept free of the parameter model's headers: the windows of the older
// model include this too.
#include "devices/DeviceModels.h"

#include <QString>
#include <cstdint>
#include <vector>

enum TProgramPictureGroup { ppg_Icon, ppg_StateImage, ppg_ListMark, ppg_ParameterMark, ppg_DevicePicture };

struct TProgramPicture {
    const char* Name;
    TProgramPictureGroup Group;
    int Width;
    int Height;
};

// Every picture the windows use, in a fixed order.
const std::vector<TProgramPicture>& ProgramPictures();
// The resource path of a named picture; empty when the name is unknown.
QString ProgramPicturePath(const QString& aName);

// The bound controls' state image of a TMyImageIndexType (tmi_Empty 0 to
// tmi_Insecure 4); empty for any other value.
QString StateImagePath(int aKind);
// The row mark of the table list views by image index (0 valid and in the
// device, 1 valid, 2 wrong, 3 and 4 changed, 5 not initialised); empty otherwise.
QString ListStateImagePath(int aIndex);
// The row mark of the parameter list by state image index (1 applied, 2 ok,
// 3 not in the device, 5 refused, 7 read-only, 8 saved); empty for no mark.
QString ParameterStateImagePath(int aIndex);

QString DevicePicturePath(TDevicePictureKind aKind);
// The picture of a device by its identity: the maker's models as their
// descriptors say (Tessamount-labelled when the window is), other maker
// devices get the maker's generic picture, anything else the generic HART one.
TDevicePictureKind DevicePictureKindFor(uint8_t aManufacturer, uint8_t aDeviceType, bool aTessamountLabel);
