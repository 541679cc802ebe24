// What the start spends on the settings file: every key the program reads
// before its window shows, from one reading of the file. A settings file grows with the sections of every
// network log window ever placed (they stay when the network goes); a file
// near the reader's 16 MiB limit should cost no more than a few times a
// fresh file's reading and parsing, not the same work again for each reader.
#include "app/MainSettings.h"
#include "app/NodeNetworkSettingsHolder.h"
#include "app/SettingsFileCache.h"
#include "app/Tarvo2_MainForm.h"
#include "BenchSupport.h"
#include "core/ProgramSettingsFile.h"
#include "core/IniFile.h"
#include "windows/ServiceLevelLogin.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray MainSections()
{
    QByteArray s = "[MainForm]\nProgram_Version=1.0.0\nNode_Log_Visible=0\nNode_Log_Default_Docked_State_Index=3\n"
                   "Project_Form_Visible=1\nLeft=100\nTop=80\nWidth=1016\nHeight=640\nMaximized=0\n"
                   "[DefaultNetworkSettings]\nCOM_port=/dev/ttyUSB0\nCycleTime=800\nTimeOutTime=800\nSpecialDetectMode=1\n"
                   "SearchStartAddress=0\nSearchEndAddress=15\nMaxRetryCount=1\nOnlyFirstDetectOn=1\nScanFullAddressRangeOn=0\n";
    for (const char* section : {"ProjectForm", "MainLogForm"})
        s += QByteArray("[") + section + "]\nDocked_State_Index=1\nAuto_Hide=0\nTop=0\nLeft=0\nWidth=240\nHeight=400\n"
             "Original_Width=240\nOriginal_Height=400\nVisible=1\n";
    return s;
}

// 0: a fresh file; otherwise log window layouts of old networks up to about that many bytes.
QByteArray SettingsText(qint64 size)
{
    QByteArray s = MainSections();
    for (int i = 0; size > 0; ++i) {
        const QByteArray section = "[NodeLogForms./dev/pts/" + QByteArray::number(i) + "]\nDocked_State_Index=3\nAuto_Hide=0\nTop="
            + QByteArray::number(i % 700) + "\nLeft=0\nWidth=800\nHeight=150\nOriginal_Width=800\nOriginal_Height=150\nVisible=1\n";
        if (s.size() + section.size() > size)
            break;
        s += section;
    }
    return s;
}

QString WriteSettingsFile(const QTemporaryDir& folder, qint64 size, benchmark::State& state)
{
    const QString path = folder.filePath(QStringLiteral("settings.ini"));
    QFile file(path);
    const QByteArray text = SettingsText(size > 0 ? TIniFile::kMaxFileBytes - 4096 : 0);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        state.SkipWithError("the settings file could not be written");
    state.counters["file_bytes"] = double(text.size());
    return path;
}

// What main() and the main form read before the window shows, as a new start
// does it (nothing kept from the run before).
void ReadAsTheStartDoes(const QString& path, TServiceLevelLoginGuard& guard, benchmark::State& state)
{
    KeptSettingsFile().Forget();
    const int readsBefore = KeptSettingsFile().Reads();
    benchmark::DoNotOptimize(ReadOnlyBeStartOnce(KeptSettingsFile().Read(path)));
    guard.SetSettingsFile(path, KeptSettingsFile().Read(path));
    TNodeNetworkSettingsHolder defaults;
    ReadNetworkSettings(&KeptSettingsFile().Read(path), mainsettings::kDefaultNetworkSettingsSection, &defaults);
    TOneDockedSettingsPersistent log, list;
    benchmark::DoNotOptimize(ReadDockPanelLayout(&KeptSettingsFile().Read(path), mainsettings::kMainLogFormSection, &log));
    benchmark::DoNotOptimize(ReadDockPanelLayout(&KeptSettingsFile().Read(path), mainsettings::kProjectFormSection, &list));
    if (KeptSettingsFile().Reads() != readsBefore + 1)
        state.SkipWithError("the start read the settings file more than once");
}

// Arg 0: a fresh file of a few hundred bytes; 1: one just under 16 MiB.
void BM_SettingsFileAtStart(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = WriteSettingsFile(folder, state.range(0), state);
    TServiceLevelLoginGuard guard([] { return qint64(0); });
    for (auto _ : state)
        ReadAsTheStartDoes(path, guard, state);
    KeptSettingsFile().Forget();
}
BENCHMARK(BM_SettingsFileAtStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole start up to the main window (without its splash and first port
// scan): the settings file's share of it.
void BM_MainFormStart(benchmark::State& state)
{
    EnsureWidgetApplication();
    QTemporaryDir folder;
    const QString path = WriteSettingsFile(folder, state.range(0), state);
    const QString kept = SettingsFileNameWithPath;
    SettingsFileNameWithPath = path;
    TServiceLevelLoginGuard guard([] { return qint64(0); });
    for (auto _ : state) {
        KeptSettingsFile().Forget();
        benchmark::DoNotOptimize(ReadOnlyBeStartOnce(KeptSettingsFile().Read(path)));
        guard.SetSettingsFile(path, KeptSettingsFile().Read(path));
        TTarvo2_MainForm form(QStringList {});
        benchmark::DoNotOptimize(form.VerzioStr());
    }
    KeptSettingsFile().Forget();
    SettingsFileNameWithPath = kept;
}
BENCHMARK(BM_MainFormStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
