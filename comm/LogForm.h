#pragma once
// The log window: a dock widget over a TComLog with the communication list,
// the error list, copying, saving and appending to a file as rows arrive.
#include "comm/ComLog.h"

#include <QDockWidget>
#include <QMessageBox>

#include <functional>

class QAction;
class QMenu;
class QTabWidget;
class QTableView;
class TLogListModel;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The questions the window asks; tests script them.
struct TLogFormPrompts {
    // A file name for saving, with preset shown; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& preset)> SaveFileName;
    std::function<QMessageBox::StandardButton(QWidget* parent, const QString& text)> AskYesNoCancel;
    std::function<void(QWidget* parent, const QString& text)> Information;
    std::function<void(QWidget* parent, const QString& text)> Error;
    static TLogFormPrompts Dialogs();
};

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

    TLogFormPrompts Prompts = TLogFormPrompts::Dialogs();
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
