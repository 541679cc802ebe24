#pragma once
// The log window: a dock widget over a TComLog with the communication list,
// the error list, copying, saving and appending to a file as rows arrive.
#include "comm/ComLog.h"
#include "core/MessageService.h"

#include <QDockWidget>

#include <functional>

class QAction;
class QMenu;
class QTabWidget;
class QTableView;
class TLogListModel;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// Asks for the name of a file to save into, with preset shown; empty when
// cancelled. Questions and messages go through the message service.
using TLogSaveFileNameChooser = std::function<QString(QWidget* parent, const QString& preset)>;

class TLogForm : public QDockWidget {
public:
    TLogForm(QWidget* AOwner, int ID, bool StartIsVisible);
    ~TLogForm() override;

    TComLog* Log() const { return FLog; }
    void Add_Log(const QString& class_str, const QString& log_str, TLogClassType LogClass_Type);
    void Clear_Log();
    void ShowErrorView();
    void HideErrorView();
    bool SaveComLogToFile(const QString& aFileName) { return FLog->SaveComLogToFile(aFileName); }
    bool LogIsFull() const { return FLog->LogIsFull(); }
    int MYFormID() const { return FLog->MYFormID(); }
    QString AddFormTitle() const { return FCaption; }
    void SetAddFormTitle(const QString& value);
    bool ErrorLogVisible() const { return FErrorLogVisible; }

    // Menu commands, also reachable from tests.
    void CopySelected();
    void SelectAll();
    void SaveToFile();
    void ToggleAutoAppend();

    QTableView* ListViewComLog() const { return FComView; }
    QTableView* ListViewErrorLog() const { return FErrorView; }
    QTabWidget* PageControl() const { return FPages; }
    QMenu* ComLogMenu() const { return FComMenu; }
    QAction* AutoAppendAction() const { return FAutoAppendAction; }

    // Colours of a class: background and text; classes above 8 take LogClass_None's.
    static QColor RowBackground(int logClass, const QPalette& palette);
    static QColor RowText(int logClass);
    static QString WithTxtExtension(const QString& fileName);

    // The file dialog of the program; tests choose the name themselves.
    static QString SaveFileNameByDialog(QWidget* parent, const QString& preset);
    TLogSaveFileNameChooser ChooseSaveFileName = &TLogForm::SaveFileNameByDialog;
    std::function<void(TLogForm* Sender, TCloseAction& Action)> OnLogFormClose;

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void UpdateMenuState();
    void ListChanged(TLogList list, TLogChange change, int index);
    QString ChooseAppendFile(const QString& preset, bool& overwrite);
    TMsgButton AskYesNoCancel(const QString& text);
    bool OpenAppendFile(const QString& fileName, bool overwrite);

    TComLog* FLog; // child of this
    QString FCaption;
    bool FErrorLogVisible = false;
    bool FDisabledScrollToEnd = false;
    bool FScrollPending = false;
    QTabWidget* FPages;
    QTableView* FComView;
    QTableView* FErrorView;
    TLogListModel* FComModel;
    TLogListModel* FErrorModel;
    QMenu* FComMenu = nullptr;
    QMenu* FErrorMenu = nullptr;
    QAction* FCopyAction = nullptr;
    QAction* FSelectAllAction = nullptr;
    QAction* FSaveAction = nullptr;
    QAction* FAutoAppendAction = nullptr;
};
