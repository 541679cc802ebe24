// The parameters frame of the programming windows over a small flat table:
// rows, edits through the value dialog (and the calibration confirmation),
// the marks Get, Send and Save leave for the host, value reports, and the
// byte-wide parameter numbers of the device's commands.
#include "core/MessageService.h"
#include "core/SafeFileSave.h"
#include "files/ParameterEditForm.h"
#include "files/ParameterRowsModel.h"
#include "files/ParameterSaveAndLoader.h"
#include "files/ParametersFrame.h"
#include "files/UserFigyKritikusParamChangeForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>

#include <cerrno>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

namespace {

struct Def {
    int number;
    TFlatParamValueType type;
    float value;
    uint16_t security;
    TParamItemBesorolasType group;
};

// 0x11: seen and changed at level 17; 0x41: seen at 17, changed only at 119/127;
// 0x80: read-only; 0x08: seen only at the service level.
const Def kDefs[] = {
    { 1, t_pvalue_single, 1.5f, 0x11, pt_Normal },
    { 2, t_pvalue_integer, 7.9f, 0x11, pt_Normal },
    { 3, t_pvalue_single, 3.f, 0x81, pt_Info },
    { 4, t_pvalue_single, 4.f, 0x11, pt_Calibrate },
    { 5, t_pvalue_single, 5.f, 0x41, pt_Service },
    { 6, t_pvalue_single, 6.f, 0x08, pt_Service },
    { 300, t_pvalue_single, 30.f, 0x11, pt_Normal },
};

class ParametersFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const Def& d : kDefs) {
            TParameterItem* it = table.Parameters()->AddUsed();
            it->SetParameterNumberID(d.number);
            it->SetName(QStringLiteral("Name%1").arg(d.number));
            it->SetValueType(d.type);
            it->SetSecurityLevel(d.security);
            it->SetParamGroup(d.group);
            it->SetValueUnitDim(QStringLiteral("m"));
            it->SetMinValue(0);
            it->SetMaxValue(100);
            it->SetMinValueCheck(true);
            it->SetMaxValueCheck(true);
            it->SetValue(d.value);
            it->ValueChangeOK();
        }
        frame.SetUserSecurityLevel(17);
        frame.SetParameterHolder(&table);
        frame.OnParametersChange = [this](TObject*, uint8_t n, float v) { changes.push_back({ n, v }); };
        frame.OnParametersSendButton = [this](TObject*) { ++sends; };
        frame.OnParametersGetButton = [this](TObject*) { ++gets; };
    }
    TParameterItem* Item(int n) const { return table.Parameters()->GetItemByPID(n); }
    int Row(int n) const { return frame.Rows()->RowOfNumber(n); }
    const TParameterRow& RowOf(int n) const { return frame.Rows()->Row(Row(n)); }
    QStringList Asked() const
    {
        QStringList out;
        for (const auto& r : service.Asked)
            out << r.Text;
        return out;
    }
    // Runs the value dialog: types a value and presses Ok (or Cancel).
    void EditWith(int number, std::function<void(TParameterEditForm&)> act)
    {
        ASSERT_TRUE(frame.SelectParameter(number));
        service.FormRunner = [act](QObject* f) -> int {
            if (auto* form = qobject_cast<TParameterEditForm*>(f)) {
                act(*form);
                return form->result();
            }
            return 0;
        };
        frame.EditSelectedParameter();
    }

    TScriptedMessageService service;
    TMessageServiceScope scope { service };
    TParameterHolder table;
    TParameters_Frame frame;
    std::vector<std::pair<int, float>> changes;
    int sends = 0, gets = 0;
};

TEST_F(ParametersFrameTest, RowsShowVisibleItemsInGroups)
{
    EXPECT_EQ(frame.ParametersNum(), 6); // P06 is seen only at the service level
    EXPECT_EQ(Row(6), -1);
    EXPECT_EQ(RowOf(2).Value, QStringLiteral("7")) << "a whole number as the pages show it";
    EXPECT_EQ(RowOf(1).Caption, QStringLiteral("P01 Name1"));
    EXPECT_EQ(RowOf(3).Access, QStringLiteral("RDO"));
    EXPECT_EQ(RowOf(5).Access, QStringLiteral("RDO")); // not editable at level 17
    EXPECT_TRUE(RowOf(1).Access.isEmpty());
    EXPECT_EQ(RowOf(3).Group, 1);
    EXPECT_EQ(RowOf(4).Group, 2);
    EXPECT_TRUE(frame.Rows()->RowBlue(Row(5)));
    // Group headings come before their rows.
    TParameterRowsModel* m = frame.Rows();
    EXPECT_TRUE(m->IsHeading(0));
    EXPECT_EQ(m->data(m->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Parameters"));
    frame.SetGroupOnParameters(false);
    EXPECT_FALSE(m->IsHeading(0));
    EXPECT_EQ(m->rowCount(), 6);
    frame.SetUserSecurityLevel(127);
    EXPECT_EQ(frame.ParametersNum(), 7);
    EXPECT_TRUE(RowOf(5).Access.isEmpty());
    EXPECT_TRUE(frame.LoadButton()->isEnabled());
    EXPECT_FALSE(frame.SendButton()->isEnabled());
}

TEST_F(ParametersFrameTest, EditingTheSameValueChangesNothingAndANewOneMarksTheRow)
{
    EditWith(1, [](TParameterEditForm& f) { f.OkButton()->click(); });
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(RowOf(1).Changed.isEmpty());

    EditWith(1, [](TParameterEditForm& f) {
        EXPECT_EQ(f.NameLabel()->text(), QStringLiteral("P01 ="));
        EXPECT_EQ(f.FloatEdit()->toolTip(), QStringLiteral("P01 Name1"));
        f.FloatEdit()->setValue(12.25);
        f.OkButton()->click();
    });
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, 1);
    EXPECT_FLOAT_EQ(changes[0].second, 12.25f);
    EXPECT_FLOAT_EQ(Item(1)->Value(), 12.25f);
    EXPECT_EQ(RowOf(1).Changed, QStringLiteral("*"));
    EXPECT_TRUE(RowOf(1).Checked);
    EXPECT_TRUE(frame.Rows()->RowBold(Row(1)));
    EXPECT_TRUE(frame.SendButton()->isEnabled());

    // Outside the item's limits: the dialog says which values it takes and stays open; Cancel then raises nothing.
    bool stayedOpen = false;
    EditWith(1, [&stayedOpen](TParameterEditForm& f) {
        f.FloatEdit()->setValue(500);
        f.OkButton()->click();
        stayedOpen = f.result() == 0;
        f.CancelButton()->click();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_FLOAT_EQ(Item(1)->Value(), 12.25f);
    // The limits as the value's box writes them (three decimals).
    const QString point = QLocale().decimalPoint();
    EXPECT_TRUE(Asked().contains(QStringLiteral("The entered parameter value is not correct!\r\nP01 Name1: The possible values are: [0")
                                 + point + QStringLiteral("000 m..100") + point + QStringLiteral("000 m]")))
        << service.AskedTexts().toStdString();
}

TEST_F(ParametersFrameTest, IntegerValuesEditInHexadecimal)
{
    EditWith(2, [](TParameterEditForm& f) {
        EXPECT_TRUE(f.HexadecimalCheckBox()->isVisibleTo(&f));
        ASSERT_EQ(f.ValueEdit(), f.IntegerEdit());
        EXPECT_EQ(f.IntegerEdit()->value(), 7);
        f.HexadecimalCheckBox()->setChecked(true);
        EXPECT_EQ(f.IntegerEdit()->displayIntegerBase(), 16);
        EXPECT_EQ(f.IntegerEdit()->value(), 7); // the value stays through the switch
        f.IntegerEdit()->setValue(0x2A);
        EXPECT_EQ(f.IntegerEdit()->text(), QStringLiteral("0x2a"));
        f.OkButton()->click();
    });
    EXPECT_FLOAT_EQ(Item(2)->Value(), 42.f);
    EXPECT_EQ(RowOf(2).Value, QStringLiteral("42"));
    // A floating parameter has no hexadecimal mode.
    EditWith(1, [](TParameterEditForm& f) {
        EXPECT_FALSE(f.HexadecimalCheckBox()->isVisibleTo(&f));
        EXPECT_EQ(f.ValueEdit(), f.FloatEdit());
        f.CancelButton()->click();
    });
}

TEST_F(ParametersFrameTest, CalibrationParametersAskOnlyAtTheServiceLevel)
{
    struct Case {
        uint8_t level;
        bool yes;
        bool asked;
        bool changed;
    } cases[] = { { 17, false, false, true }, { 127, false, true, false }, { 127, true, true, true } };
    for (const Case& c : cases) {
        frame.SetUserSecurityLevel(c.level);
        Item(4)->SetValue(4.f);
        bool askedConfirm = false;
        ASSERT_TRUE(frame.SelectParameter(4));
        service.FormRunner = [&](QObject* f) -> int {
            if (auto* confirm = qobject_cast<TUserFigyKritikusParamChangeForm*>(f)) {
                askedConfirm = true;
                (c.yes ? confirm->YesButton() : confirm->NoButton())->click();
                return confirm->result();
            }
            auto* form = qobject_cast<TParameterEditForm*>(f);
            form->FloatEdit()->setValue(9);
            form->OkButton()->click();
            return form->result();
        };
        frame.EditSelectedParameter();
        EXPECT_EQ(askedConfirm, c.asked) << int(c.level);
        EXPECT_EQ(Item(4)->Value() == 9.f, c.changed) << int(c.level) << c.yes;
    }
}

TEST_F(ParametersFrameTest, ReadOnlyAndNotPermittedItemsAreNotEdited)
{
    EditWith(3, [](TParameterEditForm&) { ADD_FAILURE() << "no dialog for a read-only item"; });
    EditWith(5, [](TParameterEditForm&) { ADD_FAILURE() << "no dialog at a level that may not edit"; });
    ASSERT_EQ(service.Asked.size(), 2u);
    EXPECT_EQ(service.Asked[0].Text, QStringLiteral("The selected parameter (P03) is read only!"));
    EXPECT_EQ(service.Asked[1].Text,
              QStringLiteral("The selected parameters (P05) can not be edited!\r\nCheck your eligibility level!"));
    frame.SelectParameter(5);
    frame.RefreshPopupCommands();
    EXPECT_FALSE(frame.EditAction()->isEnabled());
    frame.SelectParameter(1);
    frame.RefreshPopupCommands();
    EXPECT_TRUE(frame.EditAction()->isEnabled());
    EXPECT_TRUE(frame.SetDefaultAction()->isEnabled());
}

TEST_F(ParametersFrameTest, SendMarksEditedAndCheckedEditableItemsOnly)
{
    Item(1)->SetChecked(true); // edited elsewhere, row not checked
    frame.Rows()->SetRowChecked(Row(2), true);
    frame.Rows()->SetRowChecked(Row(3), true); // read-only
    frame.ParametersSendButtonClick();
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(RowOf(1).Checked);
    EXPECT_FALSE(RowOf(3).Checked);
    EXPECT_TRUE(Item(1)->CheckedForDownloadUpload());
    EXPECT_TRUE(Item(2)->CheckedForDownloadUpload());
    EXPECT_FALSE(Item(3)->CheckedForDownloadUpload());
    EXPECT_FALSE(Item(4)->CheckedForDownloadUpload());

    // Unchecking a row clears the item's edited flag: a later Send leaves it out.
    frame.Rows()->SetRowChecked(Row(1), false);
    EXPECT_FALSE(Item(1)->Checked());
    frame.Rows()->SetRowChecked(Row(2), false);
    sends = 0;
    frame.ParametersSendButtonClick();
    EXPECT_EQ(sends, 0);
    EXPECT_FALSE(Item(1)->CheckedForDownloadUpload());
}

TEST_F(ParametersFrameTest, NumbersBeyondAByteAreNeverWrapped)
{
    THART_ZorGenericParamItem report;
    report.Value = 55;
    report.Status = QStringLiteral("OK!");
    // 300 would be 44 in a byte: neither item takes the report.
    EXPECT_FALSE(frame.UpdateParameterItem(300, report));
    EXPECT_FALSE(frame.UpdateParameterItem(-1, report));
    EXPECT_FLOAT_EQ(Item(300)->Value(), 30.f);
    EXPECT_FALSE(frame.UpdateParameterItemATError(300, QStringLiteral("x")));

    frame.Rows()->SetRowChecked(Row(300), true);
    frame.Rows()->SetRowChecked(Row(1), true);
    frame.ParametersSendButtonClick();
    EXPECT_FALSE(Item(300)->CheckedForDownloadUpload());
    EXPECT_FALSE(RowOf(300).Checked);
    EXPECT_TRUE(RowOf(300).Status.contains(QStringLiteral("P300")));
    EXPECT_TRUE(Item(1)->CheckedForDownloadUpload());

    frame.Rows()->SetRowChecked(Row(300), true);
    frame.ParametersGetButtonClick();
    EXPECT_EQ(gets, 1);
    EXPECT_FALSE(Item(300)->CheckedForDownloadUpload());

    EditWith(300, [](TParameterEditForm&) { ADD_FAILURE() << "a number beyond a byte is not edited"; });
    EXPECT_TRUE(changes.empty());
}

TEST_F(ParametersFrameTest, ValueReportsRewriteRowsAndOkClearsTheChangeMark)
{
    EditWith(1, [](TParameterEditForm& f) {
        f.FloatEdit()->setValue(20);
        f.OkButton()->click();
    });
    ASSERT_EQ(RowOf(1).Changed, QStringLiteral("*"));
    THART_ZorGenericParamItem report;
    report.Value = 21;
    report.Dim = QStringLiteral("cm");
    report.DimCode = 44;
    report.Attrib = 1;
    report.Status = QStringLiteral("OK!");
    // A read of the device's 21 while the edit waits: the edit stays, the device's value behind it.
    ASSERT_TRUE(frame.UpdateParameterItem(1, report));
    EXPECT_EQ(RowOf(1).Value, Item(1)->ValueInStr());
    EXPECT_FLOAT_EQ(Item(1)->Value(), 20.f);
    EXPECT_FLOAT_EQ(Item(1)->LastValue(), 21.f);
    EXPECT_EQ(RowOf(1).Changed, QStringLiteral("*"));
    // The device reports the edit's own value: it holds it, no change is left.
    report.Value = 20;
    ASSERT_TRUE(frame.UpdateParameterItem(1, report));
    EXPECT_EQ(RowOf(1).Value, Item(1)->ValueInStr());
    EXPECT_FLOAT_EQ(Item(1)->Value(), 20.f);
    EXPECT_EQ(RowOf(1).Unit, QStringLiteral("cm"));
    EXPECT_EQ(RowOf(1).Status, QStringLiteral("OK!"));
    EXPECT_TRUE(RowOf(1).Changed.isEmpty());
    EXPECT_FALSE(frame.Rows()->RowBold(Row(1)));
    EXPECT_EQ(Item(1)->ValueUnitDimCode(), 44);

    ASSERT_TRUE(frame.UpdateParameterItemATError(2, QStringLiteral("INVALID SELECTION!")));
    EXPECT_TRUE(frame.Rows()->RowRed(Row(2)));
    EXPECT_TRUE(frame.Rows()->RowBold(Row(2)));

    // Set to default goes through the item's own notice.
    frame.SelectParameter(1);
    frame.RefreshPopupCommands();
    Item(1)->SetDefaultValue(2.5f);
    frame.SetSelectedParameterToDefault();
    EXPECT_EQ(RowOf(1).Value, Item(1)->ValueInStr());
    EXPECT_FLOAT_EQ(Item(1)->Value(), 2.5f);
}

TEST_F(ParametersFrameTest, FourCharacterTextReportedByTheDeviceStaysText)
{
    TParameterItem* it = Item(1);
    it->SetValueType(t_pvalue_string4);
    it->SetValueInStr(QStringLiteral("AB12"));
    it->ValueChangeOK(); // the device's text, no edit
    // The device sends the four characters' bytes as a float.
    const uint32_t bits = uint32_t('X') | uint32_t('Y') << 8 | uint32_t('3') << 16 | uint32_t('4') << 24;
    float asFloat = 0;
    std::memcpy(&asFloat, &bits, sizeof asFloat);
    THART_ZorGenericParamItem report;
    report.Value = asFloat;
    report.Status = QStringLiteral("OK!");
    ASSERT_TRUE(frame.UpdateParameterItem(1, report));
    EXPECT_EQ(it->ValueType(), t_pvalue_string4);
    EXPECT_EQ(it->ValueInStr(), QStringLiteral("XY34"));
    EXPECT_EQ(RowOf(1).Status, QStringLiteral("OK!"));
}

TEST_F(ParametersFrameTest, SaveWritesTheCheckedRowsInTheFilterForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    frame.Rows()->SetRowChecked(Row(1), true);
    frame.Rows()->SetRowChecked(Row(2), true);
    service.FormRunner = [&](QObject* f) -> int {
        auto* d = qobject_cast<QFileDialog*>(f);
        if (!d)
            return 0;
        d->selectNameFilter(d->nameFilters().at(1)); // "Parameters text list file"
        d->selectFile(dir.filePath(QStringLiteral("set1.par")));
        return QDialog::Accepted;
    };
    frame.SaveButton()->click();
    QFile txt(dir.filePath(QStringLiteral("set1.txt")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly)) << service.AskedTexts().toStdString();
    const QString text = QString::fromUtf8(txt.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("RECORD_NUMBER=2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("P01_VALUE=")));
    EXPECT_TRUE(text.contains(QStringLiteral("P02_VALUE=0007")) || text.contains(QStringLiteral("P02_VALUE=7")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("set1.par"))));
    ASSERT_FALSE(service.Asked.empty());
    EXPECT_EQ(service.Asked.back().Text, QStringLiteral("The parameters saved successfully done! (Saved num: 02)"));
}

TEST_F(ParametersFrameTest, ASaveThatFailsNamesTheFileAndTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    frame.Rows()->SetRowChecked(Row(1), true);
    const QString path = dir.filePath(QStringLiteral("set1.par"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    service.FormRunner = [&](QObject* f) -> int {
        auto* d = qobject_cast<QFileDialog*>(f);
        if (!d)
            return 0;
        d->selectFile(path);
        return QDialog::Accepted;
    };
    service.Answers = { mb_Yes }; // overwrite
    {
        const TSafeSaveFailureScope full(TSafeSaveStage::Write);
        frame.SaveButton()->click();
    }
    ASSERT_FALSE(service.Asked.empty());
    const QString text = service.Asked.back().Text;
    EXPECT_EQ(service.Asked.back().Kind, mk_Error);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Error while save parameters!"))) << text.toStdString();
    EXPECT_TRUE(text.contains(path) && text.contains(SystemErrorText(ENOSPC))) << text.toStdString();
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
}

TEST_F(ParametersFrameTest, LoadFailureIsOneClearErrorAndASuccessSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bad = dir.filePath(QStringLiteral("bad.par"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a parameter file");
    }
    const QString good = dir.filePath(QStringLiteral("good.csv"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QChar sep = frame.SaveAndLoader()->LocalSettings()->ListItemSeparator();
        f.write(QStringLiteral("Parameter Identification Number%1Parameter Type%1Parameter Value\r\nP01%1%2%1%3\r\n")
                    .arg(sep)
                    .arg(0)
                    .arg(QStringLiteral("42"))
                    .toUtf8());
    }
    QString next;
    service.FormRunner = [&](QObject* f) -> int {
        auto* d = qobject_cast<QFileDialog*>(f);
        if (!d)
            return 0;
        d->selectFile(next);
        return QDialog::Accepted;
    };
    next = bad;
    EXPECT_FALSE(frame.LoadParamFromFileExecute());
    ASSERT_EQ(service.Asked.size(), 1u);
    EXPECT_EQ(service.Asked[0].Kind, mk_Error);
    EXPECT_TRUE(service.Asked[0].Text.startsWith(QStringLiteral("The parameters failed to load!")));
    EXPECT_FALSE(service.Asked[0].Text.contains(QStringLiteral("complete")));

    next = good;
    EXPECT_TRUE(frame.LoadParamFromFileExecute()) << service.AskedTexts().toStdString();
    EXPECT_FLOAT_EQ(Item(1)->Value(), 42.f);
    EXPECT_EQ(RowOf(1).Value, Item(1)->ValueInStr());
    EXPECT_EQ(service.Asked.back().Text, QStringLiteral("The parameters are loaded successfully! (Loaded num: 01)"));
}

} // namespace
