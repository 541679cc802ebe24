#include "files/ParameterFileTexts.h"

#include "core/FileNames.h"
#include "files/ParameterSaveAndLoader.h"

#include <QCoreApplication>

namespace {
QString TrParameterFileTexts(const char* s)
{
    return QCoreApplication::translate("ParameterFileTexts", s);
}
} // namespace

QString ParameterSaveDialogFilter()
{
    return FileFormFilters(TParameterSaveAndLoader::Forms(), "ParameterFileTexts").join(QStringLiteral(";;"));
}

QString ParameterOpenDialogFilter(bool withAllSupported)
{
    QStringList f = FileFormFilters(TParameterSaveAndLoader::Forms(), "ParameterFileTexts");
    if (withAllSupported)
        f << TrParameterFileTexts("All supported file") + QLatin1Char(' ') + FileFormPatterns(TParameterSaveAndLoader::Forms());
    f << TrParameterFileTexts("Any file (*)");
    return f.join(QStringLiteral(";;"));
}

QString ParameterSaveFileNameByFilter(const QString& fileName, int filterIndex)
{
    return FileNameWithExtension(fileName, QLatin1String(FileFormOfFilter(TParameterSaveAndLoader::Forms(), filterIndex).Extension));
}

QString ParameterFileExtension()
{
    return QLatin1String(FileFormRowOf(TParameterSaveAndLoader::Forms(), ff_SysDef)->Extension);
}

QString ParameterLoadErrorText(int code)
{
    switch (code) {
    case 0: return QString();
    case slerr::FileMissing: return TrParameterFileTexts("The file does not exist or is empty.");
    case slerr::ReadFailed: return TrParameterFileTexts("The file cannot be read or parsed.");
    case slerr::BadTextHeader: return TrParameterFileTexts("The header lines of the file are not those of a parameter file.");
    case slerr::NoItemButAnnounced: return TrParameterFileTexts("No parameter could be read, although the file announces some.");
    case slerr::NoItemNoneAnnounced: return TrParameterFileTexts("The file holds no parameter.");
    case slerr::MoreThanAnnounced: return TrParameterFileTexts("The file holds more parameters than its header announces.");
    case slerr::FewerThanAnnounced: return TrParameterFileTexts("The file holds fewer parameters than its header announces.");
    case slerr::NoCountInHeader: return TrParameterFileTexts("The header of the file gives no parameter count.");
    case slerr::NothingTaken: return TrParameterFileTexts("No parameter of the file could be taken over.");
    case slerr::NoDataElement: return TrParameterFileTexts("The parameter data of the file is missing.");
    case slerr::NoRootElement: return TrParameterFileTexts("The file is not a parameter file.");
    case slerr::NoItemNoCount: return TrParameterFileTexts("No parameter could be read from the file.");
    case slerr::BadRow: return TrParameterFileTexts("A parameter of the file cannot be read.");
    case slerr::ValueOutOfRange: return TrParameterFileTexts("A value of the file is out of the range a parameter can hold.");
    case slerr::RepeatedItem: return TrParameterFileTexts("The file names a parameter more than once.");
    case slerr::TooManyItems: return TrParameterFileTexts("The file holds more parameters than the device has.");
    case slerr::LineTooLong: return TrParameterFileTexts("The file is no parameter file, or it is damaged.");
    case slerr::CutOffRow: return TrParameterFileTexts("The last line of the file is not whole.");
    case slerr::HeaderRefused: return TrParameterFileTexts("The header of the file is missing or not accepted.");
    case slerr::UnknownForm: return TrParameterFileTexts("The file format is unknown!");
    case slerr::NoFileName: return TrParameterFileTexts("No file name was given.");
    case slerr::CrcMismatch: return TrParameterFileTexts("The checksum of the file does not match its contents.");
    case slerr::DeviceMismatch: return TrParameterFileTexts("The file belongs to another device type; loading was not continued.");
    case slerr::ApplyCheckFailed: return TrParameterFileTexts("The loaded parameters did not pass the check before applying.");
    default: return TrParameterFileTexts("Unknown error.");
    }
}

QString ParameterSaveErrorText(int code)
{
    switch (code) {
    case 0: return QString();
    case slerr::NoFileName: return TrParameterFileTexts("No file name was given.");
    case slerr::NoHolder: return TrParameterFileTexts("There is no parameter table to save.");
    case slerr::HolderEmpty: return TrParameterFileTexts("The parameter table is empty.");
    case slerr::NothingSelected: return TrParameterFileTexts("No parameter is selected for saving.");
    case slerr::FewerWritten: return TrParameterFileTexts("Fewer parameters were written than selected.");
    case slerr::MoreWritten: return TrParameterFileTexts("More parameters were written than selected.");
    case slerr::FileExists: return TrParameterFileTexts("The file exists and overwriting was not allowed.");
    case slerr::WriteFailed: return TrParameterFileTexts("The file could not be written; an existing file is unchanged.");
    case slerr::LinkRefused:
        return TrParameterFileTexts("The name is a link that another user made in a shared folder: saving through it "
                                    "was refused.");
    case slerr::TargetRefused: return TrParameterFileTexts("The file there may not be replaced; it is unchanged.");
    case slerr::UnknownForm: return TrParameterFileTexts("Parameters cannot be written in the file form of this name.");
    default: return TrParameterFileTexts("Unknown error.");
    }
}

QString ParameterLoadFailedMessage(int code, const QString& detail)
{
    if (code == slerr::UnknownForm) {
        const QString text = TrParameterFileTexts("The file format is unknown!\r\nCould not load data!");
        return detail.isEmpty() ? text : text + QStringLiteral("\r\n") + detail;
    }
    const QString text = TrParameterFileTexts("File load error (%1)!\r\n%2").arg(code).arg(ParameterLoadErrorText(code));
    return detail.isEmpty() ? text : text + QStringLiteral("\r\n") + detail;
}

QString ParameterSaveFailedMessage(int code, int saved, const QString& detail)
{
    const QString text = TrParameterFileTexts("Error while save parameters! (Saved num: %1)\r\n%2")
                             .arg(saved, 2, 10, QLatin1Char('0'))
                             .arg(ParameterSaveErrorText(code));
    return detail.isEmpty() ? text : text + QStringLiteral("\r\n") + detail;
}

QString ParameterSavedMessage(int saved)
{
    return TrParameterFileTexts("The parameters saved successfully done! (Saved num: %1)").arg(saved, 2, 10, QLatin1Char('0'));
}
