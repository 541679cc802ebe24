/*
 * Drives the password, parameter edit and save file dialogs as a user would, and checks what they
 * accept, refuse and say. Each test that expects or rules out messages puts a
 * TScriptedMessageService in scope first; the dialogs' questions then land in its Asked list and
 * are answered from the script. A refusal has to leave the dialog's data as it was and give one
 * message, while an accepted entry closes the dialog. The save test also needs a real folder with
 * symbolic links, because the answer depends on who owns a link and where it lies.
 */
#include "core/MessageService.h"
#include "core/SafeFileSave.h"
#include "files/EditParameterForm.h"
#include "files/ParameterFileDialog.h"
#include "files/SetDeviceSecurityPSWForm.h"
#include "windows/gui/TypeKeys.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// One row: what is typed into the two entries and what the form must report. Code, Number and Text
// are the expected results; a refused row expects 0 and an empty text. FocusedEntry is the index
// of the entry that gets the focus back, and -1 marks accepted rows, where it is not read.
struct TPswCase {
    const char* First;
    const char* Second;
    bool NumberMode;
    TDevicePasswordSyntax Code;
    int Number;
    const char* Text;
    int FocusedEntry; // after a refusal
};

// Each row gets a new service and a new form, so Asked holds the messages of that row alone.
TEST(SetDeviceSecurityPSW, SaveTable)
{
    // In number mode the text is padded to four digits, so 42 gives "0042", while 0815 gives the
    // number 815 and keeps its zero in the text. In letter mode the number stays 0: eight letters
    // fail on length, and nine letters with an "a" fail because only E, R and U are allowed. A
    // mismatch sends the user back to the first entry.
    const TPswCase cases[] = {
        {"42", "42", true, dps_Ok, 42, "0042", -1},
        {"0815", "0815", true, dps_Ok, 815, "0815", -1},
        {"12A", "12A", true, dps_NotNumber, 0, "", 0},
        {"-1", "-1", true, dps_NotNumber, 0, "", 0},
        {"12", "13", true, dps_Mismatch, 0, "", 0},
        {"", "12", true, dps_FirstEmpty, 0, "", 0},
        {"12", "", true, dps_SecondEmpty, 0, "", 1},
        {"eeerrruuu", "eeerrruuu", false, dps_Ok, 0, "EEERRRUUU", -1},
        {"eeerrruu", "eeerrruu", false, dps_LetterLength, 0, "", 0},
        {"eeerrruua", "eeerrruua", false, dps_NotERULetter, 0, "", 0},
    };
    for (const TPswCase& c : cases) {
        TScriptedMessageService service;
        TMessageServiceScope scope(service);
        TSetDeviceSecurityPSW form(nullptr, c.NumberMode);
        form.show();
        // QApplication::focusWidget() reports a widget only within the active window, so the focus
        // check below depends on this.
        QApplication::setActiveWindow(&form);
        Type(form.PasswordEntry(0), QString::fromUtf8(c.First));
        Type(form.PasswordEntry(1), QString::fromUtf8(c.Second));
        form.OkButton()->click();
        EXPECT_EQ(form.SyntaxErrorCode(), c.Code) << c.First << "/" << c.Second;
        EXPECT_EQ(form.result() == QDialog::Accepted, c.Code == dps_Ok) << c.First;
        EXPECT_EQ(form.Password(), c.Number) << c.First;
        EXPECT_EQ(form.PasswordStr(), QString::fromUtf8(c.Text)) << c.First;
        if (c.Code != dps_Ok) {
            // Asserted rather than expected, because the next line indexes the list.
            ASSERT_EQ(service.Asked.size(), 1u) << c.First;
            EXPECT_EQ(service.Asked[0].Text, DevicePasswordSyntaxText(c.Code));
            EXPECT_EQ(QApplication::focusWidget(), form.PasswordEntry(c.FocusedEntry)) << c.First;
        }
    }
}

// The mode decides the length limit, 9 for letters and 4 for numbers, and switching it on a living
// form changes the limit of its entries. Letters turn to capitals while typed, before any OK.
TEST(SetDeviceSecurityPSW, LettersShownInCapitalsAndLengthsByMode)
{
    TSetDeviceSecurityPSW form(nullptr, false);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Device write protection..."));
    EXPECT_EQ(form.OkButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(form.PasswordEntry(0)->maxLength(), 9);
    Type(form.PasswordEntry(0), QStringLiteral("erue"));
    EXPECT_EQ(form.PasswordEntry(0)->text(), QStringLiteral("ERUE"));
    EXPECT_EQ(form.PasswordEntry(1)->echoMode(), QLineEdit::Password);
    form.SetPasswordHide(false);
    EXPECT_EQ(form.PasswordEntry(1)->echoMode(), QLineEdit::Normal);
    form.SetPasswordFormModeIsNumberMode(true);
    EXPECT_EQ(form.PasswordEntry(1)->maxLength(), 4);
}

// FItems owns the parameters that AddUsed() hands out, so the pointers in the tests hold as long
// as the fixture does.
class EditParameterDialog : public ::testing::Test {
protected:
    EditParameterDialog() : FScope(FService) {}
    TScriptedMessageService FService;
    TMessageServiceScope FScope;
    TParameterItems FItems;
};

// With a maximum of 10, the entry 12 gives one warning and leaves the item at value 2 and status
// 5. The entry 8 in the same form is then accepted and resets the status to -1.
TEST_F(EditParameterDialog, FloatingValueOutsideLimitWarnsAndStays)
{
    TParameterItem* it = FItems.AddUsed();
    it->SetParameterNumberID(7);
    it->SetValueUnitDim(QStringLiteral("m"));
    it->SetMaxValue(10);
    it->SetMaxValueCheck(true);
    it->SetValue(2);
    it->ValueChangeOK();
    it->SetStatusIndex(5);
    TEditParameterForm form;
    form.SetParameterItem(it);
    form.show();
    EXPECT_EQ(form.ShownPage(), epp_SingleValue);
    EXPECT_EQ(form.ParameterNumberLabel()->text(), it->NumStr() + QStringLiteral(" ="));
    EXPECT_EQ(form.SingleUnitLabel()->text(), QStringLiteral("m"));

    form.SingleEdit()->setValue(12);
    form.OkButton()->click();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(FService.Asked.size(), 1u);
    // No minimum is set, so the range names the upper limit alone. Its decimal mark comes from the
    // current locale, which keeps the expected text right wherever the test runs.
    EXPECT_EQ(FService.Asked[0].Text,
              QStringLiteral("The entered parameter value is not correct!\r\nP07: The possible values are: [less than 10")
                  + QLocale().decimalPoint() + QStringLiteral("000 m]"));
    EXPECT_FLOAT_EQ(it->Value(), 2.0f);
    EXPECT_EQ(it->StatusIndex(), 5);

    form.SingleEdit()->setValue(8);
    form.OkButton()->click();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_FLOAT_EQ(it->Value(), 8.0f);
    EXPECT_EQ(it->StatusIndex(), -1);
}

// Three different numbers tell the sources apart: default 3, last accepted 4, current 9.
TEST_F(EditParameterDialog, ResetActionsRefillAndTextPage)
{
    TParameterItem* it = FItems.AddUsed();
    it->SetValueType(t_pvalue_integer);
    it->SetDefaultValue(3);
    it->SetValue(4);
    it->ValueChangeOK(); // last accepted: 4
    it->SetValue(9);
    TEditParameterForm form;
    form.SetParameterItem(it);
    EXPECT_EQ(form.ShownPage(), epp_IntegerValue);
    EXPECT_EQ(form.IntegerEdit()->value(), 9);
    form.SetToDefaultAction()->trigger();
    EXPECT_EQ(form.IntegerEdit()->value(), 3);
    form.SetToLastAction()->trigger();
    EXPECT_EQ(form.IntegerEdit()->value(), 4);
    // OK has not been clicked: the reset action itself has already changed the item from 9 to 4.
    EXPECT_FLOAT_EQ(it->Value(), 4.0f);

    TParameterItem* text = FItems.AddUsed();
    text->SetValueType(t_pvalue_string);
    text->SetValueInStr(QStringLiteral("tank"));
    text->SetStatusIndex(2);
    // The same form is given a second item and has to switch from the integer page to the text
    // page.
    form.SetParameterItem(text);
    EXPECT_EQ(form.ShownPage(), epp_StringValue);
    EXPECT_EQ(form.TextEdit()->text(), QStringLiteral("tank"));
    form.show();
    form.OkButton()->click();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(text->StatusIndex(), 2); // unchanged text keeps its status
    EXPECT_TRUE(FService.Asked.empty());
}

// The save dialog refuses a link another user planted in a shared folder,
// saying why, and its overwrite question names the file a link replaces.
TEST(ParameterSaveDialog, RefusesAPlantedLinkAndNamesALinksTarget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    // World-writable with the sticky bit, the mode usual for a shared temporary folder.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString victim = dir.filePath(QStringLiteral(".bashrc"));
    // Creates the empty target, so that both links point to an existing file and the overwrite
    // question has something to name.
    QFile(victim).open(QIODevice::WriteOnly);
    const QString planted = QDir(shared).filePath(QStringLiteral("report.par"));
    const QString own = dir.filePath(QStringLiteral("mine.par"));
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(planted).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(own).constData()), 0);
    constexpr uid_t kOtherUser = 5151;
    // Declared outside the branch so that the pretended owner stays in force until the test ends.
    std::unique_ptr<TSaveLinkOwnerScope> seam;
    if (::geteuid() == 0) {
        // Only root may give a link to another user. lchown changes the link itself and not its
        // target, and a group of -1 leaves the group alone.
        ASSERT_EQ(::lchown(QFile::encodeName(planted).constData(), kOtherUser, gid_t(-1)), 0);
    } else {
        seam = std::make_unique<TSaveLinkOwnerScope>(kOtherUser); // only the planted link lies in a shared folder
    }

    TScriptedMessageService service;
    TMessageServiceScope scope(service);
    QStringList names { planted, own };
    // Each file dialog takes the next name: first the planted link, then the user's own. Once the
    // names run out it is cancelled, so repeated asking comes to an end.
    service.FormRunner = [&names](QObject* f) -> int {
        auto* d = qobject_cast<QFileDialog*>(f);
        if (!d || names.isEmpty())
            return QDialog::Rejected;
        d->selectFile(names.takeFirst());
        return QDialog::Accepted;
    };
    // Ok closes the refusal of the planted link, Yes agrees to overwrite through the second one.
    service.Answers = { mb_Ok, mb_Yes };
    // The chosen link's own path is returned, not the path of its target.
    EXPECT_EQ(AskParameterSaveFileName(nullptr), own);
    ASSERT_EQ(service.Asked.size(), 2u) << service.AskedTexts().toStdString();
    EXPECT_EQ(service.Asked[0].Kind, mk_Warning);
    EXPECT_TRUE(service.Asked[0].Text.contains(planted) && service.Asked[0].Text.contains(QLatin1String("refused")))
        << service.Asked[0].Text.toStdString();
    EXPECT_TRUE(service.Asked[1].Text.contains(QLatin1String("Overwrite?")));
    EXPECT_TRUE(service.Asked[1].Text.contains(victim)) << service.Asked[1].Text.toStdString();
}

} // namespace
