// What the parameter windows say about files: every load and save result code
// gets its own reason, the save names follow the chosen filter, and the row
// texts of the parameter lists.
#include "files/ParameterFileTexts.h"
#include "files/ParameterRowsModel.h"
#include "files/ParameterSaveAndLoader.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Any code added to the loader needs a text of its own here. The list is kept by hand, so a new
// code is covered once it has been added to it.
TEST(ParameterFileTexts, EveryLoadCodeHasItsOwnReason)
{
    const int codes[] = { slerr::FileMissing, slerr::ReadFailed, slerr::BadTextHeader, slerr::NoItemButAnnounced,
                          slerr::NoItemNoneAnnounced, slerr::MoreThanAnnounced, slerr::FewerThanAnnounced,
                          slerr::NoCountInHeader, slerr::NothingTaken, slerr::NoDataElement, slerr::NoRootElement,
                          slerr::NoItemNoCount, slerr::BadRow, slerr::ValueOutOfRange, slerr::RepeatedItem,
                          slerr::TooManyItems, slerr::LineTooLong, slerr::CutOffRow, slerr::HeaderRefused,
                          slerr::UnknownForm, slerr::NoFileName, slerr::CrcMismatch, slerr::DeviceMismatch,
                          slerr::ApplyCheckFailed };
    // A set drops equal texts, so its size falls below the number of codes as soon as two of them
    // share a reason. That is what the comparison after the loop relies on.
    QSet<QString> reasons;
    for (int code : codes) {
        const QString reason = ParameterLoadErrorText(code);
        EXPECT_FALSE(reason.isEmpty()) << code;
        // The number -12345 stands for a code nobody defined and yields the fallback text. A
        // listed code that gives the same text has no entry of its own.
        EXPECT_NE(reason, ParameterLoadErrorText(-12345)) << code << " has only the unknown text";
        reasons.insert(reason);
        const QString message = ParameterLoadFailedMessage(code);
        // An unknown form is reported with a fixed sentence that has neither the code nor the
        // reason in it. The other codes have both, with the number at the start.
        if (code == slerr::UnknownForm) {
            EXPECT_EQ(message, QStringLiteral("The file format is unknown!\r\nCould not load data!"));
        } else {
            EXPECT_TRUE(message.startsWith(QStringLiteral("File load error (%1)!").arg(code))) << message.toStdString();
            EXPECT_TRUE(message.contains(reason));
        }
        // A failed load must not read as if something had been completed, in whatever case the
        // word is written.
        EXPECT_FALSE(message.contains(QStringLiteral("complete"), Qt::CaseInsensitive));
    }
    EXPECT_EQ(reasons.size(), qsizetype(std::size(codes))) << "two codes share a reason";
    // Zero is the code of a load without error and has no reason to show, so callers can test the
    // text for being empty.
    EXPECT_TRUE(ParameterLoadErrorText(0).isEmpty());
}

TEST(ParameterFileTexts, EverySaveCodeHasItsOwnReason)
{
    const int codes[] = { slerr::NoFileName,   slerr::NoHolder,    slerr::HolderEmpty, slerr::NothingSelected,
                          slerr::FewerWritten, slerr::MoreWritten, slerr::FileExists,  slerr::WriteFailed,
                          slerr::LinkRefused,  slerr::TargetRefused, slerr::UnknownForm };
    QSet<QString> reasons;
    for (int code : codes) {
        reasons.insert(ParameterSaveErrorText(code));
        EXPECT_NE(ParameterSaveErrorText(code), ParameterSaveErrorText(-12345)) << code;
        // The saved count is padded to two digits, so 3 appears as 03. It is part of the message
        // even when the save failed.
        EXPECT_TRUE(ParameterSaveFailedMessage(code, 3).startsWith(QStringLiteral("Error while save parameters! (Saved num: 03)")));
    }
    EXPECT_EQ(reasons.size(), qsizetype(std::size(codes)));
    // The saver's own words (the file and the system's reason) come last.
    const QString detail = QStringLiteral("\"/media/stick/p.par\" could not be saved: the disk is full.");
    EXPECT_TRUE(ParameterSaveFailedMessage(slerr::WriteFailed, 0, detail).endsWith(QStringLiteral("\r\n") + detail));
    EXPECT_EQ(ParameterSavedMessage(7), QStringLiteral("The parameters saved successfully done! (Saved num: 07)"));
}

TEST(ParameterFileTexts, SaveNameFollowsTheFilter)
{
    const struct {
        // Filter 1 gives .par, 2 .txt and 3 .csv; a number outside these, such as 9, falls back to
        // .par. Just the last extension is replaced, so "a.b.c" becomes "a.b.par", and a name
        // ending in a bare dot does not get a second one.
        const char* name;
        int filter;
        const char* written;
    } cases[] = {
        { "/t/set1.par", 2, "/t/set1.txt" }, { "/t/set1.par", 3, "/t/set1.csv" }, { "/t/set1.txt", 1, "/t/set1.par" },
        { "/t/set1", 1, "/t/set1.par" },     { "/t/set1.", 2, "/t/set1.txt" },    { "/t/a.b.c", 9, "/t/a.b.par" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParameterSaveFileNameByFilter(QString::fromLatin1(c.name), c.filter), QString::fromLatin1(c.written))
            << c.name << " " << c.filter;
}

TEST(ParameterRows, TextsOfOneItem)
{
    TParameterHolder table;
    TParameterItem* it = table.Parameters()->AddUsed();
    it->SetParameterNumberID(5);
    it->SetValueType(t_pvalue_integer);
    // A plain whole number as the pages show it; a digit-coded one with its four digits.
    it->SetValue(7.9f);
    // The fraction is cut off, not rounded: 7.9 shows as 7.
    EXPECT_EQ(TParameterRowsModel::ValueText(*it), QStringLiteral("7"));
    it->SetValue(-12.f);
    EXPECT_EQ(TParameterRowsModel::ValueText(*it), QStringLiteral("-12"));
    it->SetDigitSegmentedType(pdst_digit4);
    // The four digits are counted without the sign, so -12 becomes -0012. They are a minimum:
    // 123456 further down is shown whole and not cut to four.
    EXPECT_EQ(TParameterRowsModel::ValueText(*it), QStringLiteral("-0012"));
    it->SetValue(7.9f);
    EXPECT_EQ(TParameterRowsModel::ValueText(*it), QStringLiteral("0007"));
    it->SetValue(123456.f);
    EXPECT_EQ(TParameterRowsModel::ValueText(*it), QStringLiteral("123456"));
    // The digit coding is taken back before the captions are checked. With an empty name the
    // caption is the number alone, without a trailing blank.
    it->SetDigitSegmentedType(pdst_single_not_segmented);
    EXPECT_EQ(TParameterRowsModel::CaptionOf(*it), QStringLiteral("P05"));
    it->SetName(QStringLiteral("Level"));
    EXPECT_EQ(TParameterRowsModel::CaptionOf(*it), QStringLiteral("P05 Level"));
    // The number is written whole, with at least two digits.
    EXPECT_EQ(TParameterRowsModel::NotEditableWarning(5),
              QStringLiteral("The selected parameters (P05) can not be edited!\r\nCheck your eligibility level!"));
    // Two digits are the least, not the most: 5 is written P05, but 300 stays P300.
    EXPECT_EQ(TParameterRowsModel::ReadOnlyWarning(300), QStringLiteral("The selected parameter (P300) is read only!"));

    // Where the expected text is "own", the model shows the status text stored in the item; at the
    // other indexes a fixed sentence replaces it. The image follows from the index alone.
    const struct {
        int index;
        const char* text;
        int image;
    } statuses[] = {
        { -1, "own", 0 },
        { pstOk, "Ok", 2 },
        { pstNotFound, "This type of device does not have this parameter", 3 },
        { pstTooLow, "The parameter is outside the allowable range, the value is too small", 5 },
        { pstTooHigh, "The parameter is outside the allowable range, the value is too large", 5 },
        { pstValueError, "The parameter is incorrect", 5 },
        { pstTypeNotMatch, "The parameter type is not correct", 5 },
        { pstClassNotMatch, "own", 5 }, // the reason the check gave
        { pstReadOnly, "The parameter is read only", 7 },
        { pstValidated, "own", 1 },
        { pstSavedOk, "own", 8 },
    };
    it->SetStatus(QStringLiteral("own"));
    for (const auto& s : statuses) {
        it->SetStatusIndex(s.index);
        EXPECT_EQ(TParameterRowsModel::StatusTextOf(*it), QString::fromLatin1(s.text)) << s.index;
        EXPECT_EQ(TParameterRowsModel::StateImageOf(s.index), s.image) << s.index;
    }
    // With no stored text to show, a class mismatch falls back to a fixed sentence, so the row is
    // not left without a reason.
    it->SetStatus(QString());
    it->SetStatusIndex(pstClassNotMatch);
    EXPECT_EQ(TParameterRowsModel::StatusTextOf(*it), QStringLiteral("The parameter class classification is incorrect"));
}

TEST(ParameterRows, AccessMarksAndGroups)
{
    TParameterHolder table;
    TParameterItem* it = table.Parameters()->AddUsed();
    it->SetParameterNumberID(1);
    EXPECT_TRUE(TParameterRowsModel::AccessMark(*it, 17).isEmpty()); // no security level
    // The user level 17 is 0x11, so this parameter asks for exactly the level the user has and
    // gets no mark. Level 0x41 is 65: too high for 17, within reach of 127.
    it->SetSecurityLevel(0x11);
    EXPECT_TRUE(TParameterRowsModel::AccessMark(*it, 17).isEmpty());
    it->SetSecurityLevel(0x41);
    EXPECT_EQ(TParameterRowsModel::AccessMark(*it, 17), QStringLiteral("RDO"));
    EXPECT_TRUE(TParameterRowsModel::AccessMark(*it, 127).isEmpty());
    // 0x81 is 129 and stays above even 127, so the mark remains.
    it->SetSecurityLevel(0x81);
    EXPECT_EQ(TParameterRowsModel::AccessMark(*it, 127), QStringLiteral("RDO"));
    EXPECT_EQ(TParameterRowsModel::GroupIndexOf(pt_NotDefined, prs_ParametersFrame), 4);
    // The same group has a place in one frame and none in the other: -1 means that the parameters
    // frame has no heading for it.
    EXPECT_EQ(TParameterRowsModel::GroupIndexOf(pt_Test, prs_ParametersFrame), -1);
    EXPECT_EQ(TParameterRowsModel::GroupIndexOf(pt_Test, prs_ListFrame), 4);
}

TEST(ParameterRows, BulkChecksAndGroupOnlySelection)
{
    TParameterRowsModel rows(prs_ListFrame);
    std::vector<std::pair<int, bool>> seen;
    // Records what the handler is told, so that the number of calls can be checked and not just
    // the final state of the rows.
    rows.OnRowChecked = [&](int r, bool on) { seen.push_back({ r, on }); };
    const int groups[] = { 0, 1, 0, 3, 1 };
    for (int g : groups) {
        TParameterRow r;
        r.Group = g;
        r.Number = rows.Count();
        rows.AddRow(r);
    }
    // Headings: groups 0, 1 and 3.
    EXPECT_EQ(rows.rowCount(), 8);
    // Model rows count the headings, table rows do not. The model shows heading 0, rows 0 and 2,
    // heading 1, rows 1 and 4, heading 3, row 3. Model row 2 is therefore table row 2, table row 3
    // is model row 7, and a heading gives -1.
    EXPECT_EQ(rows.RowAt(0), -1);
    EXPECT_EQ(rows.RowAt(1), 0);
    EXPECT_EQ(rows.RowAt(2), 2);
    EXPECT_EQ(rows.ModelRowOf(3), 7);
    rows.CheckOnlyGroup(1);
    EXPECT_EQ(rows.CheckedCount(), 2);
    EXPECT_TRUE(rows.Row(1).Checked && rows.Row(4).Checked);
    // Rows 1 and 4 were checked, so inverting leaves 0, 2 and 3. Checking all afterwards changes
    // just the two rows that are now clear, which is why the handler is called twice and not five
    // times.
    rows.InvertChecks();
    EXPECT_EQ(rows.CheckedCount(), 3);
    EXPECT_FALSE(rows.Row(1).Checked);
    seen.clear();
    rows.CheckAll(true);
    EXPECT_EQ(seen.size(), 2u); // only the rows that changed
    // A check through the view's role reaches the handler too; headings take none.
    EXPECT_TRUE(rows.setData(rows.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(rows.Row(0).Checked);
    EXPECT_FALSE(rows.setData(rows.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(rows.flags(rows.index(0, 0)) & Qt::ItemIsUserCheckable);
}

} // namespace
