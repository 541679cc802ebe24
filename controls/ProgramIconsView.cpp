#include "controls/ProgramIconsView.h"

#include <QPixmapCache>

namespace {

QPixmap LoadPath(const QString& aPath)
{
    if (aPath.isEmpty())
        return {};
    QPixmap pixmap;
    if (!QPixmapCache::find(aPath, &pixmap) && pixmap.load(aPath))
        QPixmapCache::insert(aPath, pixmap);
    return pixmap;
}

} // namespace

QPixmap ProgramPixmap(const QString& aName)
{
    return LoadPath(ProgramPicturePath(aName));
}

QIcon ProgramIcon(const QString& aName)
{
    const QPixmap pixmap = ProgramPixmap(aName);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QPixmap StateImagePixmap(int aKind)
{
    return LoadPath(StateImagePath(aKind));
}

QPixmap ListStateImagePixmap(int aIndex)
{
    return LoadPath(ListStateImagePath(aIndex));
}

QPixmap ParameterStateImagePixmap(int aIndex)
{
    return LoadPath(ParameterStateImagePath(aIndex));
}

QPixmap DevicePicturePixmap(TDevicePictureKind aKind)
{
    return LoadPath(DevicePicturePath(aKind));
}
