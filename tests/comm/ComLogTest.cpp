/*
 * Exercises the communication log from rows in memory to files on disk. A row gets a time and a
 * class, goes into the main list and, for error and warning classes, into a second list too; an
 * open append file then receives it as a tab-separated line. Other tests check the hex dumps of
 * sent and received frames, including the hiding of secret bytes. File tests compare raw bytes,
 * because header, CR LF and the start of a continued row decide whether a log can be carried on.
 */
#include "comm/ComLog.h"
#include "core/SafeFileSave.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A file that cannot be opened also gives an empty array, so an empty result alone does not prove
// that the file exists.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the old content. The failed assertion would leave only this helper, not the test that
// called it. The file is closed on return, so its bytes can be read back at once.
void WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

const QRegularExpression kTimeRe(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));

TEST(ComLog, HiddenSinkRecordsNothingAnywhere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    TComLog log(3, false);
    // Opening still works for a hidden log and writes the header; only the rows are held back, as
    // the single line read at the end shows.
    ASSERT_TRUE(log.OpenAutoAppendFile(path, true));
    log.Add_Log(QStringLiteral("ERR"), QStringLiteral("lost"), LogClass_AutoByClassName);
    EXPECT_TRUE(log.ComRows().empty());
    EXPECT_TRUE(log.ErrorRows().empty());
    log.CloseAutoAppendFile();
    EXPECT_EQ(ReadAll(path), QByteArray("System Time\tClass\tMessage\r\n"));
}

TEST(ComLog, KeepsAtMost1001RowsAndFlagsTheDrop)
{
    TComLog log;
    // 1001 rows fit without a loss, so being full means that a row has been dropped, not that the
    // limit was reached. The next row pushes out "0" and leaves "1" in front.
    for (int i = 0; i < 1001; ++i)
        log.Add_Log(QStringLiteral("SYS"), QString::number(i), LogClass_AutoByClassName);
    EXPECT_EQ(log.ComRows().size(), 1001u);
    EXPECT_FALSE(log.LogIsFull());
    log.Add_Log(QStringLiteral("SYS"), QStringLiteral("1001"), LogClass_AutoByClassName);
    EXPECT_EQ(log.ComRows().size(), 1001u);
    EXPECT_TRUE(log.LogIsFull());
    EXPECT_EQ(log.ComRows().front().Message, QStringLiteral("1"));
    EXPECT_EQ(log.ComRows().back().Message, QStringLiteral("1001"));
    log.Clear_Log();
    EXPECT_FALSE(log.LogIsFull());
    EXPECT_TRUE(log.ComRows().empty());
}

// A line that floods: both lists stay bounded, the newest rows stay, and a
// huge message is cut.
TEST(ComLog, FloodKeepsBothListsAndEachRowBounded)
{
    TComLog log;
    // Five times the limit makes sure that dropping goes on steadily. FERR and WARNING both belong
    // in the error list, so each of these rows enters both lists.
    const int flood = 5 * TComLog::kMaxRowsBeforeDrop;
    for (int i = 0; i < flood; ++i)
        log.Add_Log(i % 2 ? QStringLiteral("FERR") : QStringLiteral("WARNING"), QString::number(i), LogClass_AutoByClassName);
    EXPECT_EQ(log.ComRows().size(), size_t(TComLog::kMaxRowsBeforeDrop + 1));
    EXPECT_EQ(log.ErrorRows().size(), size_t(TComLog::kMaxErrorRowsBeforeDrop + 1));
    EXPECT_EQ(log.ErrorRows().back().Message, QString::number(flood - 1));
    // A list holds its limit plus one row, so with the last row numbered flood - 1 the first is
    // that number less the limit.
    EXPECT_EQ(log.ErrorRows().front().Message, QString::number(flood - 1 - TComLog::kMaxErrorRowsBeforeDrop));

    const QString huge(1 << 20, QLatin1Char('x'));
    log.Add_Log(huge, huge, LogClass_ERR);
    const TLogRow& row = log.ErrorRows().back();
    // The 40 characters leave room for the note on how much was cut, which is added after the kept
    // part.
    EXPECT_LE(row.Message.size(), TComLog::kMaxMessageLength + 40);
    EXPECT_TRUE(row.Message.startsWith(huge.left(TComLog::kMaxMessageLength)));
    EXPECT_TRUE(row.Message.endsWith(QStringLiteral("(%1 characters cut)").arg(huge.size() - TComLog::kMaxMessageLength)));
    // The tag is cut to the same length but gets no note, hence an exact size.
    EXPECT_EQ(row.Tag.size(), TComLog::kMaxMessageLength);
}

// The tag and the class passed to Add_Log, with the class the row must end up with and whether it
// belongs in the error list as well.
struct ClassCase {
    const char* tag;
    TLogClassType given;
    TLogClassType expected;
    bool inErrorList;
};

TEST(ComLog, RowClassComesFromTheTagOrTheCaller)
{
    // With the automatic class the tag decides, whatever its case, and an unknown tag such as SYS
    // gives no class. A class passed by the caller wins over the tag: ERR with LogClass_None stays
    // out of the error list. RETRY and FAILURE have classes of their own but are not listed as
    // errors.
    const ClassCase cases[] = {
        { "STX", LogClass_AutoByClassName, LogClass_STX, false },
        { "ferr", LogClass_AutoByClassName, LogClass_FERR, true },
        { "ERR", LogClass_AutoByClassName, LogClass_ERR, true },
        { "Ack", LogClass_AutoByClassName, LogClass_ACK, false },
        { "RETRY", LogClass_AutoByClassName, LogClass_Retry, false },
        { "FAILURE", LogClass_AutoByClassName, LogClass_Failure, false },
        { "warning", LogClass_AutoByClassName, LogClass_Warning, true },
        { "SYS", LogClass_AutoByClassName, LogClass_None, false },
        { "SUB_CMD", LogClass_FERR, LogClass_FERR, true },
        { "ERR", LogClass_None, LogClass_None, false },
    };
    for (const ClassCase& c : cases) {
        TComLog log;
        log.Add_Log(QString::fromLatin1(c.tag), QStringLiteral("text"), c.given);
        ASSERT_EQ(log.ComRows().size(), 1u) << c.tag;
        const TLogRow& row = log.ComRows().front();
        EXPECT_EQ(row.Class, c.expected) << c.tag;
        EXPECT_EQ(row.Tag, QString::fromLatin1(c.tag));
        EXPECT_TRUE(kTimeRe.match(row.Time).hasMatch()) << row.Time.toStdString();
        ASSERT_EQ(log.ErrorRows().size(), c.inErrorList ? 1u : 0u) << c.tag;
        if (c.inErrorList) {
            EXPECT_EQ(log.ErrorRows().front().Message, QStringLiteral("text"));
            EXPECT_EQ(log.ErrorRows().front().Class, c.expected);
        }
    }
}

TEST(ComLog, ErrorListClearsApartFromTheComList)
{
    TComLog log;
    log.Add_Log(QStringLiteral("ERR"), QStringLiteral("x"), LogClass_AutoByClassName);
    log.ClearErrorLog();
    EXPECT_TRUE(log.ErrorRows().empty());
    EXPECT_EQ(log.ComRows().size(), 1u);
}

TEST(ComLog, TransmitDumpBracketsTheCheckByte)
{
    const uint8_t frame[] = { 0xFF, 0x82, 0x0A, 0x3C };
    // The last byte is bracketed by position alone, without checking its value; with a count of 0
    // there is no last byte and only the prefix remains.
    EXPECT_EQ(TComLog::TXDumpLog(frame, 4), QStringLiteral("OutFrame: ff 82 0a [3c] "));
    EXPECT_EQ(TComLog::TXDumpLog(frame, 0), QStringLiteral("OutFrame: "));
}

TEST(ComLog, RequestDumpMasksPasswordsAndAccessCodes)
{
    // Preambles, long delimiter, 5-byte address, command, byte count, data, check byte.
    auto longFrame = [](uint8_t cmd, std::vector<uint8_t> data) {
        // The command sits right behind the address and the byte count is taken from the data, so
        // every frame built here is consistent in length.
        std::vector<uint8_t> f { 0xFF, 0xFF, 0x82, 0xA1, 0x61, 0x01, 0x02, 0x03, cmd, static_cast<uint8_t>(data.size()) };
        for (uint8_t b : data) // element by element: g++ 12 misreads a range insert here (-Warray-bounds)
            f.push_back(b);
        // A fixed value, not a computed check byte: the dump shows or hides the last byte without
        // verifying it.
        f.push_back(0x5A);
        return f;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> frame;
        QString dumpTail; // the dump from the byte count on
    };
    // Which bytes are hidden depends on command and length. Command 140 with five data bytes
    // starts with a two-byte code, with three it carries just the ID and nothing is hidden.
    // Command 191 keeps its first data byte, so 0a 55 aa becomes 0a ** **.
    const std::vector<Case> cases {
        // The check byte follows from the code and the rest of the frame: it is hidden too.
        { "enter remote mode: password", longFrame(130, { 0x12, 0x34, 0x01 }), "03 ** ** 01 [**] " },
        { "new password", longFrame(139, { 0x43, 0x21 }), "02 ** ** [**] " },
        { "device ID with access code", longFrame(140, { 0xAB, 0xCD, 0x01, 0x02, 0x03 }), "05 ** ** 01 02 03 [**] " },
        { "device ID without code", longFrame(140, { 0x01, 0x02, 0x03 }), "03 01 02 03 [5a] " },
        { "factory reset: code after the mode", longFrame(191, { 0x0A, 0x55, 0xAA }), "03 0a ** ** [**] " },
        { "feature flags", longFrame(206, { 0x99, 0x88, 0x03, 0x01 }), "04 ** ** 03 01 [**] " },
        { "read parameter keeps its bytes", longFrame(131, { 0x07 }), "01 07 [5a] " },
        { "code cut short by the byte count", longFrame(191, { 0x0A, 0x55 }), "02 0a ** [**] " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* b = c.frame.data();
        const int n = static_cast<int>(c.frame.size());
        // Two steps: the first finds the secret range from the delimiter, command and byte count,
        // the second prints the frame with that range covered. Leaving out the first would print
        // the code.
        const QString dump = TComLog::TXDumpLogMasked(b, n, TComLog::HartRequestSecretBytes(b, n));
        EXPECT_TRUE(dump.endsWith(c.dumpTail)) << dump.toStdString();
    }
    // Short frame (1-byte address) and an answer (delimiter 06) that is not a request.
    const uint8_t shortFrame[] = { 0xFF, 0x02, 0x80, 130, 0x03, 0x12, 0x34, 0x01, 0x77 };
    EXPECT_EQ(TComLog::TXDumpLogMasked(shortFrame, 9, TComLog::HartRequestSecretBytes(shortFrame, 9)),
              QStringLiteral("OutFrame: ff 02 80 82 03 ** ** 01 [**] "));
    // A frame cut before its check byte hides the code, and nothing after it.
    EXPECT_EQ(TComLog::TXDumpLogMasked(shortFrame, 8, TComLog::HartRequestSecretBytes(shortFrame, 8)),
              QStringLiteral("OutFrame: ff 02 80 82 03 ** ** [01] "));
    // The same bytes as the short request apart from the delimiter, so the empty range comes from
    // the direction of the frame and not from its command.
    const uint8_t answer[] = { 0xFF, 0x06, 0x80, 130, 0x03, 0x12, 0x34, 0x01, 0x77 };
    EXPECT_TRUE(TComLog::HartRequestSecretBytes(answer, 9).Empty());
    // Ends inside the address, before any command byte; the search must stop at the given length
    // and not read on.
    const uint8_t truncated[] = { 0xFF, 0x82, 0xA1, 0x61 };
    EXPECT_TRUE(TComLog::HartRequestSecretBytes(truncated, 4).Empty());
}

TEST(ComLog, ReceiveDumpMarksCountLastDataAndCheckByte)
{
    // FF FF 86, 5-byte address, command 0, byte count 2, two data bytes, check byte.
    const uint8_t frame[] = { 0xFF, 0xFF, 0x86, 0x11, 0x22, 0x33, 0x44, 0x55, 0x00, 0x02, 0xA0, 0xB0, 0xC7 };
    // The marks depend on the position of the byte count: 02 puts the last data byte two places
    // behind it and the check byte one further.
    EXPECT_EQ(TComLog::RXDumpLog(frame, sizeof frame),
              QStringLiteral("InputFrame: ff ff 86 11 22 33 44 55 00 >02< a0 >>b0<< [c7] "));
    // Byte count 0: the count byte is also the last data byte.
    const uint8_t empty[] = { 0xFF, 0xFF, 0x86, 1, 2, 3, 4, 5, 0x00, 0x00, 0x81 };
    // Both marks fall on the same byte and nest, one pair around the other, which gives the three
    // angle brackets.
    EXPECT_EQ(TComLog::RXDumpLog(empty, sizeof empty), QStringLiteral("InputFrame: ff ff 86 01 02 03 04 05 00 >>>00<<< [81] "));
}

TEST(ComLog, ReceiveDumpWithoutFrameStartOrCutShortHasNoMarks)
{
    const uint8_t noise[] = { 0x01, 0xFF, 0x02, 0xFF };
    EXPECT_EQ(TComLog::RXDumpLog(noise, sizeof noise), QStringLiteral("InputFrame: 01 ff 02 ff "));
    // This one has a frame start but ends before the byte count, so there is no position from
    // which to place the marks.
    const uint8_t cut[] = { 0xFF, 0xFF, 0x86, 0x11, 0x22 };
    EXPECT_EQ(TComLog::RXDumpLog(cut, sizeof cut), QStringLiteral("InputFrame: ff ff 86 11 22 "));
}

TEST(ComLog, SavesHeaderAndTabSeparatedRowsWithCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.txt"));
    TComLog log;
    // An empty log is refused, and refused before the file is created, so no file with a bare
    // header is left behind.
    EXPECT_FALSE(log.SaveComLogToFile(path));
    EXPECT_FALSE(QFile::exists(path));
    log.Add_Log(QStringLiteral("STX"), QStringLiteral("OutFrame: 01 [02] "), LogClass_AutoByClassName);
    log.Add_Log(QStringLiteral("SYS"), QStringLiteral("Port Closed. ÄÖ"), LogClass_AutoByClassName);
    ASSERT_TRUE(log.SaveComLogToFile(path));
    const QStringList lines = QString::fromUtf8(ReadAll(path)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4); // three lines and the empty rest after the last CR LF
    EXPECT_EQ(lines[0], QStringLiteral("System Time\tClass\tMessage"));
    const QStringList first = lines[1].split(QLatin1Char('\t'));
    ASSERT_EQ(first.size(), 3);
    EXPECT_TRUE(kTimeRe.match(first[0]).hasMatch());
    EXPECT_EQ(first[1], QStringLiteral("STX"));
    EXPECT_EQ(first[2], QStringLiteral("OutFrame: 01 [02] "));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\tSYS\tPort Closed. ÄÖ")));
    EXPECT_TRUE(lines[3].isEmpty());
    // The folder is not created on demand: a path through missing folders fails although there are
    // rows to save.
    EXPECT_FALSE(log.SaveComLogToFile(dir.filePath(QStringLiteral("no/such/folder/x.txt"))));
}

TEST(ComLog, AppendsToNewFileWithTheRowsHeldThenEachNewRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("append.txt"));
    TComLog log;
    log.Add_Log(QStringLiteral("SYS"), QStringLiteral("before"), LogClass_AutoByClassName);
    // The second argument asks for overwriting. It is false here, but as the file does not exist
    // yet it still gets the header and the row already held.
    ASSERT_TRUE(log.OpenAutoAppendFile(path, false));
    EXPECT_TRUE(log.AutoAppendToFileModeOn());
    log.Add_Log(QStringLiteral("ACK"), QStringLiteral("after"), LogClass_AutoByClassName);
    // Read while the log still has the file open, so each row has to reach the file within Add_Log
    // and not only on closing.
    const QByteArray data = ReadAll(path);
    EXPECT_TRUE(data.startsWith("System Time\tClass\tMessage\r\n"));
    EXPECT_TRUE(data.contains("\tSYS\tbefore\r\n"));
    EXPECT_TRUE(data.endsWith("\tACK\tafter\r\n"));
    log.CloseAutoAppendFile();
    log.Add_Log(QStringLiteral("ACK"), QStringLiteral("not written"), LogClass_AutoByClassName);
    EXPECT_EQ(ReadAll(path), data);
}

TEST(ComLog, ContinuesOnlyItsOwnFiles)
{
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.txt"));
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    // The header line is what marks a file as a log; the other file lacks it and must be left
    // untouched.
    const QByteArray old = "System Time\tClass\tMessage\r\n10:00:00\tSYS\told\r\n";
    WriteAll(ours, old);
    WriteAll(other, "shopping list\r\n");
    TComLog log;
    log.Add_Log(QStringLiteral("SYS"), QStringLiteral("held"), LogClass_AutoByClassName);
    QString why;
    EXPECT_FALSE(log.OpenAutoAppendFile(other, false, &why));
    // The file and the reason, once.
    EXPECT_EQ(why.count(QDir::toNativeSeparators(other)), 1) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("is no log of this program"))) << why.toStdString();
    EXPECT_FALSE(log.AutoAppendToFileModeOn());
    EXPECT_EQ(ReadAll(other), QByteArray("shopping list\r\n"));

    ASSERT_TRUE(log.OpenAutoAppendFile(ours, false));
    log.Add_Log(QStringLiteral("ERR"), QStringLiteral("new"), LogClass_AutoByClassName);
    const QByteArray continued = ReadAll(ours);
    EXPECT_TRUE(continued.startsWith(old));
    EXPECT_FALSE(continued.contains("held")); // rows held are not repeated into a continued file
    EXPECT_TRUE(continued.endsWith("\tERR\tnew\r\n"));

    // Overwriting starts anew from the rows in memory. "held" now appears, which the continued
    // file did not get, and "old" is gone because it existed only in the file.
    ASSERT_TRUE(log.OpenAutoAppendFile(ours, true));
    const QByteArray fresh = ReadAll(ours);
    EXPECT_FALSE(fresh.contains("old"));
    EXPECT_TRUE(fresh.contains("\tSYS\theld\r\n"));
    EXPECT_TRUE(log.AutoAppendFileOverWriteOn());
}

// Continuing a log of ours whose last row has no line end: the row stays as
// it is (it may be the user's text, or a row of ours cut short), it gets its
// line end, a warning row names the file and the row, and the new rows start
// on a line of their own. Nothing of the file is removed.
TEST(ComLog, ContinuingAFileWhoseLastRowIsTornStartsOnANewLine)
{
    const QByteArray start = "System Time\tClass\tMessage\r\n06:29:09\tRX\trow one\r\n";
    struct Case {
        const char* name;
        QByteArray tail;
        QByteArray ending; // what ends the kept row
        const char* shown; // the row as the warning shows it; empty: no warning
    } cases[] = {
        { "text of the user", "TORN ROW", "\r\n", "TORN ROW" },
        { "a row of ours cut short", "06:29:10\tRX\tro", "\r\n", "06:29:10 RX ro" },
        { "a row without its LF", "06:29:10\tRX\trow\r", "\n", "06:29:10 RX row" },
        { "a whole last row", "", "", "" },
        { "a row ended by LF alone", "06:29:10\tRX\trow\n", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("torn.txt"));
        // The tail sits directly behind a complete row, so each case differs only in how the last
        // row of the file ends.
        WriteAll(path, start + c.tail);
        TComLog log;
        ASSERT_TRUE(log.OpenAutoAppendFile(path, false));
        log.Add_Log(QStringLiteral("RX"), QStringLiteral("row two"), LogClass_AutoByClassName);
        const QByteArray data = ReadAll(path);
        ASSERT_TRUE(data.startsWith(start + c.tail + c.ending)) << data.toStdString();
        // Skips the part that must be unchanged and looks at what was added. Since each added row
        // ends in LF, splitting leaves an empty last piece; taking it off proves that the new row
        // is complete.
        QList<QByteArray> added = data.mid(start.size() + c.tail.size() + c.ending.size()).split('\n');
        ASSERT_EQ(added.takeLast(), QByteArray());
        // Two rows when a warning was due, the warning first and the new row after it; otherwise
        // the new row alone. An LF without CR counts as a whole line end and gives no warning.
        ASSERT_EQ(added.size(), *c.shown ? 2 : 1) << data.toStdString();
        EXPECT_TRUE(kTimeRe.match(QString::fromUtf8(added.last().left(8))).hasMatch());
        EXPECT_TRUE(added.last().endsWith("\tRX\trow two\r")) << added.last().toStdString();
        if (!*c.shown)
            continue;
        const QString warning = QString::fromUtf8(added.first());
        EXPECT_TRUE(warning.contains(QStringLiteral("\tWARNING\tThe last row of \"%1\" had no whole line end (\"%2\"): it "
                                                    "was kept as it is, and the new rows start on a line of their "
                                                    "own after it.\r")
                                         .arg(QDir::toNativeSeparators(path), QString::fromLatin1(c.shown))))
            << warning.toStdString();
        // The warning is also a row of the log itself and not just text in the file, so it shows
        // in the error list too.
        ASSERT_FALSE(log.ErrorRows().empty());
        EXPECT_EQ(log.ErrorRows().back().Class, LogClass_Warning);
    }
}

// The disk fills while rows are appended: the row that does not fit is cut
// off whole, appending stops and says so once; later rows stay out.
TEST(ComLog, AFullDiskStopsAppendingAtTheLastWholeRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("append.txt"));
    TComLog log;
    QStringList stopped;
    // Adds two strings for each call, so a size of 2 below means a single report.
    log.OnAutoAppendStopped = [&](const QString& name, const QString& why) { stopped << name << why; };
    ASSERT_TRUE(log.OpenAutoAppendFile(path, true));
    log.Add_Log(QStringLiteral("SYS"), QStringLiteral("whole"), LogClass_AutoByClassName);
    const QByteArray before = ReadAll(path);
    {
        // Writing fails as long as this object lives. The braces end it before the last row, so
        // that row stays out because appending was switched off and not because writing still
        // fails.
        const TSafeSaveFailureScope full(TSafeSaveStage::Write);
        log.Add_Log(QStringLiteral("SYS"), QString(5000, QLatin1Char('x')), LogClass_AutoByClassName);
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_TRUE(before.endsWith("\tSYS\twhole\r\n"));
    EXPECT_FALSE(log.AutoAppendToFileModeOn());
    ASSERT_EQ(stopped.size(), 2);
    EXPECT_EQ(stopped[0], path);
    EXPECT_FALSE(stopped[1].isEmpty());
    log.Add_Log(QStringLiteral("SYS"), QStringLiteral("later"), LogClass_AutoByClassName);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(stopped.size(), 2);
}

TEST(ComLog, ReportsEachListChangeBeforeAndAfter)
{
    TComLog log;
    std::vector<std::tuple<TLogList, TLogChange, int>> seen;
    log.OnListChange = [&](TLogList l, TLogChange c, int i) { seen.emplace_back(l, c, i); };
    log.Add_Log(QStringLiteral("ERR"), QStringLiteral("x"), LogClass_AutoByClassName);
    // Each list announces an insertion before and after it, with the same index, and the main list
    // is finished before the error list starts. A view that follows the lists needs this pairing
    // to keep its row count in step.
    const std::vector<std::tuple<TLogList, TLogChange, int>> expected = {
        { TLogList::Com, TLogChange::Inserting, 0 }, { TLogList::Com, TLogChange::Inserted, 0 },
        { TLogList::Error, TLogChange::Inserting, 0 }, { TLogList::Error, TLogChange::Inserted, 0 },
    };
    EXPECT_EQ(seen, expected);
}

} // namespace
