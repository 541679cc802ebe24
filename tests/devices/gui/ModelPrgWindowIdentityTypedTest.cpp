// The identity pages as a user types into them: a date typed key by key with
// the locale's separators is the date both pages show and Send writes; a value
// typed back to the device's own is no change; the tag alone is no long tag;
// a read of the identity keeps what the user typed and did not send yet.
#include "ModelPrgWindowOnLine.h"
#include "hart/DeviceIdentData.h"
#include "windows/DevIDAndInfoFrame.h"
#include "windows/DevIdentityValues.h"
#include "windows/HARTGenericPrgRules.h"
#include "windows/IdentityDateEditView.h"
#include "windows/IdentityMarkView.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <iostream>

namespace {

using nettest::DateBytes;
using nettest::DescriptorOf;
using nettest::LastDataOf;
using nettest::TagOf;

std::string MarkLook(const TIdentityMark* mark)
{
    switch (mark->ShownLook()) {
    case tmi_Valid: return "device";
    case tmi_Changed: return "changed";
    case tmi_Refused: return "refused";
    default: return "other";
    }
}

class ModelIdentityTyped : public ModelPrgWindowOnLine {
protected:
    void TearDown() override
    {
        QLocale::setDefault(savedLocale);
        ModelPrgWindowOnLine::TearDown();
    }
    static void ShowPageOf(THARTZorModelPrgWForm& w, QWidget* widget)
    {
        for (QWidget* page = widget; page && page != &w; page = page->parentWidget())
            if (page->parentWidget() == w.DevicePrgPageControl)
                w.DevicePrgPageControl->setCurrentWidget(page);
    }
    // The page of the editor in front, in the mode that shows it.
    static void Front(THARTZorModelPrgWForm& w, QWidget* editor, bool basic)
    {
        w.SetBasicAdvancedMode(basic);
        ShowPageOf(w, editor);
        w.activateWindow();
        QApplication::processEvents();
    }
    static void TypeLine(THARTZorModelPrgWForm& w, QLineEdit* edit, bool basic, const QString& text)
    {
        Front(w, edit, basic);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void TypeAddress(THARTZorModelPrgWForm& w, QSpinBox* spin, bool basic, int address)
    {
        Front(w, spin, basic);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(address));
        QTest::keyClick(spin, Qt::Key_Tab);
    }
    // The P350's window under the locale, once its opening read ended.
    void OpenIn(const char* locale, const std::function<void(THARTZorModelPrgWForm&, TDevIDAndInfo_Frame&)>& scenario)
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
            Spin(100);
            scenario(w, *w.DevIDAndInfo_Frm);
        });
    }
    // Send as the user clicks it; the requests from then on.
    size_t Send(THARTZorModelPrgWForm& w)
    {
        const size_t before = line->Requests().size();
        Click(w.MentesGomb);
        EXPECT_TRUE(Idle(w));
        return before;
    }
    QLocale savedLocale;
};

// A date typed key by key, separators and all, into the first section of an identity page's date.
struct TTypedDate {
    const char* locale;
    const char* keys;
    bool basic; // the basic page's frame, else the advanced page
    bool click; // clicked into the first section, else Tabbed into it
};

class ModelIdentityTypedDate : public ModelIdentityTyped, public ::testing::WithParamInterface<TTypedDate> {};

TEST_P(ModelIdentityTypedDate, IsKeptShownOnBothPagesAndSent)
{
    const TTypedDate& c = GetParam();
    const QDate typed(2021, 6, 20);
    OpenIn(c.locale, [&](THARTZorModelPrgWForm& w, TDevIDAndInfo_Frame& f) {
        TIdentityDateEdit* editor = c.basic ? f.DatePicker() : w.DateTimePicker;
        TIdentityDateEdit* other = c.basic ? w.DateTimePicker : f.DatePicker();
        ASSERT_NE(editor->date(), typed);
        Front(w, editor, c.basic);
        QLineEdit* text = editor; // the date is typed into a line
        if (c.click) {
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(4, text->height() / 2));
        } else {
            // From the field the Tab key leaves for the date.
            QWidget* before = editor->previousInFocusChain();
            while (before && (before == editor || editor->isAncestorOf(before) || !before->isVisible()
                              || !(before->focusPolicy() & Qt::TabFocus)))
                before = before->previousInFocusChain();
            ASSERT_NE(before, nullptr);
            before->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
        }
        ASSERT_TRUE(editor->hasFocus()) << "the date editor takes the keys";
        QTest::keyClicks(editor, QString::fromUtf8(c.keys));
        QTest::keyClick(editor, Qt::Key_Tab);
        EXPECT_EQ(editor->date(), typed) << editor->text().toStdString();
        EXPECT_EQ(other->date(), typed) << "the other page: " << other->text().toStdString();
        EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Date]), "changed");
        EXPECT_EQ(MarkLook(f.GroupMark(dsg_Date)), "changed");
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        const size_t from = Send(w);
        EXPECT_EQ(SentSince(from, 18), 1);
        EXPECT_EQ(DateBytes(LastDataOf(line->Requests(), from, 18)), (std::vector<uint8_t> {20, 6, 121}));
        EXPECT_EQ(SentSince(from, 22), 0) << "the long tag was not touched";
        EXPECT_EQ(editor->date(), typed);
        EXPECT_EQ(other->date(), typed);
        EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Date]), "device") << "the device took it";
    });
}

const TTypedDate kTypedDates[] = {
    {"de_DE", "20.06.2021", false, false}, {"de_DE", "20.06.2021", true, false},
    {"de_DE", "20.06.2021", false, true},  {"de_DE", "20.06.2021", true, true},
    {"en_US", "6/20/2021", false, false},  {"en_US", "6/20/2021", true, false},
    {"en_US", "6/20/2021", false, true},   {"en_US", "6/20/2021", true, true},
    {"hu_HU", "2021. 06. 20.", false, false}, {"hu_HU", "2021. 06. 20.", true, false},
    {"hu_HU", "2021. 06. 20.", false, true},  {"hu_HU", "2021. 06. 20.", true, true},
};

INSTANTIATE_TEST_SUITE_P(Locales, ModelIdentityTypedDate, ::testing::ValuesIn(kTypedDates), [](const auto& info) {
    const TTypedDate& c = info.param;
    return std::string(c.locale) + (c.basic ? "_Basic" : "_Advanced") + (c.click ? "_Clicked" : "_Tabbed");
});

// The device's date as the user types it: the locale's own form, separators and all.
QString DateKeys(const QDate& date)
{
    return QLocale().toString(date, DevIdentDateFormat());
}

// Each identity value typed away and back to the device's own, on either page:
// its mark is the device's again on both pages and Send writes nothing of it.
TEST_F(ModelIdentityTyped, AValueTypedBackIsTheDevicesAndIsNotSent)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        const int address = w.PollingAddress->value();
        const QString tag = w.TagEdit->text();
        const QDate date = w.DateTimePicker->date();
        ASSERT_FALSE(tag.isEmpty());
        auto typeDate = [&](TIdentityDateEdit* editor, bool basic, const QDate& d) {
            Front(w, editor, basic);
            editor->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(editor, DateKeys(d));
            QTest::keyClick(editor, Qt::Key_Tab);
        };
        for (bool basic : {false, true}) {
            SCOPED_TRACE(basic ? "basic page" : "advanced page");
            QSpinBox* spin = basic ? f.PollingAddressEdit() : w.PollingAddress;
            TypeAddress(w, spin, basic, address == 1 ? 2 : 1);
            EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_PollingAddress]), "changed");
            TypeAddress(w, spin, basic, address);
            EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_PollingAddress]), "device");
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_PollingAddress)), "device");

            QLineEdit* tagEdit = basic ? f.TagLineEdit() : w.TagEdit;
            TypeLine(w, tagEdit, basic, QStringLiteral("XX"));
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Tag)), "changed");
            TypeLine(w, tagEdit, basic, tag);
            EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Tag]), "device");
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Tag)), "device");
            EXPECT_EQ(MarkLook(f.LongTagMark()), "device");

            TIdentityDateEdit* dateEdit = basic ? f.DatePicker() : w.DateTimePicker;
            typeDate(dateEdit, basic, date.addDays(3));
            EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Date]), "changed");
            typeDate(dateEdit, basic, date);
            EXPECT_EQ(dateEdit->date(), date) << dateEdit->text().toStdString();
            EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Date]), "device");
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Date)), "device");
            EXPECT_FALSE(w.MentesGomb->isEnabled()) << "nothing to send";
        }
        // Another change goes alone.
        TypeLine(w, w.MessageEdit, false, QStringLiteral("TYPED BACK"));
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        const size_t from = Send(w);
        EXPECT_EQ(SentSince(from, 17), 1);
        for (int identity : {6, 18, 22})
            EXPECT_EQ(SentSince(from, identity), 0) << "command " << identity;
    });
}

// The tag and the long tag are two values: the tag alone goes with 18 only,
// the long tag alone with 22 only.
TEST_F(ModelIdentityTyped, TheTagAloneIsNoLongTag)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        const std::string longTag = device->LongTag();
        TypeLine(w, w.TagEdit, false, QStringLiteral("TAG1"));
        EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Tag]), "changed");
        EXPECT_EQ(MarkLook(w.LongTagMark), "device");
        EXPECT_EQ(MarkLook(f.LongTagMark()), "device");
        size_t from = Send(w);
        EXPECT_EQ(SentSince(from, 18), 1);
        EXPECT_EQ(SentSince(from, 22), 0);
        EXPECT_EQ(device->Tag(), "TAG1");
        EXPECT_EQ(device->LongTag(), longTag);
        EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Tag]), "device");

        TypeLine(w, f.LongTagLineEdit(), true, QStringLiteral("LONG TAG 2"));
        EXPECT_EQ(MarkLook(w.LongTagMark), "changed");
        EXPECT_EQ(MarkLook(f.GroupMark(dsg_Tag)), "device");
        from = Send(w);
        EXPECT_EQ(SentSince(from, 22), 1);
        EXPECT_EQ(SentSince(from, 18), 0);
        EXPECT_EQ(device->LongTag(), "LONG TAG 2");
        EXPECT_EQ(device->Tag(), "TAG1");
        EXPECT_EQ(MarkLook(f.LongTagMark()), "device");
    });
}

// The window's Refresh brings the device's identity values; what the user
// typed and did not send stays, still changed, and goes with the next Send.
TEST_F(ModelIdentityTyped, AReadKeepsWhatTheUserTyped)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        const QDate date = w.DateTimePicker->date().addDays(-10);
        TypeLine(w, f.TagLineEdit(), true, QStringLiteral("MINE"));
        TypeLine(w, w.MessageEdit, false, QStringLiteral("MY MESSAGE"));
        Front(w, w.DateTimePicker, false);
        w.DateTimePicker->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w.DateTimePicker, DateKeys(date));
        QTest::keyClick(w.DateTimePicker, Qt::Key_Tab);
        ASSERT_EQ(w.DateTimePicker->date(), date);
        device->SetTag("OTHER");
        const size_t from = line->Requests().size();
        Click(w.DownloadDeviceSettingsFromDeviceGomb);
        ASSERT_TRUE(Idle(w));
        EXPECT_GE(SentSince(from, 13), 1);
        EXPECT_GE(SentSince(from, 12), 1);
        for (QLineEdit* e : {w.TagEdit, f.TagLineEdit()})
            EXPECT_EQ(e->text(), QStringLiteral("MINE"));
        for (QLineEdit* e : {w.MessageEdit, f.MessageLineEdit()})
            EXPECT_EQ(e->text(), QStringLiteral("MY MESSAGE"));
        for (TIdentityDateEdit* e : {w.DateTimePicker, f.DatePicker()})
            EXPECT_EQ(e->date(), date);
        for (TDevSettingsGroup g : {dsg_Tag, dsg_Message, dsg_Date}) {
            EXPECT_EQ(MarkLook(w.IdentityMarks[g]), "changed") << int(g);
            EXPECT_EQ(MarkLook(f.GroupMark(g)), "changed") << int(g);
        }
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        // The read's tag is the device's now: typed back to it, the tag is no change.
        TypeLine(w, w.TagEdit, false, QStringLiteral("OTHER"));
        EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Tag]), "device");
        TypeLine(w, w.TagEdit, false, QStringLiteral("MINE"));
        const size_t sent = Send(w);
        EXPECT_EQ(SentSince(sent, 18), 1);
        EXPECT_EQ(SentSince(sent, 17), 1);
        EXPECT_EQ(device->Tag(), "MINE");
        EXPECT_EQ(device->Message(), "MY MESSAGE");
        EXPECT_EQ(DateBytes(LastDataOf(line->Requests(), sent, 18)),
                  (std::vector<uint8_t> {uint8_t(date.day()), uint8_t(date.month()), uint8_t(date.year() - 1900)}));
    });
}

// Keys as a user types them, one by one; '\b' is Backspace.
void TypeKeys(QWidget* editor, const char* keys)
{
    for (const QChar c : QString::fromUtf8(keys)) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClick(editor, c.toLatin1());
    }
}

// How the user leaves the date: Tab, or a click into the tag's edit.
enum TLeave : uint8_t { lv_Tab, lv_ClickElsewhere };

// A date typed key by key with a slip, a day its month lacks, a two-digit
// year or a whole date into the month: the date typed, or refused with the
// reason and nothing sent; never another date.
struct TTypedKeys {
    const char* locale;
    const char* keys;
    bool basic;
    TLeave leave;
    std::vector<uint8_t> sent; // day, month, year - 1900; empty: refused
    const char* reason;        // a part of the refusal
    bool intoMonth = false;    // the editor has the focus and the user clicks into its month first
};

class ModelIdentityTypedKeys : public ModelIdentityTyped, public ::testing::WithParamInterface<TTypedKeys> {};

TEST_P(ModelIdentityTypedKeys, GiveTheDateTypedOrARefusal)
{
    const TTypedKeys& c = GetParam();
    OpenIn(c.locale, [&](THARTZorModelPrgWForm& w, TDevIDAndInfo_Frame& f) {
        TIdentityDateEdit* editor = c.basic ? f.DatePicker() : w.DateTimePicker;
        TIdentityDateEdit* other = c.basic ? w.DateTimePicker : f.DatePicker();
        QLineEdit* elsewhere = c.basic ? f.TagLineEdit() : w.TagEdit;
        Front(w, editor, c.basic);
        editor->setFocus(Qt::TabFocusReason);
        if (c.intoMonth) {
            // The month of the date shown, by the locale's order of the fields.
            const QString format = DevIdentDateFormat();
            const int month = int(format.indexOf(QLatin1Char('M')));
            editor->setCursorPosition(month + 1);
            const QPoint at = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            editor->setCursorPosition(0);
            QTest::mouseClick(editor, Qt::LeftButton, {}, at);
        }
        ASSERT_TRUE(editor->hasFocus());
        TypeKeys(editor, c.keys);
        const QString typed = editor->text();
        if (c.leave == lv_Tab)
            QTest::keyClick(editor, Qt::Key_Tab);
        else
            QTest::mouseClick(elsewhere, Qt::LeftButton, {}, QPoint(4, elsewhere->height() / 2));
        EXPECT_FALSE(editor->hasFocus());
        SCOPED_TRACE(("typed " + typed + ", shown " + editor->text()).toStdString());
        const size_t from = Send(w);
        if (!c.sent.empty()) {
            const QDate date(1900 + c.sent[2], c.sent[1], c.sent[0]);
            EXPECT_EQ(editor->date(), date);
            EXPECT_EQ(other->date(), date);
            EXPECT_EQ(editor->text(), DeviceInfoDateText(date)) << "the date taken, in the one form";
            EXPECT_EQ(DateBytes(LastDataOf(line->Requests(), from, 18)), c.sent);
            return;
        }
        EXPECT_EQ(editor->text(), typed) << "the text stays as typed";
        EXPECT_EQ(other->text(), typed) << "both pages show the one value";
        EXPECT_FALSE(editor->date().isValid());
        EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Date]), "refused");
        EXPECT_EQ(MarkLook(f.GroupMark(dsg_Date)), "refused");
        const TIdentityMark* mark = c.basic ? f.GroupMark(dsg_Date) : w.IdentityMarks[dsg_Date];
        EXPECT_TRUE(mark->toolTip().contains(QString::fromUtf8(c.reason))) << mark->toolTip().toStdString();
        EXPECT_EQ(SentSince(from, 18), 0) << "nothing of a refused date goes";
        EXPECT_TRUE(asked.join(QLatin1Char('|')).contains(QString::fromUtf8(c.reason))) << asked.join(QLatin1Char('|')).toStdString();
    });
}

const TTypedKeys kTypedKeys[] = {
    {"de_DE", "21\b0.06.2021", true, lv_Tab, {20, 6, 121}, ""},
    {"de_DE", "21\b0.06.2021", false, lv_ClickElsewhere, {20, 6, 121}, ""},
    {"en_US", "06/21\b0/2021", true, lv_Tab, {20, 6, 121}, ""},
    {"en_US", "06/21\b0/2021", false, lv_Tab, {20, 6, 121}, ""},
    {"hu_HU", "2022\b1.06.20.", true, lv_Tab, {20, 6, 121}, ""},
    {"hu_HU", "2022\b1.06.20.", false, lv_ClickElsewhere, {20, 6, 121}, ""},
    {"de_DE", "31.02.2021", true, lv_Tab, {}, "Month 2 of 2021 has 28 days only"},
    {"de_DE", "31.02.2021", true, lv_ClickElsewhere, {}, "Month 2 of 2021 has 28 days only"},
    {"de_DE", "31.02.2021", false, lv_Tab, {}, "Month 2 of 2021 has 28 days only"},
    {"en_US", "2/31/2022", true, lv_Tab, {}, "Month 2 of 2022 has 28 days only"},
    {"en_US", "2/31/2022", false, lv_ClickElsewhere, {}, "Month 2 of 2022 has 28 days only"},
    {"de_DE", "20.06.21", true, lv_Tab, {20, 6, 121}, ""},
    {"en_US", "6/20/21", false, lv_Tab, {20, 6, 121}, ""},
    {"de_DE", "15.01.2025", true, lv_Tab, {}, "Not a date", true},
    {"en_US", "1/15/2025", false, lv_Tab, {}, "Not a date", true},
    // One step off: two slips, blanks around, a leap day, the ends of the device's years.
    {"de_DE", "21\b0.07\b6.2021", true, lv_Tab, {20, 6, 121}, ""},
    {"en_US", "07\b6/21\b0/2021", false, lv_ClickElsewhere, {20, 6, 121}, ""},
    {"de_DE", " 20.06.2021 ", true, lv_Tab, {20, 6, 121}, ""},
    {"en_US", " 6/20/2021 ", false, lv_Tab, {20, 6, 121}, ""},
    {"de_DE", "29.02.2024", true, lv_Tab, {29, 2, 124}, ""},
    {"de_DE", "29.02.2023", false, lv_Tab, {}, "Month 2 of 2023 has 28 days only"},
    {"en_US", "2/29/2023", true, lv_ClickElsewhere, {}, "Month 2 of 2023 has 28 days only"},
    {"de_DE", "31.12.1899", true, lv_Tab, {}, "The device keeps dates from"},
    {"en_US", "1/1/2156", false, lv_Tab, {}, "The device keeps dates from"},
    {"de_DE", "01.01.1900", false, lv_Tab, {1, 1, 0}, ""},
    {"de_DE", "31.12.2099", true, lv_Tab, {31, 12, 199}, ""},
    {"hu_HU", "2100. 01. 01.", true, lv_Tab, {}, "The device keeps dates from"},
};

INSTANTIATE_TEST_SUITE_P(Locales, ModelIdentityTypedKeys, ::testing::ValuesIn(kTypedKeys), [](const auto& info) {
    const TTypedKeys& c = info.param;
    return std::string(c.locale) + (c.basic ? "_Basic" : "_Advanced") + (c.leave == lv_Tab ? "_Tab" : "_Click") + "_"
        + std::to_string(info.index);
});

// A click that brings the focus into the date selects it whole: a date typed
// then replaces it, wherever the click hit.
TEST_F(ModelIdentityTyped, AClickIntoTheDateFromElsewhereTakesAWholeDate)
{
    OpenIn("de_DE", [&](THARTZorModelPrgWForm& w, TDevIDAndInfo_Frame& f) {
        TIdentityDateEdit* editor = f.DatePicker();
        Front(w, editor, true);
        f.TagLineEdit()->setFocus();
        editor->setCursorPosition(4);
        const QPoint month = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QTest::mouseClick(editor, Qt::LeftButton, {}, month);
        ASSERT_TRUE(editor->hasFocus());
        TypeKeys(editor, "15.01.2025");
        QTest::keyClick(editor, Qt::Key_Tab);
        EXPECT_EQ(editor->date(), QDate(2025, 1, 15)) << editor->text().toStdString();
        const size_t from = Send(w);
        EXPECT_EQ(DateBytes(LastDataOf(line->Requests(), from, 18)), (std::vector<uint8_t> {15, 1, 125}));
    });
}

// Tag, descriptor and message hold the 64 characters of the device's coding:
// small letters show as its capitals, anything else is refused in the box
// with the reason and nothing is sent; a value the device holds in that form
// is no change.
TEST_F(ModelIdentityTyped, TextsTheCodingCannotHoldAreRefusedAndItsFormIsNoChange)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        const QString tag = QString::fromStdString(device->Tag()).trimmed();
        ASSERT_FALSE(tag.isEmpty());
        for (bool basic : {true, false}) {
            SCOPED_TRACE(basic ? "basic page" : "advanced page");
            QLineEdit* tagEdit = basic ? f.TagLineEdit() : w.TagEdit;
            // Key by key, as a keyboard gives them (one key event with its text each).
            Front(w, tagEdit, basic);
            tagEdit->setFocus();
            tagEdit->selectAll();
            Type(tagEdit, QStringLiteral("ab~\u00e4{x}"));
            EXPECT_EQ(tagEdit->text(), QStringLiteral("AB~\u00e4{X}"));
            EXPECT_EQ(w.TagEdit->text(), f.TagLineEdit()->text());
            EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Tag]), "refused");
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Tag)), "refused");
            EXPECT_TRUE(f.GroupMark(dsg_Tag)->toolTip().contains(QStringLiteral("~ \u00e4 { }"))) << f.GroupMark(dsg_Tag)->toolTip().toStdString();
            asked.clear();
            size_t from = Send(w);
            EXPECT_EQ(SentSince(from, 18), 0);
            EXPECT_TRUE(asked.join(QLatin1Char('|')).contains(QStringLiteral("AB~\u00e4{X}"))) << asked.join(QLatin1Char('|')).toStdString();
            // The advanced page's own Write refuses it too.
            from = line->Requests().size();
            Front(w, w.WriteTagAndDescriptorGomb, false);
            Click(w.WriteTagAndDescriptorGomb);
            EXPECT_TRUE(Idle(w));
            EXPECT_EQ(SentSince(from, 18), 0);

            // The device's tag in small letters is the device's tag.
            TypeLine(w, tagEdit, basic, tag.toLower());
            EXPECT_EQ(tagEdit->text(), tag);
            EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Tag]), "device");
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Tag)), "device");
            EXPECT_FALSE(w.MentesGomb->isEnabled()) << "nothing to send";
        }
        // Set by a page without its keys, the small letters are no change either.
        f.TagLineEdit()->setText(tag.toLower());
        EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Tag]), "device");
        TypeLine(w, w.MessageEdit, false, QStringLiteral("another change"));
        EXPECT_EQ(w.MessageEdit->text(), QStringLiteral("ANOTHER CHANGE"));
        const size_t from = Send(w);
        EXPECT_EQ(SentSince(from, 17), 1);
        EXPECT_EQ(SentSince(from, 18), 0) << "the tag is the device's";
        EXPECT_EQ(device->Message(), "ANOTHER CHANGE");
    });
}

// A field's own Read (Refresh on the basic page, Read on the advanced one)
// is the user asking for the device's value: it takes it and the edit's mark
// goes; the window's Refresh keeps what waits.
TEST_F(ModelIdentityTyped, AFieldsOwnReadTakesTheDevicesValue)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        const QString tag = QString::fromStdString(device->Tag()).trimmed();
        const QString message = QString::fromStdString(device->Message()).trimmed();
        struct TRead {
            bool basic;
            QPushButton* tagRead;
            QPushButton* messageRead;
        };
        for (const TRead& r : {TRead {true, f.TagRefreshButton(), f.MessageRefreshButton()},
                               TRead {false, w.ReadTagAndDescriptorGomb, w.ReadMessageGomb}}) {
            SCOPED_TRACE(r.basic ? "basic page" : "advanced page");
            TypeLine(w, r.basic ? f.TagLineEdit() : w.TagEdit, r.basic, QStringLiteral("MINE"));
            TypeLine(w, r.basic ? f.MessageLineEdit() : w.MessageEdit, r.basic, QStringLiteral("MY MESSAGE"));
            ASSERT_TRUE(w.MentesGomb->isEnabled());
            size_t from = line->Requests().size();
            Front(w, r.tagRead, r.basic);
            Click(r.tagRead);
            ASSERT_TRUE(Idle(w));
            EXPECT_EQ(SentSince(from, 13), 1);
            for (QLineEdit* e : {w.TagEdit, f.TagLineEdit()})
                EXPECT_EQ(e->text(), tag);
            EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Tag]), "device");
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Tag)), "device");
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Message)), "changed") << "the message was not read";
            from = line->Requests().size();
            Click(r.messageRead);
            ASSERT_TRUE(Idle(w));
            EXPECT_EQ(SentSince(from, 12), 1);
            EXPECT_EQ(f.MessageLineEdit()->text(), message);
            EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Message]), "device");
            EXPECT_FALSE(w.MentesGomb->isEnabled()) << "no change is left";
        }
    });
}

// Another master writes the tag (command 18) behind the window: the window's
// Refresh shows it as the device's; a Send of the date alone reads the tag
// just before its write and writes it as the device holds it then.
TEST_F(ModelIdentityTyped, ATagWrittenBehindTheWindowIsShownAndNeverWrittenBack)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        device->SetTag("BEHIND");
        size_t from = line->Requests().size();
        Click(w.DownloadDeviceSettingsFromDeviceGomb);
        ASSERT_TRUE(Idle(w));
        EXPECT_GE(SentSince(from, 13), 1) << "the window's Refresh reads the identity";
        for (QLineEdit* e : {w.TagEdit, f.TagLineEdit()})
            EXPECT_EQ(e->text(), QStringLiteral("BEHIND"));
        EXPECT_EQ(MarkLook(f.GroupMark(dsg_Tag)), "device");
        EXPECT_FALSE(w.MentesGomb->isEnabled());

        // Once more behind it, with no read since: only the date is typed.
        device->SetTag("AGAIN");
        const QDate date = f.DatePicker()->date().addDays(5);
        Front(w, f.DatePicker(), true);
        f.DatePicker()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(f.DatePicker(), DateKeys(date));
        QTest::keyClick(f.DatePicker(), Qt::Key_Tab);
        from = Send(w);
        const std::vector<uint8_t> data = LastDataOf(line->Requests(), from, 18);
        EXPECT_EQ(SentSince(from, 13), 1) << "read just before the write";
        EXPECT_EQ(TagOf(data), QStringLiteral("AGAIN")) << "the tag the device holds";
        EXPECT_EQ(DateBytes(data), (std::vector<uint8_t> {uint8_t(date.day()), uint8_t(date.month()), uint8_t(date.year() - 1900)}));
        EXPECT_EQ(device->Tag(), "AGAIN");
        for (QLineEdit* e : {w.TagEdit, f.TagLineEdit()})
            EXPECT_EQ(e->text(), QStringLiteral("AGAIN"));
        EXPECT_EQ(MarkLook(f.GroupMark(dsg_Date)), "device");
    });
}

// On the basic identity page Tab goes from the descriptor to the date, and
// the digits typed then are the date's.
TEST_F(ModelIdentityTyped, TabGoesFromTheDescriptorToTheDate)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        Front(w, f.DescriptorLineEdit(), true);
        f.DescriptorLineEdit()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(f.DescriptorLineEdit(), Qt::Key_Tab);
        EXPECT_TRUE(f.DatePicker()->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        QTest::keyClick(f.DatePicker(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), f.DateRefreshButton()) << "then the button that reads it";
    });
}

// Texts at their lengths: a tag of eight with small letters goes as capitals,
// a ninth key is not taken; the device's tag with a blank after it is no
// change; a message of 32 goes whole.
TEST_F(ModelIdentityTyped, TextsAtTheirLengthsGoAsTyped)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        const QString tag = QString::fromStdString(device->Tag()).trimmed();
        ASSERT_LT(tag.size(), 8);
        TypeLine(w, f.TagLineEdit(), true, tag + QLatin1Char(' '));
        EXPECT_EQ(MarkLook(f.GroupMark(dsg_Tag)), "device");
        EXPECT_FALSE(w.MentesGomb->isEnabled()) << "a blank after the device's tag is no change";

        Front(w, f.TagLineEdit(), true);
        f.TagLineEdit()->setFocus();
        f.TagLineEdit()->selectAll();
        Type(f.TagLineEdit(), QStringLiteral("abcdefgHi"));
        EXPECT_EQ(f.TagLineEdit()->text(), QStringLiteral("ABCDEFGH"));
        EXPECT_EQ(w.TagEdit->text(), QStringLiteral("ABCDEFGH"));
        const QString message = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
        Front(w, w.MessageEdit, false);
        w.MessageEdit->setFocus();
        w.MessageEdit->selectAll();
        Type(w.MessageEdit, message + QStringLiteral("6"));
        EXPECT_EQ(w.MessageEdit->text(), message.toUpper());
        const size_t from = Send(w);
        EXPECT_EQ(SentSince(from, 18), 1);
        EXPECT_EQ(SentSince(from, 17), 1);
        EXPECT_EQ(TagOf(LastDataOf(line->Requests(), from, 18)), QStringLiteral("ABCDEFGH"));
        EXPECT_EQ(device->Tag(), "ABCDEFGH");
        EXPECT_EQ(QString::fromStdString(device->Message()), message.toUpper());
        EXPECT_EQ(f.MessageLineEdit()->text(), message.toUpper());
        EXPECT_EQ(MarkLook(f.GroupMark(dsg_Message)), "device");
        EXPECT_EQ(MarkLook(f.GroupMark(dsg_Tag)), "device");
    });
}

// The device's tag typed in small letters, then the descriptor changed: the
// one 18 carries the device's tag and the new descriptor; the question names
// the descriptor, not the tag.
TEST_F(ModelIdentityTyped, TheDevicesTagInSmallLettersGoesAsTheDevicesWithAnotherChange)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        const QString tag = QString::fromStdString(device->Tag()).trimmed();
        TypeLine(w, f.TagLineEdit(), true, tag.toLower());
        EXPECT_FALSE(w.MentesGomb->isEnabled());
        TypeLine(w, f.DescriptorLineEdit(), true, QStringLiteral("new descr"));
        EXPECT_EQ(MarkLook(f.GroupMark(dsg_Tag)), "device");
        EXPECT_EQ(MarkLook(f.GroupMark(dsg_Descriptor)), "changed");
        asked.clear();
        const size_t from = Send(w);
        const std::vector<uint8_t> data = LastDataOf(line->Requests(), from, 18);
        EXPECT_EQ(SentSince(from, 18), 1);
        EXPECT_EQ(TagOf(data), tag);
        EXPECT_EQ(DescriptorOf(data), QStringLiteral("NEW DESCR"));
        const QString question = asked.join(QLatin1Char('|'));
        RecordProperty("question", question.toStdString());
        EXPECT_TRUE(question.contains(QStringLiteral("NEW DESCR"))) << question.toStdString();
        EXPECT_FALSE(question.contains(tag.toLower())) << question.toStdString();
    });
}

// A field's own Read with edits waiting on the descriptor and the date: the
// advanced page's Read of the three (beside their Write) gives both back;
// on the basic page each field's Refresh gives its own back and leaves the
// other's edit waiting.
TEST_F(ModelIdentityTyped, AFieldsOwnReadTakesTheDevicesDescriptorAndDate)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        const QString descriptor = f.DescriptorLineEdit()->text();
        const QDate date = f.DatePicker()->date();
        struct TRead {
            QPushButton* button;
            bool descriptorBack;
            bool dateBack;
        };
        for (bool basic : {true, false}) {
            SCOPED_TRACE(basic ? "basic page" : "advanced page");
            TypeLine(w, basic ? f.DescriptorLineEdit() : w.DesctriptorEdit, basic, QStringLiteral("MINE"));
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Descriptor)), "changed");
            TIdentityDateEdit* dateEdit = basic ? f.DatePicker() : w.DateTimePicker;
            Front(w, dateEdit, basic);
            dateEdit->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(dateEdit, DateKeys(date.addDays(3)));
            QTest::keyClick(dateEdit, Qt::Key_Tab);
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Date)), "changed");
            const std::vector<TRead> reads = basic ? std::vector<TRead> {{f.DateRefreshButton(), false, true},
                                                                         {f.DescriptorRefreshButton(), true, true}}
                                                   : std::vector<TRead> {{w.ReadTagAndDescriptorGomb, true, true}};
            for (const TRead& r : reads) {
                Front(w, r.button, basic);
                const size_t from = line->Requests().size();
                Click(r.button);
                ASSERT_TRUE(Idle(w));
                EXPECT_EQ(SentSince(from, 13), 1);
                const QString shownDescriptor = r.descriptorBack ? descriptor : QStringLiteral("MINE");
                EXPECT_EQ(f.DescriptorLineEdit()->text(), shownDescriptor);
                EXPECT_EQ(w.DesctriptorEdit->text(), shownDescriptor);
                EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Descriptor]), r.descriptorBack ? "device" : "changed");
                EXPECT_EQ(f.DatePicker()->date(), date);
                EXPECT_EQ(w.DateTimePicker->date(), date);
                EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Date]), "device");
            }
            EXPECT_FALSE(w.MentesGomb->isEnabled());
        }
    });
}

// On the basic page, with a tag edit waiting, the date's Refresh reads the
// three and takes the date alone: the tag typed stays, marked, and goes
// with the next Send; the tag's own Refresh then gives it back.
TEST_F(ModelIdentityTyped, TheDatesRefreshKeepsATagEditWaiting)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        const QString tag = f.TagLineEdit()->text();
        TypeLine(w, f.TagLineEdit(), true, QStringLiteral("mine"));
        EXPECT_EQ(f.TagLineEdit()->text(), QStringLiteral("MINE"));
        const QDate date = f.DatePicker()->date();
        Front(w, f.DatePicker(), true);
        f.DatePicker()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(f.DatePicker(), DateKeys(date.addDays(-3)));
        QTest::keyClick(f.DatePicker(), Qt::Key_Tab);
        size_t from = line->Requests().size();
        Click(f.DateRefreshButton());
        ASSERT_TRUE(Idle(w));
        EXPECT_EQ(SentSince(from, 13), 1);
        for (QLineEdit* e : {w.TagEdit, f.TagLineEdit()})
            EXPECT_EQ(e->text(), QStringLiteral("MINE"));
        EXPECT_EQ(MarkLook(f.GroupMark(dsg_Tag)), "changed");
        EXPECT_EQ(f.DatePicker()->date(), date);
        EXPECT_EQ(MarkLook(f.GroupMark(dsg_Date)), "device");
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        Click(f.TagRefreshButton());
        ASSERT_TRUE(Idle(w));
        EXPECT_EQ(f.TagLineEdit()->text(), tag);
        EXPECT_EQ(MarkLook(f.GroupMark(dsg_Tag)), "device");
        EXPECT_FALSE(w.MentesGomb->isEnabled());
        // Typed again, the tag goes with Send, and the date as the device holds it.
        TypeLine(w, f.TagLineEdit(), true, QStringLiteral("MINE"));
        from = Send(w);
        EXPECT_EQ(TagOf(LastDataOf(line->Requests(), from, 18)), QStringLiteral("MINE"));
        EXPECT_EQ(device->Tag(), "MINE");
    });
}

// Tag and descriptor edits both waiting, another master's 18 behind the
// window, then one field's Refresh on the basic page, on both models: that
// field shows what the device holds now, the other edit stays, and Send
// writes the edit beside the field as the device holds it.
class ModelIdentityTwoEdits : public ModelIdentityTyped, public ::testing::WithParamInterface<sim::DeviceKind> {};

TEST_P(ModelIdentityTwoEdits, OneFieldsRefreshTakesItsFieldAlone)
{
    Open(GetParam(), [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        struct TCase {
            bool tagRefreshed; // else the descriptor's Refresh
            const char* otherTag;
            const char* otherDescriptor;
        };
        for (const TCase& c : {TCase {true, "OTHER", "OTHER DESC"}, TCase {false, "OTHER2", "OTHER DESC2"}}) {
            SCOPED_TRACE(c.tagRefreshed ? "the tag's Refresh" : "the descriptor's Refresh");
            TypeLine(w, f.TagLineEdit(), true, QStringLiteral("taga"));
            TypeLine(w, f.DescriptorLineEdit(), true, QStringLiteral("desc a"));
            ASSERT_TRUE(nettest::WriteIdentityAsOtherMaster(*device, c.otherTag, c.otherDescriptor, {15, 3, 122}));
            QPushButton* refresh = c.tagRefreshed ? f.TagRefreshButton() : f.DescriptorRefreshButton();
            Front(w, refresh, true);
            size_t from = line->Requests().size();
            Click(refresh);
            ASSERT_TRUE(Idle(w));
            EXPECT_EQ(SentSince(from, 13), 1);
            const QString tag = c.tagRefreshed ? QString::fromLatin1(c.otherTag) : QStringLiteral("TAGA");
            const QString descriptor = c.tagRefreshed ? QStringLiteral("DESC A") : QString::fromLatin1(c.otherDescriptor);
            std::cout << sim::DeviceKindName(GetParam()) << (c.tagRefreshed ? ", the tag's" : ", the descriptor's")
                      << " Refresh: shown " << f.TagLineEdit()->text().toStdString() << " (" << MarkLook(f.GroupMark(dsg_Tag))
                      << ") / " << f.DescriptorLineEdit()->text().toStdString() << " ("
                      << MarkLook(f.GroupMark(dsg_Descriptor)) << ")\n";
            EXPECT_EQ(f.TagLineEdit()->text(), tag);
            EXPECT_EQ(w.TagEdit->text(), tag);
            EXPECT_EQ(f.DescriptorLineEdit()->text(), descriptor);
            EXPECT_EQ(w.DesctriptorEdit->text(), descriptor);
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Tag)), c.tagRefreshed ? "device" : "changed");
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Descriptor)), c.tagRefreshed ? "changed" : "device");
            from = Send(w);
            const std::vector<uint8_t> data = LastDataOf(line->Requests(), from, 18);
            std::cout << "  Send: 18 tag '" << TagOf(data).toStdString() << "' desc '" << DescriptorOf(data).toStdString()
                      << "'; device holds " << device->Tag() << " / " << device->Descriptor() << "\n";
            EXPECT_EQ(TagOf(data), tag);
            EXPECT_EQ(DescriptorOf(data), descriptor);
            EXPECT_EQ(DateBytes(data), (std::vector<uint8_t> {15, 3, 122}));
            EXPECT_EQ(device->Tag(), tag.toStdString());
            EXPECT_EQ(device->Descriptor(), descriptor.toStdString());
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Models, ModelIdentityTwoEdits, ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

// Another master writes the descriptor and the date (its own 18) behind the
// window; a Send of the tag alone carries them as the device holds them then,
// and the pages show them, a date beyond the editor's years too.
TEST_F(ModelIdentityTyped, ATagAloneCarriesTheDescriptorAndDateTheDeviceHolds)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        struct TBehind {
            const char* descriptor;
            std::vector<uint8_t> date;
            const char* tag;
        };
        for (const TBehind& b : {TBehind {"BEHIND DESCR", {3, 4, 105}, "NEWTAG"},
                                 TBehind {"LATER", {1, 1, 250}, "TAG2"}}) {
            SCOPED_TRACE(b.descriptor);
            ASSERT_TRUE(nettest::WriteIdentityAsOtherMaster(*device, device->Tag(), b.descriptor, b.date));
            TypeLine(w, f.TagLineEdit(), true, QString::fromLatin1(b.tag));
            const size_t from = Send(w);
            const std::vector<uint8_t> data = LastDataOf(line->Requests(), from, 18);
            EXPECT_EQ(TagOf(data), QString::fromLatin1(b.tag));
            EXPECT_EQ(DescriptorOf(data), QString::fromLatin1(b.descriptor)) << "the descriptor the device holds";
            EXPECT_EQ(DateBytes(data), b.date) << "the date the device holds";
            EXPECT_EQ(f.DescriptorLineEdit()->text(), QString::fromLatin1(b.descriptor));
            // Shown with the device's mark, the date is the device's, even one beyond the editor's years.
            const QString held = DeviceInfoDateText(QDate(1900 + b.date[2], b.date[1], b.date[0]));
            EXPECT_EQ(f.DatePicker()->text(), held);
            EXPECT_EQ(w.DateTimePicker->text(), held);
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Date)), "device");
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Descriptor)), "device");
        }
    });
}

// Another master wrote a date beyond the editor's years (01.01.2100): the
// pages show it as the device's, and the user who types it back, key by
// key after a slip, gets the device's own value, no refusal, nothing to send;
// a date beyond the years the device does not hold is still refused.
class ModelIdentityHeldDate : public ModelIdentityTyped, public ::testing::WithParamInterface<const char*> {};

TEST_P(ModelIdentityHeldDate, IsNeverRefusedAsBeyondTheYears)
{
    OpenIn(GetParam(), [&](THARTZorModelPrgWForm& w, TDevIDAndInfo_Frame& f) {
        ASSERT_TRUE(nettest::WriteIdentityAsOtherMaster(*device, device->Tag(), device->Descriptor(), {1, 1, 200}));
        Click(w.DownloadDeviceSettingsFromDeviceGomb);
        ASSERT_TRUE(Idle(w));
        const QDate held(2100, 1, 1);
        for (TIdentityDateEdit* e : {w.DateTimePicker, f.DatePicker()})
            EXPECT_EQ(e->text(), DeviceInfoDateText(held));
        for (bool basic : {true, false}) {
            SCOPED_TRACE(basic ? "basic page" : "advanced page");
            TIdentityDateEdit* editor = basic ? f.DatePicker() : w.DateTimePicker;
            Front(w, editor, basic);
            editor->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(editor, DateKeys(QDate(2100, 1, 2)));
            QTest::keyClick(editor, Qt::Key_Tab);
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Date)), "refused");
            EXPECT_TRUE(editor->Value().Refusal.startsWith(QStringLiteral("The device keeps dates from")))
                << editor->Value().Refusal.toStdString();
            editor->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(editor, DateKeys(held));
            QTest::keyClick(editor, Qt::Key_Tab);
            EXPECT_EQ(editor->Value().Refusal, QString());
            EXPECT_EQ(editor->date(), held);
            EXPECT_EQ(MarkLook(w.IdentityMarks[dsg_Date]), "device");
            EXPECT_EQ(MarkLook(f.GroupMark(dsg_Date)), "device");
            EXPECT_FALSE(w.MentesGomb->isEnabled()) << "nothing to send";
        }
        const std::array<uint8_t, 3> kept = device->DateBytes();
        EXPECT_EQ(std::vector<uint8_t>(kept.begin(), kept.end()), (std::vector<uint8_t> {1, 1, 200}));
    });
}

INSTANTIATE_TEST_SUITE_P(Locales, ModelIdentityHeldDate, ::testing::Values("de_DE", "en_US", "hu_HU"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
