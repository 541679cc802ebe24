// The identity pages as a user types into them: a date typed key by key with
// the locale's separators is the date both pages show and Send writes; a value
// typed back to the device's own is no change; the tag alone is no long tag;
// a read of the identity keeps what the user typed and did not send yet.
#include "ModelPrgWindowOnLine.h"
#include "windows/DevIDAndInfoFrame.h"
#include "windows/DevIdentityValues.h"
#include "windows/HARTGenericPrgRules.h"
#include "windows/IdentityMarkView.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace {

// The data bytes of the last request of the command from the index on; empty when none went.
std::vector<uint8_t> LastDataOf(const std::vector<sim::LineRecord>& requests, size_t from, int command)
{
    std::vector<uint8_t> data;
    for (size_t n = from; n < requests.size(); ++n) {
        const auto& b = requests[n].bytes;
        size_t i = 0;
        while (i < b.size() && b[i] == 0xFF)
            ++i;
        if (i >= b.size())
            continue;
        const size_t at = (b[i] & 0x80) ? i + 6 : i + 2; // long or short address
        if (at + 1 >= b.size() || b[at] != command)
            continue;
        const size_t count = b[at + 1];
        if (at + 2 + count > b.size())
            continue;
        data.assign(b.begin() + long(at + 2), b.begin() + long(at + 2 + count));
    }
    return data;
}

// The date of a command 18 request: day, month, year - 1900.
std::vector<uint8_t> DateBytes(const std::vector<uint8_t>& data18)
{
    return data18.size() == 21 ? std::vector<uint8_t>(data18.end() - 3, data18.end()) : std::vector<uint8_t>();
}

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
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        QDateEdit* editor = c.basic ? f.DatePicker() : w.DateTimePicker;
        QDateEdit* other = c.basic ? w.DateTimePicker : f.DatePicker();
        ASSERT_NE(editor->date(), typed);
        Front(w, editor, c.basic);
        auto* text = editor->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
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
        auto typeDate = [&](QDateEdit* editor, bool basic, const QDate& d) {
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

            QDateEdit* dateEdit = basic ? f.DatePicker() : w.DateTimePicker;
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

// A read of the identity (its Refresh buttons, the window's Refresh) brings the
// device's values; what the user typed and did not send stays, still changed,
// and goes with the next Send.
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
        Front(w, f.TagDescrDateRefreshButton(), true);
        Click(f.TagDescrDateRefreshButton());
        ASSERT_TRUE(Idle(w));
        Click(f.MessageRefreshButton());
        ASSERT_TRUE(Idle(w));
        Click(w.DownloadDeviceSettingsFromDeviceGomb);
        ASSERT_TRUE(Idle(w));
        EXPECT_GE(SentSince(from, 13), 1);
        EXPECT_GE(SentSince(from, 12), 1);
        for (QLineEdit* e : {w.TagEdit, f.TagLineEdit()})
            EXPECT_EQ(e->text(), QStringLiteral("MINE"));
        for (QLineEdit* e : {w.MessageEdit, f.MessageLineEdit()})
            EXPECT_EQ(e->text(), QStringLiteral("MY MESSAGE"));
        for (QDateEdit* e : {w.DateTimePicker, f.DatePicker()})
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

} // namespace
