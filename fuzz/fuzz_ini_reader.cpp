// Any bytes must parse; the written text must parse back to the same text
// (names escape and unescape, nothing moves between sections).
#include "core/IniFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TIniFile ini;
    ini.SetText(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const QString& section : ini.ReadSections()) {
        for (const QString& key : ini.ReadSection(section)) {
            ini.ReadBool(section, key, false);
            ini.ReadFloat(section, key, 0.0);
            ini.ReadInteger(section, key, 0);
        }
        ini.ReadSectionValues(section);
    }
    const QByteArray text = ini.Text();
    TIniFile again;
    again.SetText(text);
    if (again.Text() != text || again.ReadSections() != ini.ReadSections())
        std::abort();
    return 0;
}
