/*
 * Feeds rows to the log window through Add_Log and checks what its lists, menu, clipboard and
 * files then hold. ScriptedPrompts takes the place of the user: it answers file name requests and
 * questions from two queues and records every text shown, so a test fills the queues before it
 * calls a command. Files live in temporary directories, and a full disk is simulated by a scope
 * object around a single call. A form takes rows only while shown; one built with true as third
 * argument takes them without a call to show().
 */
#include "comm/LogForm.h"
#include "core/MessageService.h"
#include "core/SafeFileSave.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>

namespace {

// Scripted answers for every question the window asks, and what it showed.
class ScriptedPrompts {
public:
    // Hooks both ways the form can ask something. The form keeps a lambda that points to this
    // object, so it must not ask for a file name after this object is gone.
    explicit ScriptedPrompts(TLogForm& form)
        : FScope(FMessages)
    {
        form.ChooseSaveFileName = [this](QWidget*, const QString& preset) {
            presets << preset;
            // With no name left the result is empty, as if the user had cancelled the file dialog.
            if (names.empty())
                return QString();
            const QString n = names.front();
            names.pop_front();
            return n;
        };
        FMessages.Answerer = [this](const TMessageRequest& r) {
            // Messages that are not questions need no scripted answer. They are kept with a
            // prefix, so a test can tell an error from a plain notice.
            if (r.Kind != mk_Question) {
                shown << (r.Kind == mk_Error ? "error:" : "info:") + r.Text;
                return mb_Ok;
            }
            questions << r.Text;
            // A question no test expected is cancelled instead of reading from an empty queue; it
            // still stands in questions.
            if (answers.empty())
                return mb_Cancel;
            const TMsgButton a = answers.front();
            answers.pop_front();
            return a;
        };
    }
    std::deque<QString> names;
    std::deque<TMsgButton> answers;
    QStringList presets, questions, shown;

private:
    // The order matters: FScope is built from FMessages, so FMessages must be declared first,
    // which also makes it the last to be destroyed.
    TScriptedMessageService FMessages;
    TMessageServiceScope FScope;
};

// A file that cannot be opened gives the same empty result as an empty one. Without the Text flag
// the line ends stay "\r\n", which the tests compare.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kExists = QStringLiteral("The file already exists!\r\nOverwrite?");

TEST(LogForm, CaptionCarriesTheNodeNumber)
{
    // A negative number gives the caption without a node part; 3 is padded to two digits.
    TLogForm system(nullptr, -1, false);
    EXPECT_EQ(system.windowTitle(), QStringLiteral("Log Window"));
    TLogForm node(nullptr, 3, false);
    EXPECT_EQ(node.windowTitle(), QStringLiteral("Log Window - Node [03]"));
    EXPECT_EQ(node.MYFormID(), 3);
    EXPECT_FALSE(node.PageControl()->tabBar()->isVisible());
    EXPECT_EQ(node.PageControl()->tabText(0), QStringLiteral("Communication Log."));
}

TEST(LogForm, RecordsOnlyWhileShown)
{
    TLogForm form(nullptr, 0, false);
    // The form was built with false and not yet shown, so this row is dropped, not kept for later.
    form.Add_Log(QStringLiteral("ERR"), QStringLiteral("hidden"), LogClass_AutoByClassName);
    EXPECT_EQ(form.ListViewComLog()->model()->rowCount(), 0);
    form.show();
    form.Add_Log(QStringLiteral("ERR"), QStringLiteral("shown"), LogClass_AutoByClassName);
    form.hide();
    form.Add_Log(QStringLiteral("ERR"), QStringLiteral("hidden again"), LogClass_AutoByClassName);
    QAbstractItemModel* m = form.ListViewComLog()->model();
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("shown"));
    // An ERR row goes into both lists.
    EXPECT_EQ(form.ListViewErrorLog()->model()->rowCount(), 1);
}

TEST(LogForm, FloodOfErrorRowsStaysBoundedAndScrollsToTheNewest)
{
    TLogForm form(nullptr, 0, true);
    form.show();
    // Has to come before the rows, because showing the error page empties the error list.
    form.ShowErrorView();
    for (int i = 0; i < 3000; ++i)
        form.Add_Log(QStringLiteral("FERR"), QString::number(i), LogClass_AutoByClassName);
    // Qt lays out its views from the event loop, so pending events must run before the scroll bar
    // is read.
    QCoreApplication::processEvents();
    // Each list ends one row above its constant, so the constant is not the highest row count.
    EXPECT_EQ(form.ListViewComLog()->model()->rowCount(), TComLog::kMaxRowsBeforeDrop + 1);
    QAbstractItemModel* errors = form.ListViewErrorLog()->model();
    ASSERT_EQ(errors->rowCount(), TComLog::kMaxErrorRowsBeforeDrop + 1);
    // The rows run from 0 to 2999; finding 2999 last shows that the oldest rows were dropped, not
    // the new ones.
    EXPECT_EQ(errors->index(errors->rowCount() - 1, 2).data().toString(), QStringLiteral("2999"));
    QScrollBar* bar = form.ListViewComLog()->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(LogForm, ListsShowColumnsAndClassColours)
{
    TLogForm form(nullptr, 1, true);
    QAbstractItemModel* com = form.ListViewComLog()->model();
    EXPECT_EQ(com->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Systime"));
    EXPECT_EQ(com->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Class"));
    EXPECT_EQ(com->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Message"));
    EXPECT_EQ(form.ListViewErrorLog()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Source"));

    // The plain colours are taken from the application's palette, so the expected values hold
    // under any desktop theme.
    const QPalette pal = QApplication::palette();
    struct Case {
        const char* tag;
        int cls;
        QColor background, text;
    };
    // LogClass_AutoByClassName picks the colours by tag. The last row passes the class number 9
    // instead and expects the plain colours.
    const Case cases[] = {
        { "warning", LogClass_AutoByClassName, Qt::yellow, Qt::black },
        { "STX", LogClass_AutoByClassName, pal.color(QPalette::Base), Qt::blue },
        { "ACK", LogClass_AutoByClassName, pal.color(QPalette::Base), QColor(0, 128, 0) },
        { "ERR", LogClass_AutoByClassName, Qt::red, Qt::black },
        { "FERR", LogClass_AutoByClassName, Qt::red, Qt::black },
        { "RETRY", LogClass_AutoByClassName, pal.color(QPalette::Button), Qt::blue },
        { "FAILURE", LogClass_AutoByClassName, pal.color(QPalette::Button), QColor(128, 0, 0) },
        { "SYS", LogClass_AutoByClassName, pal.color(QPalette::Base), Qt::black },
        { "X", 9, pal.color(QPalette::Base), Qt::black },
    };
    for (const Case& c : cases) {
        form.Add_Log(QString::fromLatin1(c.tag), QStringLiteral("m"), static_cast<TLogClassType>(c.cls));
        // The row just added is the last one, so each case checks its own row.
        const int row = com->rowCount() - 1;
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(com->index(row, col).data(Qt::BackgroundRole).value<QColor>(), c.background) << c.tag;
            EXPECT_EQ(com->index(row, col).data(Qt::ForegroundRole).value<QColor>(), c.text) << c.tag;
        }
    }
    QAbstractItemModel* err = form.ListViewErrorLog()->model();
    // Only warning, ERR and FERR reach the error list; RETRY and FAILURE are coloured but stay
    // out.
    ASSERT_EQ(err->rowCount(), 3);
    EXPECT_EQ(err->index(0, 1).data().toString(), QStringLiteral("warning"));
    EXPECT_EQ(err->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
}

TEST(LogForm, CopiesSelectedRowsAsTabSeparatedLines)
{
    TLogForm form(nullptr, 1, true);
    // Copy is found by its position, so an entry put before it in the menu would break this test.
    EXPECT_FALSE(form.ComLogMenu()->actions().at(1)->isEnabled()) << "Copy needs rows";
    form.Add_Log(QStringLiteral("STX"), QStringLiteral("one"), LogClass_AutoByClassName);
    form.Add_Log(QStringLiteral("ACK"), QStringLiteral("two"), LogClass_AutoByClassName);
    form.Add_Log(QStringLiteral("SYS"), QStringLiteral("three"), LogClass_AutoByClassName);
    EXPECT_TRUE(form.ComLogMenu()->actions().at(1)->isEnabled());
    QTableView* view = form.ListViewComLog();
    // The rows are selected from the bottom up, yet the copy must follow the order of the list:
    // row 0 first, then row 2.
    view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form.CopySelected();
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    // Two rows give three parts, because the text ends with "\r\n" and the split leaves an empty
    // part after it.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\tSTX\tone")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\tSYS\tthree")));
    form.SelectAll();
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 3);
}

TEST(LogForm, SaveAsksBeforeOverwritingAndRemembersTheFile)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.txt"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TLogForm form(nullptr, 1, true);
    ScriptedPrompts p(form);
    form.Add_Log(QStringLiteral("SYS"), QStringLiteral("row"), LogClass_AutoByClassName);
    p.names = { existing, dir.filePath(QStringLiteral("new.log")) };
    // No to overwriting does not end the save: the form asks for a name again and gets new.log,
    // which is saved as new.txt.
    p.answers = { mb_No };
    form.SaveToFile();
    EXPECT_EQ(p.questions, QStringList { kExists });
    EXPECT_EQ(p.shown, QStringList { "info:Save successful." });
    const QString saved = dir.filePath(QStringLiteral("new.txt"));
    EXPECT_TRUE(ReadAll(saved).endsWith("\tSYS\trow\r\n"));
    EXPECT_TRUE(ReadAll(existing).isEmpty());
    // A plain save also sets the file name that auto append remembers.
    EXPECT_EQ(form.Log()->AutoAppendToFileFileNameWithPath(), saved);

    // A failure names the file and the system's reason.
    p.shown.clear();
    // The folder does not exist, so opening the file fails with ENOENT.
    const QString missing = dir.filePath(QStringLiteral("missing/x.txt"));
    p.names = { missing };
    form.SaveToFile();
    ASSERT_EQ(p.shown.size(), 1);
    EXPECT_TRUE(p.shown[0].startsWith(QStringLiteral("error:Error!\r\nSaving the file failed!\r\n")));
    EXPECT_TRUE(p.shown[0].contains(missing) && p.shown[0].contains(SystemErrorText(ENOENT))) << p.shown[0].toStdString();

    p.shown.clear();
    p.names = { saved };
    p.answers = { mb_Yes };
    {
        // The simulated failure ends with this block, so the later steps write normally again. It
        // is reported as ENOSPC.
        const TSafeSaveFailureScope full(TSafeSaveStage::Write);
        form.SaveToFile();
    }
    ASSERT_EQ(p.shown.size(), 1);
    EXPECT_TRUE(p.shown[0].contains(saved) && p.shown[0].contains(SystemErrorText(ENOSPC))) << p.shown[0].toStdString();
    // The user had agreed to overwrite, but a failed write must not cost the old content.
    EXPECT_TRUE(ReadAll(saved).endsWith("\tSYS\trow\r\n")) << "the file saved before stays";

    // A read-only file is refused before the overwrite question, with the reason.
    p.shown.clear();
    p.questions.clear();
    // Takes away the write permission; questions was cleared above, so a needless overwrite
    // question would show up.
    ASSERT_TRUE(QFile::setPermissions(saved, QFile::ReadOwner | QFile::ReadGroup));
    p.names = { saved };
    form.SaveToFile();
    EXPECT_TRUE(p.questions.isEmpty());
    ASSERT_EQ(p.shown.size(), 1);
    EXPECT_TRUE(p.shown[0].contains(saved) && p.shown[0].contains(QStringLiteral("read-only"))) << p.shown[0].toStdString();
}

TEST(LogForm, AutoAppendStartsStopsAndContinuesTheLastFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    TLogForm form(nullptr, 2, true);
    ScriptedPrompts p(form);
    form.Add_Log(QStringLiteral("SYS"), QStringLiteral("first"), LogClass_AutoByClassName);
    // The name has no extension; the file becomes trace.txt.
    p.names = { dir.filePath(QStringLiteral("trace")) };
    // Starting writes the rows already in the list too, which is why "first" is found in the file
    // below.
    form.ToggleAutoAppend();
    EXPECT_TRUE(form.AutoAppendAction()->isChecked());
    form.Add_Log(QStringLiteral("ACK"), QStringLiteral("second"), LogClass_AutoByClassName);
    form.ToggleAutoAppend();
    EXPECT_FALSE(form.AutoAppendAction()->isChecked());
    form.Add_Log(QStringLiteral("ACK"), QStringLiteral("not in file"), LogClass_AutoByClassName);

    // Yes continues the last file, so no name is asked for and names can stay empty.
    p.answers = { mb_Yes };
    form.ToggleAutoAppend();
    EXPECT_EQ(p.questions.last(), QStringLiteral("Continue saving the file was last used?\r\nLast used file is: ") + path);
    form.Add_Log(QStringLiteral("ERR"), QStringLiteral("third"), LogClass_AutoByClassName);
    // The file is read while auto append is still on, so each row must have been written out by
    // then. The header may occur only once, although appending was started twice.
    const QByteArray data = ReadAll(path);
    EXPECT_EQ(data.count("System Time\tClass\tMessage\r\n"), 1);
    EXPECT_TRUE(data.contains("\tSYS\tfirst\r\n"));
    EXPECT_TRUE(data.contains("\tACK\tsecond\r\n"));
    EXPECT_FALSE(data.contains("not in file"));
    EXPECT_TRUE(data.endsWith("\tERR\tthird\r\n"));
    EXPECT_TRUE(p.shown.isEmpty());
}

TEST(LogForm, AppendingToAForeignTextFileFails)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("my notes\r\n");
    f.close();
    TLogForm form(nullptr, 2, true);
    ScriptedPrompts p(form);
    p.names = { path };
    // No has another meaning here than in SaveToFile, where it leads to a new file name.
    p.answers = { mb_No }; // continue the file rather than overwrite it
    form.ToggleAutoAppend();
    // Which file, and why: it holds no log of ours.
    EXPECT_EQ(p.shown,
              QStringList { QStringLiteral("error:Error!\r\nCreate or open the specified file failed!\r\n\"%1\" is no log "
                                           "of this program (its start holds no \"System Time Class Message\" header "
                                           "line): it is not continued, and was left as it is.")
                                .arg(QDir::toNativeSeparators(path)) });
    EXPECT_FALSE(form.AutoAppendAction()->isChecked());
    // A refused file must not be remembered, or it would be offered later as the last used one.
    EXPECT_TRUE(form.Log()->AutoAppendToFileFileNameWithPath().isEmpty());
    EXPECT_EQ(ReadAll(path), QByteArray("my notes\r\n"));
}

// A full disk while appending: the menu item is unticked at once, the user is
// told which file stopped and why, and the file ends with its last whole row.
TEST(LogForm, AFullDiskUnticksAutoAppendAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    TLogForm form(nullptr, 2, true);
    ScriptedPrompts p(form);
    p.names = { path };
    form.ToggleAutoAppend();
    ASSERT_TRUE(form.AutoAppendAction()->isChecked());
    form.Add_Log(QStringLiteral("SYS"), QStringLiteral("kept"), LogClass_AutoByClassName);
    {
        // Only the row added in this block meets the full disk; the one before it is already in
        // the file.
        const TSafeSaveFailureScope full(TSafeSaveStage::Write);
        form.Add_Log(QStringLiteral("ERR"), QStringLiteral("does not fit"), LogClass_AutoByClassName);
    }
    // Checked before any event runs: the tick goes within Add_Log itself, while the message is
    // looked for only after processEvents.
    EXPECT_FALSE(form.AutoAppendAction()->isChecked());
    QApplication::processEvents();
    ASSERT_EQ(p.shown.size(), 1);
    EXPECT_TRUE(p.shown[0].startsWith(QStringLiteral("error:Error!\r\nAuto append to file stopped")));
    EXPECT_TRUE(p.shown[0].contains(path)) << p.shown[0].toStdString();
    EXPECT_TRUE(ReadAll(path).endsWith("\tSYS\tkept\r\n"));
}

TEST(LogForm, ClosingHidesAndTellsTheOwner)
{
    TLogForm form(nullptr, 4, true);
    // Starts with a value other than caHide, so the check also proves that the handler ran.
    TCloseAction seen = caNone;
    // The action is passed by reference, so an owner can read it and could also change it.
    form.OnLogFormClose = [&](TLogForm*, TCloseAction& a) { seen = a; };
    form.close();
    EXPECT_EQ(seen, caHide);
    EXPECT_FALSE(form.isVisible());
}

TEST(LogForm, ErrorPageShowsAndHides)
{
    TLogForm form(nullptr, 4, true);
    // Added while the error page is still hidden, so there is a row for ShowErrorView to clear.
    form.Add_Log(QStringLiteral("ERR"), QStringLiteral("x"), LogClass_AutoByClassName);
    form.ShowErrorView();
    EXPECT_TRUE(form.ErrorLogVisible());
    EXPECT_TRUE(form.PageControl()->isTabVisible(1));
    EXPECT_TRUE(form.PageControl()->tabBar()->isVisible());
    EXPECT_EQ(form.ListViewErrorLog()->model()->rowCount(), 0) << "showing empties the error list";
    form.HideErrorView();
    EXPECT_FALSE(form.PageControl()->isTabVisible(1));
    // Hiding the error page must lead back to the communication log, which is page 0.
    EXPECT_EQ(form.PageControl()->currentIndex(), 0);
}

} // namespace
