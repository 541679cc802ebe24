/*
 * Checksums one INI section while leaving out its stored checksum line, so that line does not
 * count in its own value. The path and hex forms both end in the overload on an open TIniFile,
 * which drops the tag line and folds the rest.
 */
#include "core/CRC32GeneratorV2.h"

#include "core/IniFile.h"

#include <QFileInfo>

uint32_t TCRC_GeneratorV2::GetIniFileCRC32(const QString& aFileNameWithPath, const QString& aSelectedSectionName,
                                           const QString& aCRC32TagName)
{
    if (aFileNameWithPath.isEmpty() || !QFileInfo::exists(aFileNameWithPath))
        return 0;
    const TIniFile ini(aFileNameWithPath);
    return GetIniFileCRC32(&ini, aSelectedSectionName, aCRC32TagName);
}

uint32_t TCRC_GeneratorV2::GetIniFileCRC32(const TIniFile* ini, const QString& aSelectedSectionName,
                                           const QString& aCRC32TagName)
{
    if (!ini || !ini->SectionExists(aSelectedSectionName))
        return 0;
    QStringList lines = ini->ReadSectionValues(aSelectedSectionName);
    const QString tagPrefix = aCRC32TagName + QLatin1Char('=');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(tagPrefix, Qt::CaseInsensitive)) {
            lines.removeAt(i);
            break;
        }
    }
    uint32_t crc = kPreset;
    // Lines are folded with no separator: "a=1", "b=2" gives the CRC of "a=1b=2". With no line
    // left the result is ~FFFFFFFF = 0.
    for (const QString& line : lines)
        crc = ReCountCRC(line, crc);
    return ~crc;
}

QString TCRC_GeneratorV2::GetIniFileCRC32InHex(const QString& aFileNameWithPath, const QString& aSelectedSectionName,
                                               const QString& preSign, const QString& aCRC32TagName)
{
    return preSign + LongwordToHex(GetIniFileCRC32(aFileNameWithPath, aSelectedSectionName, aCRC32TagName));
}
