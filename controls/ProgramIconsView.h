#pragma once
// The program's own pictures as Qt images, loaded once from the resources.
#include "controls/ProgramPictures.h"

#include <QIcon>
#include <QPixmap>

// A null pixmap or icon when the name is unknown.
QPixmap ProgramPixmap(const QString& aName);
QIcon ProgramIcon(const QString& aName);

QPixmap StateImagePixmap(int aKind);
QPixmap ListStateImagePixmap(int aIndex);
QPixmap ParameterStateImagePixmap(int aIndex);
QPixmap DevicePicturePixmap(TDevicePictureKind aKind);
