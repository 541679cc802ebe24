#pragma once
// Every saver of the program with what it saves, for the tests that run each
// save through the same hazard (a full disk, a planted link, a killed save).
#include "comm/ComLog.h"
#include "core/HARTDeviceCodes.h"
#include "core/IniFile.h"
#include "devices/ZorUnitCodeTable.h"
#include "core/parametercontener.h"
#include "files/ParameterSaveAndLoader.h"
#include "files/VMTSaveAndLoader.h"
#include "tables/ThresholdCurveDescriptorSettings.h"

#include "FullDiskSaveCases.h"

#include <vector>

namespace fulldisk {

// Everything the savers need, alive for the whole test.
struct TSaverWorld {
    TSaverWorld()
    {
        ident.SetFactoryID(hartcodes::kMakerManufacturerCode);
        ident.SetTypeID(hartcodes::kDevTypeP350);
        ls.InitDefaultLocalSettings();
        ls.SetLocalSettingsMode(LSMode_Manual);

        for (int n = 1; n <= 4; ++n) {
            TParameterItem* it = params.Parameters()->AddUsed();
            it->SetParameterNumberID(n);
            it->SetValueType(t_pvalue_single);
            it->SetValue(float(n) * 1.5f);
            it->ValueChangeOK();
        }
        paramSaver.SetSaveLoadParameterHolder(&params);
        paramSaver.SetDeviceInfo(&ident);
        paramSaver.SetLocalSettings(&ls);
        paramSaver.SaveAndLoadSettings()->SetSavedModeSettings(SL_All_param);

        table.SetInputAndOutputDimUnit(QStringLiteral("m"), 45, QStringLiteral("l"), 41);
        for (int i = 0; i < 3; ++i)
            table.AddNewItem(float(i), float(i * 10), QString());
        table.ReNumbering();
        vmtSaver.SetSavingVMTHolder(&table);
        vmtSaver.SetDeviceInfo(&ident);
        vmtSaver.SetLocalSettings(&ls);

        modelCases = fulldisk::ParameterModelV3Cases();
        modelOk = !modelCases.empty();
        for (int i = 0; i < 5; ++i)
            log.Add_Log(QStringLiteral("SYS"), QStringLiteral("row %1").arg(i), LogClass_AutoByClassName);
    }

    std::vector<TSaverCase> Cases()
    {
        auto saverCase = [](TSaveAndLoader* s) {
            return [s](const QString& path) { return s->SaveToFile(path, true) > 0; };
        };
        auto saverError = [](TSaveAndLoader* s) { return [s] { return s->LastSaveErrorText(); }; };
        auto ownError = [this] { return error; };
        std::vector<TSaverCase> cases {
            { "parameter file, own form", "p.par", saverCase(&paramSaver), saverError(&paramSaver) },
            { "parameter file, XML", "p.xml", saverCase(&paramSaver), saverError(&paramSaver) },
            { "parameter file, CSV", "p.csv", saverCase(&paramSaver), saverError(&paramSaver) },
            { "parameter file, text", "p.txt", saverCase(&paramSaver), saverError(&paramSaver) },
            { "table, first generation, own form", "t.lin", saverCase(&vmtSaver), saverError(&vmtSaver) },
            { "table, first generation, XML", "t.xml", saverCase(&vmtSaver), saverError(&vmtSaver) },
            { "table, first generation, CSV", "t.csv", saverCase(&vmtSaver), saverError(&vmtSaver) },
            { "older parameter list", "list.xml",
              [this](const QString& path) { return error.clear(), params.SaveToFile(path, true, &error) > 0; }, ownError },
            { "unit table", "units.xml", [this](const QString& path) { return error.clear(), units.SaveToFile(path, true, &error) > 0; },
              ownError },
            { "settings file", "settings.ini",
              [this](const QString& path) {
                  TIniFile ini(path);
                  ini.SetText(QByteArray());
                  ini.WriteString(QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("value"));
                  const bool saved = ini.UpdateFile();
                  error = ini.ErrorString();
                  return saved;
              },
              ownError },
            { "communication log", "log.txt", [this](const QString& path) { return error.clear(), log.SaveComLogToFile(path, &error); },
              ownError },
            { "communication log appended to, started anew", "append.txt",
              [this](const QString& path) {
                  error.clear();
                  const bool opened = log.OpenAutoAppendFile(path, true, &error);
                  log.CloseAutoAppendFile();
                  return opened;
              },
              ownError },

            { "threshold curve descriptor", "th.xml",
              [this](const QString& path) { return threshold.SaveToFile(path, 0, true, true) > 0; },
              [this] { return threshold.LastSaveError(); } },
        };
        cases.insert(cases.end(), modelCases.begin(), modelCases.end());
        return cases;
    }

    TDeviceIdentData ident;
    TMyLocalSettingsInfo ls;
    TParameterHolder params;
    TParameterSaveAndLoader paramSaver;
    TVMTHolder table;
    TVMTSaveAndLoader vmtSaver;
    std::vector<TSaverCase> modelCases;
    bool modelOk = false;
    TZorDefHMSUnitCodeTableOneDevice units;
    TComLog log;
    TThresholdCurveDescriptorSettings threshold;
    QString error; // the last failure of a saver that gives it through a parameter
};

} // namespace fulldisk
