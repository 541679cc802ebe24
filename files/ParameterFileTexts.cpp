#include "files/ParameterFileTexts.h"

#include "files/SaveAndLoader.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString Tr(const char* s)
{
    return QCoreApplication::translate("ParameterFileTexts", s);
}
} // namespace

QString ParameterSaveDialogFilter()
{
    return Tr("Parameters list file (*.par);;Parameters text list file (*.txt);;*.csv file (*.csv)");
}

QString ParameterOpenDialogFilter(bool withAllSupported)
{
    QString f = Tr("Parameters list file (*.par);;Parameters text list file (*.txt);;*.csv file (*.csv)");
    if (withAllSupported)
        f += Tr(";;All supported file (*.par *.txt *.csv)");
    return f + Tr(";;Any file (*)");
}

QString ParameterSaveFileNameByFilter(const QString& fileName, int filterIndex)
{
    const QString ext = filterIndex == 2 ? QStringLiteral(".txt")
        : filterIndex == 3               ? QStringLiteral(".csv")
                                         : QStringLiteral(".par");
    const QFileInfo info(fileName);
    if (info.suffix().isEmpty())
        return info.fileName().endsWith(QLatin1Char('.')) ? fileName.chopped(1) + ext : fileName + ext;
    return fileName.chopped(int(info.suffix().size()) + 1) + ext;
}

QString ParameterLoadErrorText(int code)
{
    switch (code) {
    case 0: return QString();
    case slerr::FileMissing: return Tr("The file does not exist or is empty.");
    case slerr::ReadFailed: return Tr("The file cannot be read or parsed.");
    case slerr::BadTextHeader: return Tr("The header lines of the file are not those of a parameter file.");
    case slerr::NoItemButAnnounced: return Tr("No parameter could be read, although the file announces some.");
    case slerr::NoItemNoneAnnounced: return Tr("The file holds no parameter.");
    case slerr::MoreThanAnnounced: return Tr("The file holds more parameters than its header announces.");
    case slerr::FewerThanAnnounced: return Tr("The file holds fewer parameters than its header announces.");
    case slerr::NoCountInHeader: return Tr("The header of the file gives no parameter count.");
    case slerr::NothingTaken: return Tr("No parameter of the file could be taken over.");
    case slerr::NoDataElement: return Tr("The parameter data of the file is missing.");
    case slerr::NoRootElement: return Tr("The file is not a parameter file.");
    case slerr::NoItemNoCount: return Tr("No parameter could be read from the file.");
    case slerr::BadRow: return Tr("A parameter of the file cannot be read.");
    case slerr::ValueOutOfRange: return Tr("A value of the file is out of the range a parameter can hold.");
    case slerr::RepeatedItem: return Tr("The file names a parameter more than once.");
    case slerr::TooManyItems: return Tr("The file holds more parameters than the device has.");
    case slerr::HeaderRefused: return Tr("The header of the file is missing or not accepted.");
    case slerr::UnknownForm: return Tr("The file format is unknown!");
    case slerr::NoFileName: return Tr("No file name was given.");
    case slerr::CrcMismatch: return Tr("The checksum of the file does not match its contents.");
    case slerr::DeviceMismatch: return Tr("The file belongs to another device type; loading was not continued.");
    case slerr::ApplyCheckFailed: return Tr("The loaded parameters did not pass the check before applying.");
    default: return Tr("Unknown error.");
    }
}

QString ParameterSaveErrorText(int code)
{
    switch (code) {
    case 0: return QString();
    case slerr::NoFileName: return Tr("No file name was given.");
    case slerr::NoHolder: return Tr("There is no parameter table to save.");
    case slerr::HolderEmpty: return Tr("The parameter table is empty.");
    case slerr::NothingSelected: return Tr("No parameter is selected for saving.");
    case slerr::FewerWritten: return Tr("Fewer parameters were written than selected.");
    case slerr::MoreWritten: return Tr("More parameters were written than selected.");
    case slerr::FileExists: return Tr("The file exists and overwriting was not allowed.");
    case slerr::WriteFailed: return Tr("The file could not be written; an existing file is unchanged.");
    default: return Tr("Unknown error.");
    }
}

QString ParameterLoadFailedMessage(int code)
{
    if (code == slerr::UnknownForm)
        return Tr("The file format is unknown!\r\nCould not load data!");
    return Tr("File load error (%1)!\r\n%2").arg(code).arg(ParameterLoadErrorText(code));
}

QString ParameterSaveFailedMessage(int code, int saved)
{
    return Tr("Error while save parameters! (Saved num: %1)\r\n%2")
        .arg(saved, 2, 10, QLatin1Char('0'))
        .arg(ParameterSaveErrorText(code));
}

QString ParameterSavedMessage(int saved)
{
    return Tr("The parameters saved successfully done! (Saved num: %1)").arg(saved, 2, 10, QLatin1Char('0'));
}
