#pragma once
#include "core/CRC32Generator.h"
#include "core/MyBaseComp.h"

class TIniFile;

class TCRC_GeneratorV2 : public TMyComponent, public TCRC32Core {
public:
    explicit TCRC_GeneratorV2(QObject* owner = nullptr)
        : TMyComponent(owner)
    {
    }

    // CRC-32 of one INI section's "key=value" lines in file order, without the
    // first line whose key is crcTagName (case-insensitive); 0 when the file or
    // the section is missing.
    static uint32_t GetIniFileCRC32(const QString& aFileNameWithPath, const QString& aSelectedSectionName,
                                    const QString& aCRC32TagName);
    static uint32_t GetIniFileCRC32(const TIniFile* ini, const QString& aSelectedSectionName,
                                    const QString& aCRC32TagName);
    static QString GetIniFileCRC32InHex(const QString& aFileNameWithPath, const QString& aSelectedSectionName,
                                        const QString& preSign, const QString& aCRC32TagName);
};
