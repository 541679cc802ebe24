/*
 * Moves network settings, dock panel layouts and the single-instance switch between an ini file
 * and objects in memory. Readers and writers repeat the key names as literals, so a renamed key
 * has to change on both sides. Functions that take a file name check that the file exists, open it
 * and pass the open TIniFile to the function that does the reading. Log panels add one step: a
 * mark per port in a shared section decides whether that port's own layout section is read.
 */
#include "app/MainSettings.h"

#include "app/NodeNetworkSettingsHolder.h"
#include "core/IniFile.h"

#include <QFileInfo>

namespace {
constexpr int kMaxPollingAddress = 63;

// An integer key within [low, high]; anything else (damaged, out of range)
// reads as the default rather than as a truncated value.
int ReadIntegerIn(const TIniFile* ini, const QString& section, const QString& key, int defaultValue, int low, int high)
{
    // The default is returned unchecked, so callers pass one inside the range. With limits 0 to 63
    // a stored 300 gives the default, where a bare cast to uint8_t would make it 44.
    const int value = ini->ReadInteger(section, key, defaultValue);
    return value >= low && value <= high ? value : defaultValue;
}

// A missing key leaves the field as the caller preset it, which is how a panel keeps its current
// bounds.
void ReadIfPresent(const TIniFile* ini, const QString& section, const QString& key, int& field)
{
    if (ini->ValueExists(section, key))
        field = ini->ReadInteger(section, key, field);
}
}

void TOneDockedSettingsPersistent::SetBoundsFromRect(const QRect& bounds)
{
    // Width and height are kept rather than right and bottom, because QRect::right() is left +
    // width - 1. The float position stays untouched.
    FTop = bounds.top();
    FLeft = bounds.left();
    FWidth = bounds.width();
    FHeight = bounds.height();
}

bool ReadNetworkSettings(const TIniFile* ini, const QString& section, TNodeNetworkSettingsHolder* holder)
{
    // Checked before BeginUpdate, so no update is left open and a missing section leaves the
    // holder as it was.
    if (!ini || !holder || !ini->SectionExists(section))
        return false;
    holder->BeginUpdate();
    holder->SetSelectedComPort(ini->ReadString(section, QStringLiteral("COM_port"), QString()));
    // The lower limit of 1 turns a stored zero or negative time into 800.
    holder->SetCycleTime(ReadIntegerIn(ini, section, QStringLiteral("CycleTime"), 800, 1, std::numeric_limits<int>::max()));
    holder->SetGapTime(ReadIntegerIn(ini, section, QStringLiteral("TimeOutTime"), 800, 1, std::numeric_limits<int>::max()));
    holder->SetSpecialDetectOn(ini->ReadBool(section, QStringLiteral("SpecialDetectMode"), false));
    holder->SetSDStartAddress(uint8_t(ReadIntegerIn(ini, section, QStringLiteral("SearchStartAddress"), 0, 0, kMaxPollingAddress)));
    holder->SetSDEndAddress(uint8_t(ReadIntegerIn(ini, section, QStringLiteral("SearchEndAddress"), 15, 0, kMaxPollingAddress)));
    // Zero retries is a valid setting; 256 reads as 1 instead of wrapping to 0 in the cast.
    holder->SetMaxRetryCount(uint8_t(ReadIntegerIn(ini, section, QStringLiteral("MaxRetryCount"), 1, 0, 255)));
    holder->SetOnlyFirstDetect(ini->ReadBool(section, QStringLiteral("OnlyFirstDetectOn"), false));
    holder->SetFullAddressRangeOn(ini->ReadBool(section, QStringLiteral("ScanFullAddressRangeOn"), false));
    holder->EndUpdate();
    return true;
}

bool WriteNetworkSettings(TIniFile* ini, const QString& section, TNodeNetworkSettingsHolder* holder)
{
    if (!ini || !holder)
        return false;
    ini->WriteString(section, QStringLiteral("COM_port"), holder->SelectedComPort());
    ini->WriteInteger(section, QStringLiteral("CycleTime"), holder->CycleTime());
    ini->WriteInteger(section, QStringLiteral("TimeOutTime"), holder->GapTime());
    ini->WriteBool(section, QStringLiteral("SpecialDetectMode"), holder->SpecialDetectOn());
    ini->WriteInteger(section, QStringLiteral("SearchStartAddress"), holder->SDStartAddress());
    ini->WriteInteger(section, QStringLiteral("SearchEndAddress"), holder->SDEndAddress());
    ini->WriteInteger(section, QStringLiteral("MaxRetryCount"), holder->MaxRetryCount());
    ini->WriteBool(section, QStringLiteral("OnlyFirstDetectOn"), holder->OnlyFirstDetect());
    ini->WriteBool(section, QStringLiteral("ScanFullAddressRangeOn"), holder->FullAddressRangeOn());
    // Comes last, once the values are handed over; the early return above leaves the mark as it
    // was.
    holder->SetChangedSettings(false);
    return true;
}

bool ReadDockPanelLayout(const TIniFile* ini, const QString& section, TOneDockedSettingsPersistent* record)
{
    if (!ini || !record || !ini->SectionExists(section))
        return false;
    // Two different defaults: without the key the state is dsiOther, while dsiLeft is only the
    // fallback given to ReadInteger for a key that exists.
    record->FDockedStateIndex = ini->ValueExists(section, QStringLiteral("Docked_State_Index"))
        ? ini->ReadInteger(section, QStringLiteral("Docked_State_Index"), dsiLeft)
        : dsiOther;
    record->FAutoHide = false;
    if (ini->ValueExists(section, QStringLiteral("Auto_Hide"))) {
        record->FAutoHide = ini->ReadBool(section, QStringLiteral("Auto_Hide"), false);
        // An auto-hidden panel counts as visible, but a Visible key read at the end still
        // overrides this: Auto_Hide on with Visible off ends as not visible.
        if (record->FAutoHide)
            record->FVisible = true;
    }
    ReadIfPresent(ini, section, QStringLiteral("Top"), record->FTop);
    ReadIfPresent(ini, section, QStringLiteral("Left"), record->FLeft);
    // The writer stores both the current and the undocked size; a floating panel takes the
    // undocked one.
    if (record->FDockedStateIndex != dsiFloating) {
        ReadIfPresent(ini, section, QStringLiteral("Width"), record->FWidth);
        ReadIfPresent(ini, section, QStringLiteral("Height"), record->FHeight);
    } else {
        ReadIfPresent(ini, section, QStringLiteral("Original_Width"), record->FWidth);
        ReadIfPresent(ini, section, QStringLiteral("Original_Height"), record->FHeight);
        // Top and Left must already be read, as they stand in for a missing float position: Top 40
        // without Float_Top gives 40.
        record->FFloatTop = ini->ReadInteger(section, QStringLiteral("Float_Top"), record->FTop);
        record->FFloatLeft = ini->ReadInteger(section, QStringLiteral("Float_Left"), record->FLeft);
    }
    if (ini->ValueExists(section, QStringLiteral("Visible")))
        record->FVisible = ini->ReadBool(section, QStringLiteral("Visible"), record->FVisible);
    return true;
}

bool WriteDockPanelLayout(TIniFile* ini, const QString& section, const TDockPanelLayout& layout)
{
    if (!ini)
        return false;
    // Floating wins over the index: a floating panel with index 2 is stored as 0, which sends the
    // reader into its floating branch.
    ini->WriteInteger(section, QStringLiteral("Docked_State_Index"), layout.Floating ? int(dsiFloating) : layout.DockedStateIndex);
    ini->WriteBool(section, QStringLiteral("Auto_Hide"), layout.AutoHide);
    ini->WriteInteger(section, QStringLiteral("Top"), layout.Bounds.top());
    ini->WriteInteger(section, QStringLiteral("Left"), layout.Bounds.left());
    ini->WriteInteger(section, QStringLiteral("Width"), layout.Bounds.width());
    ini->WriteInteger(section, QStringLiteral("Height"), layout.Bounds.height());
    ini->WriteInteger(section, QStringLiteral("Original_Width"), layout.OriginalSize.width());
    ini->WriteInteger(section, QStringLiteral("Original_Height"), layout.OriginalSize.height());
    if (layout.Floating) {
        ini->WriteInteger(section, QStringLiteral("Float_Top"), layout.FloatPos.y());
        ini->WriteInteger(section, QStringLiteral("Float_Left"), layout.FloatPos.x());
    } else {
        // Drops the position left by an earlier floating save, so these keys exist only for a
        // panel saved as floating.
        ini->DeleteKey(section, QStringLiteral("Float_Top"));
        ini->DeleteKey(section, QStringLiteral("Float_Left"));
    }
    ini->WriteBool(section, QStringLiteral("Visible"), layout.Visible);
    return true;
}

bool ReadSavedDockLayout(const QString& fileName, const QString& section, TOneDockedSettingsPersistent* record)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return false;
    const TIniFile ini(fileName);
    return ReadDockPanelLayout(&ini, section, record);
}

QString NodeLogLayoutSection(const QString& section, const QString& portName)
{
    // Reader and writer both build the name here: "NodeLogForms" and "COM3" give
    // "NodeLogForms.COM3".
    return section + QLatin1Char('.') + portName;
}

bool ReadSavedNodeLogLayout(const QString& fileName, const QString& section, TOneDockedSettingsPersistent* record,
                            const QString& portName)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return false;
    const TIniFile ini(fileName);
    return ReadSavedNodeLogLayout(&ini, section, record, portName);
}

bool ReadSavedNodeLogLayout(const TIniFile* ini, const QString& section, TOneDockedSettingsPersistent* record,
                            const QString& portName)
{
    // A missing mark reads as false, so a layout section left over from an earlier save is
    // ignored.
    if (!ini || !ini->ReadBool(section, portName, false))
        return false;
    return ReadDockPanelLayout(ini, NodeLogLayoutSection(section, portName), record);
}

void WriteNodeLogLayouts(TIniFile* ini, const QString& section, const QList<TNodeLogLayoutEntry>& logs)
{
    if (!ini)
        return;
    // Must run before the loop, or it would erase the new marks. Ports no longer in the list lose
    // theirs, and an empty list leaves none.
    ini->EraseSection(section);
    for (const TNodeLogLayoutEntry& log : logs) {
        ini->WriteBool(section, log.Port, true);
        WriteDockPanelLayout(ini, NodeLogLayoutSection(section, log.Port), log.Layout);
    }
}

bool ReadOnlyBeStartOnce(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return true;
    // The temporary TIniFile lives until the call returns, long enough for the reference overload.
    return ReadOnlyBeStartOnce(TIniFile(fileName));
}

bool ReadOnlyBeStartOnce(const TIniFile& ini)
{
    return ini.ReadBool(mainsettings::kMainFormSection, QStringLiteral("Only_be_start_once"), true);
}
