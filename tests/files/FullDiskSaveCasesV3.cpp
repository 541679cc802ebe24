/*
 * Fills one in-memory set of V3 data (a model, a three-point table, one echo) and wraps each way
 * of saving it as a case with a save call and an error call. The callers see only paths, a success
 * flag and an error text, so no V3 type leaves this translation unit. All cases work on the same
 * data, so an error text has to be read before the next save.
 */
#include "FullDiskSaveCases.h"

#include "core/ParameterHolderV3.h"
#include "files/VMTSaveAndLoaderVMTV3.h"
#include "core/HARTDeviceCodes.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "tables/VMTContainerV3.h"

#include <QFileInfo>
#include <memory>

namespace fulldisk {

namespace {

struct TV3World {
    TDeviceIdentData ident;
    TMyLocalSettingsInfo ls;
    TVMTableHolder_V3 table;
    // Gets the addresses of ident, ls and table; declared after them, it is destroyed before them.
    TVMTSaveAndLoaderVMTV3 saver;
    TParameterHolderV3 model;
    TEchoInfoStorageHolder echo;
    QString error;
};

} // namespace

std::vector<TSaverCase> ParameterModelV3Cases()
{
    // Every lambda below copies this pointer, so the data outlives the function until the last
    // case is gone.
    auto w = std::make_shared<TV3World>();
    if (w->model.LoadBuiltInModel(QStringLiteral("KR610")) <= 0)
        return {};
    w->ident.SetFactoryID(hartcodes::kMakerManufacturerCode);
    w->ident.SetTypeID(hartcodes::kDevTypeP350);
    w->ls.InitDefaultLocalSettings();
    w->ls.SetLocalSettingsMode(LSMode_Manual);
    TVMTableItems_V3* list = w->table.VMTable();
    list->SetInputAndOutputValueUnit(QStringLiteral("m"), 45, QStringLiteral("l"), 41);
    // Adds the rows (0, 0), (1, 10) and (2, 20); success is a result above zero, so the table must
    // not be empty.
    for (int i = 0; i < 3; ++i)
        list->AddNewItemWithUserData(i, i * 10, i, i * 10, QString());
    w->echo.EchoList()->AddNewItem(1.5, 40.0, QString());
    w->saver.SetSavingVMTHolder(&w->table);
    w->saver.SetDeviceInfo(&w->ident);
    w->saver.SetLocalSettings(&w->ls);
    // Shared by three cases that differ only in the path they pass, so the file name alone selects
    // the form.
    auto tableSave = [w](const QString& path) { return w->saver.SaveToFile(path, true) > 0; };
    auto tableError = [w] { return w->saver.LastSaveErrorText(); };
    auto ownError = [w] { return w->error; };
    auto echoError = [w] { return w->echo.LastSaveErrorText(); };
    return {
        { "table, second generation, own form", "t3.lin", tableSave, tableError },
        { "table, second generation, XML", "t3.xml", tableSave, tableError },
        { "table, second generation, CSV", "t3.csv", tableSave, tableError },
        { "table, second generation, older document", "t3old.xml",
          [w](const QString& path) {
              const QFileInfo fi(path);
              // Three cases share this text; clearing it keeps an earlier failure from being
              // reported for this save.
              w->error.clear();
              return w->table.SaveVMTToFileOld(fi.fileName(), fi.absolutePath(), 0xA1, QStringLiteral("P350"), true,
                                               &w->error)
                  > 0;
          },
          ownError },
        { "parameter definitions", "model.xml",
          [w](const QString& path) { return w->error.clear(), w->model.SaveToFile(path, true, &w->error) > 0; }, ownError },
        { "parameter values, older document", "values.xml",
          [w](const QString& path) {
              const QFileInfo fi(path);
              w->error.clear();
              return w->model.SaveToFileOld(fi.fileName(), fi.absolutePath(), true, QStringLiteral("KR610"), 0xB1,
                                            &w->error)
                  > 0;
          },
          ownError },
        { "echo storage", "echo.xml", [w](const QString& path) { return w->echo.SaveToFile(path, true, false) > 0; },
          echoError },
        { "echo storage, CSV", "echo.csv", [w](const QString& path) { return w->echo.SaveToCSVFile(path, true) > 0; },
          echoError },
    };
}

} // namespace fulldisk
