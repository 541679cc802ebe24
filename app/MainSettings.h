#pragma once
// The main form's sections of the settings file: its own keys, the default
// network settings and the layout of each dock panel.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class TIniFile;
class TNodeNetworkSettingsHolder;

namespace mainsettings {
inline const QString kMainFormSection = QStringLiteral("MainForm");
inline const QString kProjectFormSection = QStringLiteral("ProjectForm");
inline const QString kMainLogFormSection = QStringLiteral("MainLogForm");
inline const QString kNodeLogFormsSection = QStringLiteral("NodeLogForms");
inline const QString kDefaultNetworkSettingsSection = QStringLiteral("DefaultNetworkSettings");
}

// Where a panel sits: 0 floating, 1 left, 2 right, 3 bottom, -1 elsewhere.
enum TDockedStateIndex { dsiFloating = 0, dsiLeft = 1, dsiRight = 2, dsiBottom = 3, dsiOther = -1 };

// One panel's layout as read back, starting from the window's own bounds and
// the default visibility.
struct TOneDockedSettingsPersistent {
    int FDockedStateIndex = dsiOther;
    bool FAutoHide = false;
    bool FVisible = false;
    int FTop = 0;
    int FLeft = 0;
    int FWidth = 0;
    int FHeight = 0;
    int FFloatTop = 0;
    int FFloatLeft = 0;

    void SetBoundsFromRect(const QRect& bounds);
};

// One panel's layout as written.
struct TDockPanelLayout {
    int DockedStateIndex = dsiOther;
    bool AutoHide = false;
    QRect Bounds;
    QSize OriginalSize; // its undocked size
    bool Floating = false;
    QPoint FloatPos;
    bool Visible = false;
};

struct TNodeLogLayoutEntry {
    QString Port;
    TDockPanelLayout Layout;
};

// Nine keys of DefaultNetworkSettings, inside one update of the holder.
// False when an argument is missing or the section does not exist.
bool ReadNetworkSettings(const TIniFile* ini, const QString& section, TNodeNetworkSettingsHolder* holder);
// Writes the nine keys and clears the holder's changed mark.
bool WriteNetworkSettings(TIniFile* ini, const QString& section, TNodeNetworkSettingsHolder* holder);

bool ReadDockPanelLayout(const TIniFile* ini, const QString& section, TOneDockedSettingsPersistent* record);
bool WriteDockPanelLayout(TIniFile* ini, const QString& section, const TDockPanelLayout& layout);
// The file's layout of one panel; false when there is no file or section.
bool ReadSavedDockLayout(const QString& fileName, const QString& section, TOneDockedSettingsPersistent* record);
// A network log panel's layout, only when its port is marked in the section.
bool ReadSavedNodeLogLayout(const QString& fileName, const QString& section, TOneDockedSettingsPersistent* record,
                            const QString& portName);
bool ReadSavedNodeLogLayout(const TIniFile* ini, const QString& section, TOneDockedSettingsPersistent* record,
                            const QString& portName);
// Rewrites the section: one mark and one layout section per shown network log.
void WriteNodeLogLayouts(TIniFile* ini, const QString& section, const QList<TNodeLogLayoutEntry>& logs);
QString NodeLogLayoutSection(const QString& section, const QString& portName);

// The single-instance switch, read before any window exists (true by default,
// also without a file).
bool ReadOnlyBeStartOnce(const QString& fileName);
bool ReadOnlyBeStartOnce(const TIniFile& ini);
