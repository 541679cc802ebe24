/*
 * Builds a table of test cases, one for each way the program takes in a file, so that one loop can
 * put them all through the same trouble. A case's Read makes its reader afresh, hands it the path,
 * turns the reader's own result into a bool and passes on the refusal text. The cases share no
 * object, so they can run in any order and a failed load leaves nothing behind in the next. The
 * two flags tell the caller which expectations to drop for a reader that gives no text or has no
 * size limit.
 */
#pragma once
// Every reader of the program that takes a file the user names, for the
// tests that run each through the same hazard (a named pipe, a device, a
// file far too large, a file the user may not read).
#include "core/CRC32Generator.h"
#include "core/IniFile.h"
#include "devices/ZorUnitCodeTable.h"
#include "core/ParameterHolderV3.h"
#include "core/XmlHelpers.h"
#include "core/parametercontener.h"
#include "devices/HARTZorKR610.h"
#include "files/ParameterSaveAndLoader.h"
#include "files/VMTSaveAndLoader.h"
#include "files/VMTSaveAndLoaderVMTV3.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "tables/ThresholdCurveDescriptorSettings.h"
#include "tables/VMTContainerV3.h"

#include <QString>
#include <functional>
#include <vector>

namespace readers {

// Filled by position, so the order of the fields matters. Entries that stop after Read get SaysWhy
// true and AnySize false; the checksum entry ends in "false, true" because it leaves why untouched
// and answers with the sum alone.
struct TReaderCase {
    const char* name;
    const char* fileName;
    // Reads path: true when it took the file; why gets what it said of a refusal.
    std::function<bool(const QString& path, QString& why)> Read;
    // The reader says why it refused (some only answer 0).
    bool SaysWhy = true;
    // It reads in pieces, so no file is too large for it.
    bool AnySize = false;
};

// Works for any loader with these three calls; no common base class is asked for. The caller must
// have set the holder to load into, since the load starts here at once.
template <class TLoader>
bool LoadWith(TLoader& loader, const QString& path, QString& why)
{
    loader.SetMonitoringDeviceInfoIsMatchOn(false);
    // The loader answers with a number: 1 or more counts as taken, 0 or less as refused.
    const bool loaded = loader.LoadFromFile(path) > 0;
    // Fetched after success too, so why never keeps the text of an earlier case.
    why = loader.LastLoadErrorDetail();
    return loaded;
}

inline std::vector<TReaderCase> ReaderCases()
{
    return {
        { "parameter file", "p.par",
          [](const QString& p, QString& why) {
              // Declared before the loader, which is given its address, so it is destroyed after
              // the loader.
              TParameterHolder device;
              device.Parameters()->AddUsed()->SetParameterNumberID(1);
              TParameterSaveAndLoader loader;
              loader.SetSaveLoadParameterHolder(&device);
              return LoadWith(loader, p, why);
          } },
        { "table file, first generation", "t.lin",
          [](const QString& p, QString& why) {
              TVMTHolder table;
              TVMTSaveAndLoader loader;
              loader.SetSavingVMTHolder(&table);
              return LoadWith(loader, p, why);
          } },
        { "table file, second generation", "t.csv",
          [](const QString& p, QString& why) {
              TVMTableHolder_V3 table;
              TVMTSaveAndLoaderVMTV3 loader;
              loader.SetSavingVMTHolder(&table);
              return LoadWith(loader, p, why);
          } },
        { "table file of the older XML form", "old.xml",
          [](const QString& p, QString& why) { return TVMTableHolder_V3().LoadVMTFromFileOld(p, &why) > 0; } },
        { "echo-map file", "e.dat",
          [](const QString& p, QString& why) {
              TEchoInfoStorageHolder echo;
              const bool loaded = echo.LoadFromFile(p, true) > 0;
              why = echo.LastLoadErrorText();
              return loaded;
          } },
        { "threshold settings file", "th.ths",
          [](const QString& p, QString& why) {
              TThresholdCurveDescriptorSettings threshold;
              const bool loaded = threshold.LoadFromFile(p, true) > 0;
              why = threshold.LastLoadError();
              return loaded;
          } },
        { "KR610 echo CSV", "echo.csv",
          [](const QString& p, QString& why) {
              THART_ZorKR610 engine;
              const TEchoCsvLoadReport r = engine.LoadEchoFromCsvFile(p, 20, 0.01, 0.5);
              why = r.ErrorText;
              // The verdict and the text come from the same returned report, not from the engine's
              // state afterwards.
              return r.MapLoaded();
          } },
        { "parameter definitions", "model.xml",
          [](const QString& p, QString& why) {
              TParameterHolderV3 model;
              const bool loaded = model.LoadFromFile(p) > 0;
              why = model.LastFileReadError();
              return loaded;
          } },
        { "older parameter values", "values.xml",
          [](const QString& p, QString& why) {
              // The same class as in the case before, entered through its other load method; both
              // leave their reason in LastFileReadError.
              TParameterHolderV3 model;
              const bool loaded = model.LoadFromFileOld(p, QString(), QString(), 0) > 0;
              why = model.LastFileReadError();
              return loaded;
          } },
        { "flat parameter list", "list.xml",
          [](const QString& p, QString& why) {
              TParameterHolder list;
              const bool loaded = list.LoadFromFile(p) > 0;
              why = list.LastFileReadError();
              return loaded;
          } },
        { "unit table", "units.xml",
          [](const QString& p, QString& why) {
              TZorDefHMSUnitCodeTableOneDevice units;
              const bool loaded = units.LoadFromFile(p) > 0;
              why = units.LastFileReadError();
              return loaded;
          } },
        { "XML document", "doc.xml",
          [](const QString& p, QString& why) {
              pugi::xml_document doc;
              // The reason is written straight into why, as the document object keeps no text to
              // ask for later.
              return LoadXmlFile(doc, p, &why);
          } },
        { "settings file", "settings.ini",
          [](const QString& p, QString& why) {
              // There is no separate load call: the path goes to the constructor, and the object
              // is then asked how it went.
              TIniFile ini(p);
              why = ini.ErrorString();
              return ini.LoadOk();
          } },
        { "file checksum", "any.bin", [](const QString& p, QString&) { return TCRC32Core::GetFileCRC32(p) != 0; },
          false, true },
    };
}

} // namespace readers
