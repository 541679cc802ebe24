// Any bytes as a threshold settings file (.ths). The descriptor reads it with
// its checksum check on, first as it stands and then with the checksum made
// right, so the reader behind the check sees every mutation too; the echo
// windows' own load (check off, threshold maps rebuilt) runs through a P350
// engine's echo storage. A refused file changes nothing; what loads saves
// and loads back the same.
#include "FuzzFiles.h"

#include "core/XmlHelpers.h"
#include "devices/HARTZorP350.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "tables/ThresholdCurveDescriptorSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray DescriptorData(TBaseThresholdCurveDescriptorSettings& d)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    d.GetThresholdCurveDescriptorSettingsInXmlNode(root, kAllSetTypes);
    return XmlToBytes(doc);
}

// Loads with the check on; a refusal must leave the descriptor as it was.
int32_t LoadChecked(TThresholdCurveDescriptorSettings& d, const QByteArray& bytes)
{
    const QByteArray before = DescriptorData(d);
    const int32_t n = d.LoadFromBytes(bytes, true, true);
    if (n <= 0 && DescriptorData(d) != before)
        std::abort();
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TThresholdCurveDescriptorSettings asItStands;
    LoadChecked(asItStands, bytes);

    pugi::xml_document doc;
    pugi::xml_node crc = ParseXml(doc, bytes) ? doc.child("ThresholdCurveDSettingsDataBlock").child("Header").child("CRC")
                                              : pugi::xml_node();
    if (crc) {
        const QByteArray fixed = echoxml::FinishWithCrc(doc, crc);
        TThresholdCurveDescriptorSettings d;
        if (LoadChecked(d, fixed) > 0) {
            // What was read is written again and reads back the same, check on.
            TThresholdCurveDescriptorSettings back;
            if (back.LoadFromBytes(d.SaveToBytes(kAllSetTypes, size % 2 == 0), true, true) <= 0
                || DescriptorData(back) != DescriptorData(d))
                std::abort();
        }
    }

    // The echo windows' load: straight into the device's descriptor, maps rebuilt.
    static THART_ZorP350 engine;
    static const QString path = FuzzFilePath(QStringLiteral("threshold.ths"));
    TEchoInfoStorageHolder* holder = engine.EchoInfoStorageHolder();
    if (holder && WriteFuzzFile(path, bytes))
        holder->LoadOnlyThresholdDescriptorSettingsValuesFromFile(path, false);
    return 0;
}
