/*
 * Runs a parameter saver and loader against a small device table built in memory: it saves the
 * table in the four forms, reads files back, spoils them with bad numbers, units and counts, and
 * checks what reaches the device. A load fills a temporary table first, matches its rows against
 * the device table and then copies the checked ones; a refused file leaves the device as it was.
 * Handlers set on the saver decide what happens on a mismatch, for instance that the refused rows
 * are kept to be looked at.
 */
#include "files/ParameterSaveAndLoader.h"

#include "FilesTestSupport.h"
#include "core/HARTDeviceCodes.h"
#include "core/TextFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <vector>

using namespace filestest;

namespace {

// One row of the device table, filled by position, so the order of the fields matters. The
// defaults at the end let a row stop early and then mean an editable parameter of the normal group
// without limits; min and max are used when limits is set.
struct ParamDef {
    int number;
    TFlatParamValueType type;
    float value;
    const char* text;
    uint16_t security = 0;
    TParamItemBesorolasType group = pt_Normal;
    bool limits = false;
    float min = 0, max = 0;
};

// A small device table: limits, a read-only, a hidden and the text types.
void FillDevice(TParameterHolder& h)
{
    // The counts expected in the tests rest on this table: six parameters, or four once the
    // read-only P05 and P06 (security level 0x80) are left out. A row added here changes those
    // numbers throughout.
    const ParamDef defs[] = {
        { 1, t_pvalue_single, 10.f, "", 0, pt_Normal, true, 0.f, 100.f },
        { 2, t_pvalue_integer, 5.f, "" },
        { 3, t_pvalue_string, 0.f, "abc" },
        { 4, t_pvalue_string4, 0.f, "AB12" },
        { 5, t_pvalue_single, 1.f, "", 0x80 },
        { 6, t_pvalue_single, 2.f, "", 0x80, pt_Hidden, true, 0.f, 50.f },
    };
    TParameterItems* items = h.Parameters();
    for (const ParamDef& d : defs) {
        TParameterItem* it = items->AddUsed();
        it->SetParameterNumberID(d.number);
        it->SetName(QStringLiteral("Param %1").arg(d.number));
        it->SetValueUnitDim(QStringLiteral("m"));
        it->SetValueUnitDimCode(45);
        it->SetValueType(d.type);
        it->SetSecurityLevel(d.security);
        it->SetParamGroup(d.group);
        // The limits take effect through their check flags, so both are switched on together with
        // the values.
        if (d.limits) {
            it->SetMinValue(d.min);
            it->SetMaxValue(d.max);
            it->SetMinValueCheck(true);
            it->SetMaxValueCheck(true);
        }
        // For the text types the number in the row is a mere filler, and for the numbers the text
        // is; just the one that fits the type is set.
        if (d.type == t_pvalue_string || d.type == t_pvalue_string4)
            it->SetValueInStr(QString::fromLatin1(d.text));
        else
            it->SetValue(d.value);
        it->ValueChangeOK();
    }
}

// Fixture that ties a saver to a filled device table, an identity and fixed separators, with a
// temporary folder for the files. SetUp makes these ties, and the tests change the device table or
// the saver's handlers from there.
class ParameterFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        FillDevice(device);
        ident.SetFactoryID(hartcodes::kMakerManufacturerCode);
        ident.SetTypeID(hartcodes::kDevTypeP350);
        ident.SetTag(QStringLiteral("TANK1"));
        saver.SetSaveLoadParameterHolder(&device);
        saver.SetDeviceInfo(&ident);
        // The defaults are loaded first and the manual mode set after them, which keeps them: a
        // decimal comma and ';' between fields. The expected file texts such as "12,50" therefore
        // do not depend on the machine's locale.
        ls.InitDefaultLocalSettings();
        ls.SetLocalSettingsMode(LSMode_Manual);
        saver.SetLocalSettings(&ls);
        // Keeps the count and the code of each completed load, so a test can also tell that the
        // handler was not called at all. Tests that load repeatedly clear the list first.
        saver.OnLoadCompleted = [this](TObject*, int n, int code) { completed.append({ n, code }); };
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    TParameterItem* Dev(int number) const { return device.Parameters()->GetItemByPID(number); }
    // A copy of the numbers in table order, to compare the device before and after a load. Text
    // parameters are covered just by their number, so their texts need a check of their own.
    QList<float> DeviceValues() const
    {
        QList<float> v;
        for (int i = 0; i < device.Parameters()->Count(); ++i)
            v << device.Parameters()->GetItem(i)->Value();
        return v;
    }
    // Takes in the read-only parameters too, so a save writes all six. Without a selection the
    // saver writes nothing and reports NothingSelected.
    void SelectAll() { saver.SaveAndLoadSettings()->SetSavedModeSettings(SL_All_param); }
    // A file of each form that sets P01, saved by the saver, whose P01 value can be replaced.
    struct TFormP01 {
        const char* name;
        QString path;
        QByteArray whole;
        // Byte offsets into whole: from is the first byte of the value, to the one behind its
        // last.
        qsizetype from = 0, to = 0; // P01's value
        int line = 0;               // P01's line
        // Works on a copy of the saved file, so the offsets stay valid and one saved file serves
        // for any number of replacement values.
        QByteArray With(const QByteArray& value) const { return QByteArray(whole).replace(from, to - from, value); }
    };
    // Saves the device once in each form and finds where P01's value stands, so that a test can
    // put any text there without knowing the rest of the file. It changes the saver's selection to
    // the parameters that are not read-only, and this remains set for the caller.
    std::vector<TFormP01> P01InEveryForm()
    {
        saver.SaveAndLoadSettings()->SetSavedModeSettings(SL_All_NotReadOnly_param);
        const struct {
            const char* name;
            QByteArray p01; // how the form writes P01 = 10, before its value
        } forms[] = { { "p.par", R"(<Item ID="1" Type="0" Value=")" }, { "p.xml", R"(<Item ID="1" Type="0" Value=")" },
                      { "p.csv", "P01;0;" }, { "p.txt", "P01_VALUE=" } };
        std::vector<TFormP01> files;
        for (const auto& f : forms) {
            TFormP01 file;
            file.name = f.name;
            file.path = Path(QString::fromLatin1(f.name));
            EXPECT_GT(saver.SaveToFile(file.path, true), 0) << f.name;
            file.whole = FileBytes(file.path);
            const qsizetype at = file.whole.indexOf(f.p01);
            // EXPECT is used because the ASSERT macros return without a value and do not compile
            // in a function that returns one. A form whose text is not found thus fails here, and
            // the loop goes on.
            EXPECT_GE(at, 0) << f.name << file.whole.toStdString();
            file.from = at + f.p01.size();
            const bool xml = QByteArray(f.name).endsWith("par") || QByteArray(f.name).endsWith("xml");
            // In the XML forms the value ends at its closing quote, in the other two at the
            // carriage return that ends the line.
            file.to = file.whole.indexOf(xml ? '"' : '\r', file.from);
            // The line number the refusal has to name, counted from 1: the line breaks before the
            // item, plus one.
            file.line = int(file.whole.left(at).count('\n')) + 1;
            files.push_back(file);
        }
        return files;
    }

    QTemporaryDir dir;
    TParameterHolder device;
    TDeviceIdentData ident;
    TMyLocalSettingsInfo ls;
    // Declared after the table, the identity and the separators it is given pointers to, so it is
    // destroyed before them.
    TParameterSaveAndLoader saver;
    QList<QPair<int, int>> completed;
};

TEST_F(ParameterFiles, OwnFormIsReadByPythonInOrder)
{
    SelectAll();
    // Each extra field is one bit, so several are joined with an or. The names and units chosen
    // here appear as attributes in the items below; without them an item has just its ID, type and
    // value.
    saver.SaveAndLoadSettings()->SetSaveExtraFields(FieldTypeBit(ftParameterNames) | FieldTypeBit(ftParameterUnit));
    ASSERT_EQ(saver.SaveToFile(Path(QStringLiteral("a.par")), false), 6);
    EXPECT_EQ(saver.LastErrorCodeATSave(), 0);
    EXPECT_EQ(saver.SaveAndLoadSettings()->GetSavedFileType(), sft_SysDefFile);
    const QJsonObject o = ReadBack(Path(QStringLiteral("a.par")), QStringLiteral("xml"));
    EXPECT_EQ(o[QStringLiteral("root")].toString(), QStringLiteral("Parameter_Settings_File"));
    EXPECT_EQ(o[QStringLiteral("header")].toVariant().toStringList().join(','),
              QStringLiteral("Title,Version,ModuleVersion,LocalSettings,Creation,DeviceDatas,Record_Number,CRC_Checksum"));
    EXPECT_EQ(o[QStringLiteral("device")].toVariant().toStringList().join(','),
              QStringLiteral("FactoryInfo,TypeInfo,SerialNumber,DevID,Tag,Descriptor,Messages,Date,97,161,TANK1"));
    EXPECT_EQ(o[QStringLiteral("record")].toString(), QStringLiteral("6"));
    // The checksum element is present in the header but empty.
    EXPECT_EQ(o[QStringLiteral("crc")].toString(), QString());
    const QJsonArray items = o[QStringLiteral("items")].toArray();
    ASSERT_EQ(items.size(), 6);
    const QStringList expected[] = {
        { "ID=1", "Name=Param 1", "Type=0", "Value=10", "Unit=m" },
        { "ID=2", "Name=Param 2", "Type=1", "Value=5", "Unit=m" },
        { "ID=3", "Name=Param 3", "Type=3", "Value=abc", "Unit=m" },
        { "ID=4", "Name=Param 4", "Type=2", "Value=AB12", "Unit=m" },
    };
    // The attributes are compared in their written order, not just by name. P05 and P06 are
    // covered by the item count alone.
    for (int i = 0; i < 4; ++i) {
        QStringList got;
        for (const QJsonValue& kv : items[i].toArray())
            got << kv.toArray()[0].toString() + '=' + kv.toArray()[1].toString();
        EXPECT_EQ(got, expected[i]);
    }
}

TEST_F(ParameterFiles, EveryFormReadsBackUnderAnotherLocale)
{
    SelectAll();
    // A value with decimals is needed here: a whole number would read back correctly even if the
    // wrong decimal separator were used.
    Dev(1)->SetValue(12.5f);
    const QList<float> before = DeviceValues();
    for (const char* name : { "r.par", "r.xml", "r.csv", "r.txt" }) {
        ASSERT_EQ(saver.SaveToFile(Path(QLatin1String(name)), true), 6) << name;
        // Read by a loader with the other separators.
        TMyLocalSettingsInfo other;
        // The reader's separators are swapped against the writer's. The file still has to give
        // 12.5, so its own separators must be used and not the reader's.
        other.SetLocalSettingsMode(LSMode_Manual);
        other.SetDecimalSeparator(QLatin1Char('.'));
        other.SetListItemSeparator(QLatin1Char(','));
        saver.SetLocalSettings(&other);
        // Both values are moved away from the saved ones, or a load that applied nothing would
        // pass the checks below.
        Dev(1)->SetValue(1.f);
        Dev(2)->SetValue(0.f);
        saver.SetReportOnParameterMatching(false);
        const int applied = saver.LoadFromFile(Path(QLatin1String(name)));
        EXPECT_EQ(saver.LastErrorCodeATLoad(), 0) << name;
        EXPECT_GE(applied, 4) << name; // read-only and hidden read-only ones are refused
        EXPECT_EQ(Dev(1)->Value(), 12.5f) << name;
        EXPECT_EQ(Dev(2)->Value(), 5.f) << name;
        EXPECT_EQ(Dev(3)->ValueInStr(), QStringLiteral("abc")) << name;
        EXPECT_EQ(Dev(4)->ValueInStr(), QStringLiteral("AB12")) << name;
        EXPECT_EQ(Dev(1)->ValueUnitDim(), QStringLiteral("m")) << name; // units stay the device's
        // The other settings live just for this pass of the loop, so the saver gets the fixture's
        // back before they are destroyed and before the next file is written.
        saver.SetLocalSettings(&ls);
    }
    EXPECT_EQ(DeviceValues(), before);
}

// A file's units are written beside its values; read back, a value in
// another unit than the device's is never taken as the device's, and the
// device's table keeps its own units.
TEST_F(ParameterFiles, UnitsOfAFileAreNeverTakenAsTheDevicesUnits)
{
    SelectAll();
    saver.SaveAndLoadSettings()->SetSaveExtraFields(FieldTypeBit(ftParameterUnit) | FieldTypeBit(ftParameterUnitCode));
    // The device has a volume unit just while the file is written and gets m back afterwards. The
    // file and the device then disagree about P01, while the other rows still match.
    Dev(1)->SetValueUnitDim(QStringLiteral("CuMtr"));
    Dev(1)->SetValueUnitDimCode(43);
    const QString path = Path(QStringLiteral("u.par"));
    ASSERT_EQ(saver.SaveToFile(path, false), 6);
    const QByteArray bytes = FileBytes(path);
    EXPECT_TRUE(bytes.contains(R"(<Item ID="1" Type="0" Value="10" Unit="CuMtr" UnitCode="43" />)")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(R"(<Item ID="2" Type="1" Value="5" Unit="m" UnitCode="45" />)")) << bytes.toStdString();

    Dev(1)->SetValueUnitDim(QStringLiteral("m"));
    Dev(1)->SetValueUnitDimCode(45);
    // The load succeeds as a whole: a unit that does not convert into m is a matter for P01's row
    // and does not refuse the file.
    ASSERT_GE(saver.LoadFromFile(path), 4);
    EXPECT_EQ(saver.LastErrorCodeATLoad(), 0);
    EXPECT_EQ(Dev(1)->ValueUnitDim(), QStringLiteral("m"));
    EXPECT_EQ(Dev(1)->ValueUnitDimCode(), 45);
}

// P01 of the device is held in m with three decimals. Each file gives it
// 10.5 in a unit: converted into m where a conversion exists and said; a
// unit text the program cannot take is said, and only the unit its code
// names is shown; a value no conversion brings into m is refused with the
// reason and never applied; a text and a code that name two units, or a code
// that is none, refuse the file with the line.
TEST_F(ParameterFiles, AValueInAnotherUnitIsConvertedOrRefused)
{
    // The read-only ones stay out: every other parameter of the file applies.
    saver.SaveAndLoadSettings()->SetSavedModeSettings(SL_All_NotReadOnly_param);
    saver.SaveAndLoadSettings()->SetSaveExtraFields(FieldTypeBit(ftParameterUnit) | FieldTypeBit(ftParameterUnitCode));
    // Three decimals make the rounding visible: 0.0105 m is held as it is but shown as 0.010, and
    // a remark has to say so.
    Dev(1)->SetValueDecimalNum(3);
    const QString saved = Path(QStringLiteral("saved.par"));
    ASSERT_EQ(saver.SaveToFile(saved, false), 4);
    const QByteArray whole = FileBytes(saved);
    const QByteArray p01 = R"(<Item ID="1" Type="0" Value="10" Unit="m" UnitCode="45" />)";
    // If the item were written differently, the replacements below would change nothing and each
    // case would test the untouched file. The test stops here instead.
    ASSERT_TRUE(whole.contains(p01)) << whole.toStdString();
    const int p01Line = int(whole.left(whole.indexOf(p01)).count('\n')) + 1;
    // Two decimal marks are in play: the file is written with that of the fixture's settings,
    // while the remarks use the system's. The expected texts are built with the latter, the file
    // with the former.
    const QByteArray dec(1, char(ls.DecimalSeparator().unicode()));
    const QString sep = SystemDecimalSeparator();
    const auto shown = [&sep](const char* number) { return QString::fromLatin1(number).replace(QLatin1Char('.'), sep); };

    struct Case {
        const char* name;
        QByteArray units;  // the attributes of P01 after its value 10.5
        int code;          // the load's code
        float value;       // P01 of the device afterwards (10: not applied)
        int status;        // the loaded P01's status, -1: the load applied it
        QString says;      // a piece of the remarks, the status text or the refusal
    };
    // The feet cases expect 10.5 / 3.2808 = 3.2004389172 m. The nearest single is about 3.2004389,
    // told as 3.200439, and three decimals show 3.200, so this remark has all the numbers. For
    // 10.5 cm the result is 0.105 m, which three decimals show in full, and the remark stays
    // short.
    const Case cases[] = {
        { "the device's unit", R"( Unit="m" UnitCode="45")", 0, 10.5f, -1, QString() },
        { "no unit", R"( Unit="" UnitCode="0")", 0, 10.5f, -1, QString() },
        // At full precision; where the device's single or its decimals change the value, both numbers.
        { "feet", R"( Unit="ft" UnitCode="44")", 0, 3.2004389f, -1,
          QStringLiteral("P01: the file gives %1 ft, which is %2 m; the device holds it as %3 m, in its unit. The "
                         "device shows it to 3 decimals: %4 m.")
              .arg(shown("10.5"), shown("3.2004389172"), shown("3.200439"), shown("3.200")) },
        { "feet by the text alone", R"( Unit="ft")", 0, 3.2004389f, -1, shown("which is 3.2004389172 m") },
        { "feet by the code alone", R"( UnitCode="44")", 0, 3.2004389f, -1, shown("which is 3.2004389172 m") },
        { "centimetres", R"( Unit="cm" UnitCode="48")", 0, 0.105f, -1,
          QStringLiteral("P01: the file gives %1 cm; taken as %2 m, in the device's unit.").arg(shown("10.5"), shown("0.105")) },
        { "millimetres below the device's decimals", R"( Unit="mm" UnitCode="49")", 0, 0.0105f, -1,
          QStringLiteral("P01: the file gives %1 mm; taken as %2 m, in the device's unit. The device shows it to 3 "
                         "decimals: %3 m.")
              .arg(shown("10.5"), shown("0.0105"), shown("0.010")) },
        { "a text no unit beside the code of m", R"( Unit="zz" UnitCode="45")", 0, 10.5f, -1,
          QStringLiteral("P01: the file's unit text \"zz\" is no unit the program knows; its unit code 45 (m) is taken.") },
        { "a text longer than any unit", R"( Unit=")" + QByteArray(60, 'x') + R"(" UnitCode="45")", 0, 10.5f, -1,
          QStringLiteral("\"%1\u2026\" is no unit").arg(QString(40, QLatin1Char('x'))) },
        { "control and format characters", R"( Unit="f&#x1;t&#x202E;" UnitCode="44")", 0, 3.2004389f, -1,
          QStringLiteral("\"f\\x01t\\u202e\" is no unit the program knows; its unit code 44 (ft) is taken") },
        { "a volume", R"( Unit="CuMtr" UnitCode="43")", 0, 10.f, pstClassNotMatch,
          QStringLiteral("The file gives the value in CuMtr (unit code 43), the device holds it in m (unit code 45), "
                         "and CuMtr does not convert into m.") },
        { "a text and a code of two units", R"( Unit="ft" UnitCode="45")", slerr::BadRow, 10.f, -1,
          QStringLiteral("line %1: Unit=\"ft\" is the unit of code 44, but UnitCode=\"45\" is \"m\": the unit of "
                         "parameter 1 cannot be told.").arg(p01Line) },
        // A unit no table knows and no code says: its row alone is refused, saying why.
        { "a text no unit, no code", R"( Unit="zz")", 0, 10.f, pstClassNotMatch,
          QStringLiteral("Unit=\"zz\" is no unit the program knows, and no \"UnitCode\" says which it is: the unit "
                         "of parameter 1 cannot be told.") },
        { "inches written \"in\"", R"( Unit="in")", 0, 10.f, pstClassNotMatch,
          QStringLiteral("Unit=\"in\" is no unit the program knows, and no \"UnitCode\" says which it is: the unit "
                         "of parameter 1 cannot be told.") },
        { "a time, no code", R"( Unit="s")", 0, 10.f, pstClassNotMatch,
          QStringLiteral("The file gives the value in sec (unit code 51), the device holds it in m (unit code 45), "
                         "and sec does not convert into m.") },
        { "a code beyond a byte", R"( Unit="m" UnitCode="4300")", slerr::BadRow, 10.f, -1,
          QStringLiteral("line %1: parameter 1: UnitCode=\"4300\" is no unit code (0 to 255).").arg(p01Line) },
    };
    // The choice made here changes the count: cancelling keeps the rows in the temporary table and
    // the load returns 0. With no handler set, the good rows of such a file are applied, as the
    // test with unknown units shows.
    saver.OnParameterMatchingError = [](TObject*, TParameterHolder*, TParameterHolder*, TApplyParameters& a) {
        a = mCancelParameter; // the refused value stays for the user to see why
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from 10, the value that stands for "not applied", so nothing is carried
        // over from the case before.
        Dev(1)->SetValue(10.f);
        Dev(1)->ValueChangeOK();
        QByteArray file = whole;
        // Builds for instance Value="10,5" Unit="ft" UnitCode="44". The closing quote of the value
        // is added here, and the case supplies the attributes after it.
        file.replace(p01, R"(<Item ID="1" Type="0" Value="10)" + dec + "5\"" + c.units + " />");
        const QString path = Path(QStringLiteral("p.par"));
        WriteBytes(path, file);
        const int taken = saver.LoadFromFile(path);
        EXPECT_EQ(saver.LastErrorCodeATLoad(), c.code) << saver.LastLoadErrorDetail().toStdString();
        // The tolerance is there for the converted values, which are not exact in single
        // precision.
        EXPECT_NEAR(Dev(1)->Value(), c.value, 1e-6);
        EXPECT_EQ(Dev(1)->ValueUnitDim(), QStringLiteral("m"));
        EXPECT_EQ(Dev(1)->ValueUnitDimCode(), 45);
        const QString remarks = saver.LoadRemarks().join(QLatin1Char('\n'));
        // Three outcomes are told apart: the whole file refused with a code, P01's row alone
        // refused with code 0 and a status, or everything applied. The last may leave a remark; a
        // refused file leaves none.
        if (c.code != 0) {
            EXPECT_EQ(taken, 0);
            EXPECT_TRUE(saver.LastLoadErrorDetail().contains(c.says)) << saver.LastLoadErrorDetail().toStdString();
            EXPECT_TRUE(remarks.isEmpty());
        } else if (c.status >= 0) {
            EXPECT_EQ(taken, 0);
            const TParameterItem* loaded = saver.TemporaryParameterHolder()->Parameters()->GetItemByPID(1);
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->StatusIndex(), c.status);
            EXPECT_FALSE(loaded->Checked());
            EXPECT_EQ(loaded->Status(), c.says);
            // Ticked by hand, it still does not go.
            saver.TemporaryParameterHolder()->Parameters()->GetItemByPID(1)->SetChecked(true);
            // Applying checks the rows again and does not rely on the tick, so a refused unit
            // cannot be forced through from the list.
            EXPECT_EQ(saver.ApplyParameter(), 0);
            EXPECT_EQ(Dev(1)->Value(), 10.f);
            // The kept rows have to go before the next case, which expects to find its own P01 in
            // the temporary table.
            saver.EmptyParameter();
        } else {
            // All four saved parameters are applied: a remark informs the user and holds nothing
            // back. A case without an expected text must produce no remark at all.
            EXPECT_EQ(taken, 4);
            EXPECT_TRUE(c.says.isEmpty() ? remarks.isEmpty() : remarks.contains(c.says)) << remarks.toStdString();
        }
    }
}

// A number that stops at its decimal mark ("9," or "9.") lost its digits:
// every form refuses it, naming the parameter and the line (the XML forms as
// the CSV and the text form do); "9,5" loads in each.
TEST_F(ParameterFiles, ANumberEndingInItsDecimalMarkIsRefusedInEveryForm)
{
    // The files are saved with a decimal comma, but "9." is tried as well: a dot at the end is
    // refused for the same reason as the comma.
    for (const TFormP01& f : P01InEveryForm()) {
        for (const QByteArray& value : { QByteArray("9,"), QByteArray("9."), QByteArray("9,5") }) {
            SCOPED_TRACE(std::string(f.name) + " " + value.constData());
            WriteBytes(f.path, f.With(value));
            Dev(1)->SetValue(10.f);
            const int taken = saver.LoadFromFile(f.path);
            // The complete number is the counter-check: it proves that the edited file is
            // otherwise in order and that the two refusals come from the missing digits.
            if (value == "9,5") {
                EXPECT_GT(taken, 0);
                EXPECT_EQ(saver.LastErrorCodeATLoad(), 0) << saver.LastLoadErrorDetail().toStdString();
                EXPECT_EQ(Dev(1)->Value(), 9.5f);
                continue;
            }
            EXPECT_EQ(taken, 0);
            EXPECT_EQ(saver.LastErrorCodeATLoad(), slerr::BadRow);
            EXPECT_EQ(Dev(1)->Value(), 10.f);
            EXPECT_TRUE(saver.LastLoadErrorDetail().contains(
                QStringLiteral("line %1: parameter 1 takes a number: \"%2\" ends in its decimal mark")
                    .arg(f.line)
                    .arg(QLatin1String(value))))
                << saver.LastLoadErrorDetail().toStdString();
        }
    }
}

// P01 is held in seconds (as the damping P06 of the device family). The
// family's own units have their symbols ("s", "h", "\u00B0C"): a value in one
// is converted or refused as any other unit. A unit no table knows ("in",
// "unit") with no code to say it refuses its own row alone, saying why, and
// the rest of the file applies.
TEST_F(ParameterFiles, AUnitNoTableKnowsRefusesItsRowAlone)
{
    saver.SaveAndLoadSettings()->SetSavedModeSettings(SL_All_NotReadOnly_param);
    // Seconds instead of m give P01 a unit whose relatives are times, so hours convert and degrees
    // Celsius do not.
    Dev(1)->SetValueUnitDim(QStringLiteral("sec"));
    Dev(1)->SetValueUnitDimCode(51);
    Dev(1)->SetValueDecimalNum(1);
    const QString saved = Path(QStringLiteral("s.par"));
    ASSERT_EQ(saver.SaveToFile(saved, false), 4);
    const QByteArray whole = FileBytes(saved);
    // The unit fields are not selected for this save, so the items have no unit attributes. The
    // test adds Unit alone, which leaves out the code that could settle an unknown text.
    const QByteArray p01 = R"(<Item ID="1" Type="0" Value="10" />)";
    const QByteArray p02 = R"(<Item ID="2" Type="1" Value="5" />)";
    ASSERT_TRUE(whole.contains(p01) && whole.contains(p02)) << whole.toStdString();
    const QString sep = SystemDecimalSeparator();
    const struct {
        const char* unit;
        float value;  // P01 afterwards (10: not applied)
        QString says; // the remark, or the refused row's status text
    } cases[] = {
        { "s", 17.f, QString() },
        { "h", 36.f, QStringLiteral("P01: the file gives 0") + sep + QStringLiteral("01 hour; taken as 36 sec, in the device's unit.") },
        { "\u00B0C", 10.f, QStringLiteral("The file gives the value in degC (unit code 32), the device holds it in sec "
                                        "(unit code 51), and degC does not convert into sec.") },
        { "in", 10.f, QStringLiteral("Unit=\"in\" is no unit the program knows, and no \"UnitCode\" says which it "
                                     "is: the unit of parameter 1 cannot be told.") },
        { "unit", 10.f, QStringLiteral("Unit=\"unit\" is no unit the program knows, and no \"UnitCode\" says which it "
                                       "is: the unit of parameter 1 cannot be told.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        Dev(1)->SetValue(10.f);
        // P02 starts at 1 while the file holds 5, so finding 5 afterwards proves that the row was
        // applied and not merely left alone.
        Dev(2)->SetValue(1.f);
        // Hours get a small value: 0.01 h times 3600 gives 36 s. The other units use a plain 17,
        // which is also what P01 holds afterwards when the unit is "s".
        const QByteArray value = QByteArray(c.unit) == "h" ? "0" + QByteArray(1, char(ls.DecimalSeparator().unicode())) + "01"
                                                            : QByteArray("17");
        QByteArray file = whole;
        file.replace(p01, R"(<Item ID="1" Type="0" Value=")" + value + R"(" Unit=")" + QByteArray(c.unit) + "\" />");
        const QString path = Path(QStringLiteral("p.par"));
        WriteBytes(path, file);
        const int taken = saver.LoadFromFile(path);
        EXPECT_EQ(saver.LastErrorCodeATLoad(), 0) << saver.LastLoadErrorDetail().toStdString();
        EXPECT_NEAR(Dev(1)->Value(), c.value, 1e-4);
        // The rest of the file applies whatever P01's unit is.
        EXPECT_EQ(Dev(2)->Value(), 5.f);
        const QString remarks = saver.LoadRemarks().join(QLatin1Char('\n'));
        // The value 10 is both the starting value and the mark of a refused row, so no case may
        // expect 10 from a successful load.
        if (c.value != 10.f) {
            EXPECT_EQ(taken, 4);
            EXPECT_TRUE(c.says.isEmpty() ? remarks.isEmpty() : remarks.contains(c.says)) << remarks.toStdString();
            continue;
        }
        // Three of the four rows in the file are applied: P02, P03 and P04. The load's code stays
        // 0, and the reason for P01 is looked for in its status below.
        EXPECT_EQ(taken, 3);
        EXPECT_TRUE(remarks.isEmpty()) << remarks.toStdString();
    }
    // Kept for the user (the editor's choice), the refused row shows why.
    saver.OnParameterMatchingError = [](TObject*, TParameterHolder*, TParameterHolder*, TApplyParameters& a) {
        a = mCancelParameter;
    };
    QByteArray file = whole;
    file.replace(p01, R"(<Item ID="1" Type="0" Value="17" Unit="in" />)");
    WriteBytes(Path(QStringLiteral("in.par")), file);
    // Zero although the file itself is fine: the handler cancelled, so the rows wait in the
    // temporary table and P02 stays checked there.
    EXPECT_EQ(saver.LoadFromFile(Path(QStringLiteral("in.par"))), 0);
    EXPECT_EQ(saver.LastErrorCodeATLoad(), 0);
    TParameterItem* loaded = saver.TemporaryParameterHolder()->Parameters()->GetItemByPID(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->StatusIndex(), pstClassNotMatch);
    EXPECT_FALSE(loaded->Checked());
    EXPECT_EQ(loaded->Status(), cases[3].says);
    EXPECT_TRUE(saver.TemporaryParameterHolder()->Parameters()->GetItemByPID(2)->Checked());
    loaded->SetChecked(true);
    // One bad row that is checked holds back the whole step: P02 is checked and good, yet nothing
    // is applied. The refused row also keeps its status, so the reason can still be read.
    EXPECT_EQ(saver.ApplyParameter(), 0);
    EXPECT_EQ(loaded->StatusIndex(), pstClassNotMatch);
    saver.EmptyParameter();
}

// A value from 9.2E14 up cannot be held by a parameter: every form refuses
// the file, naming the line, the value as the file gives it and the limit;
// the device's values stay.
TEST_F(ParameterFiles, AValueNoParameterHoldsIsRefusedNamingItAndTheLimit)
{
    const QString limit = QStringLiteral("920000000000000");
    for (const TFormP01& f : P01InEveryForm()) {
        // -1E15 shows that the size counts and not the sign, and 9.3E14 lies just above the limit
        // of 9.2E14. 1E39 is beyond single precision as well, but gets the same message as the
        // others.
        for (const QByteArray& value : { QByteArray("1E20"), QByteArray("-1E15"), QByteArray("9.3E14"), QByteArray("1E39") }) {
            SCOPED_TRACE(std::string(f.name) + " " + value.constData());
            WriteBytes(f.path, f.With(value));
            Dev(1)->SetValue(10.f);
            EXPECT_EQ(saver.LoadFromFile(f.path), 0);
            EXPECT_EQ(saver.LastErrorCodeATLoad(), slerr::ValueOutOfRange);
            EXPECT_EQ(Dev(1)->Value(), 10.f);
            // The two texts go in with one call, so a percent sign in the first could not be
            // mistaken for the place of the second. The value is expected exactly as the file
            // writes it, not as a converted number.
            EXPECT_TRUE(saver.LastLoadErrorDetail().contains(
                QStringLiteral("line %1: the value \"%2\" of parameter 1 is beyond what a parameter holds: its size "
                               "must stay below %3.")
                    .arg(f.line)
                    .arg(QLatin1String(value), limit)))
                << saver.LastLoadErrorDetail().toStdString();
        }
    }
}

// A parameter of whole numbers (P02) never holds a value with decimals, nor
// one cut to its whole part without a word: a number with decimals the forms
// give is taken as its whole part and said; a value converted from the file's
// unit that is no whole number in the device's is refused with both numbers.
TEST_F(ParameterFiles, AParameterOfWholeNumbersTakesNoValueCutUnsaid)
{
    saver.SaveAndLoadSettings()->SetSavedModeSettings(SL_All_NotReadOnly_param);
    const QString sep = SystemDecimalSeparator();
    const QByteArray dec(1, char(ls.DecimalSeparator().unicode()));
    const struct {
        const char* name;
        QByteArray p02;   // how the form writes P02 = 5, before its value
        // A value may bring its own quotes along: 2000" Unit="mm closes the Value attribute and
        // opens Unit, which the quote left in the file then closes.
        QByteArray value; // in its place
        float held;       // P02 afterwards (5: refused)
        QString says;     // the remark, or the refused row's status
    } cases[] = {
        { "p.par", R"(<Item ID="2" Type="1" Value=")", "1" + dec + "5", 1.f,
          QStringLiteral("P02: the file gives 1") + sep + QStringLiteral("5 for a parameter of whole numbers; taken as 1.") },
        { "p.par", R"(<Item ID="2" Type=")", R"(0" Value="2)" + dec + "5", 2.f,
          QStringLiteral("P02: the file gives 2") + sep + QStringLiteral("5 for a parameter of whole numbers; taken as 2.") },
        { "p.csv", "P02;1;", "1" + dec + "5", 1.f,
          QStringLiteral("P02: the file gives 1") + sep + QStringLiteral("5 for a parameter of whole numbers; taken as 1.") },
        { "p.txt", "P02_VALUE=", "3" + dec + "5", 3.f,
          QStringLiteral("P02: the file gives 3") + sep + QStringLiteral("5 for a parameter of whole numbers; taken as 3.") },
        { "p.par", R"(<Item ID="2" Type="1" Value=")", R"(2000" Unit="mm)", 2.f,
          QStringLiteral("P02: the file gives 2000 mm; taken as 2 m, in the device's unit.") },
        { "p.par", R"(<Item ID="2" Type="1" Value=")", R"(1500" Unit="mm)", 5.f,
          QStringLiteral("The file gives 1500 mm, which is 1") + sep
              + QStringLiteral("5 m; the device holds this parameter in whole m only.") },
    };
    // The two conversions show the rule: 2000 mm is 2 m and fits, 1500 mm is 1.5 m and is refused.
    // A plain 1.5 in the file, with no unit to convert, is taken as 1 with a remark.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value.constData());
        Dev(1)->SetValue(10.f);
        // Set before the save, so each file is written from the same values however the last case
        // ended.
        Dev(2)->SetValue(5.f);
        const QString path = Path(QString::fromLatin1(c.name));
        ASSERT_GT(saver.SaveToFile(path, true), 0);
        QByteArray file = FileBytes(path);
        const qsizetype at = file.indexOf(c.p02);
        ASSERT_GE(at, 0) << file.toStdString();
        const qsizetype from = at + c.p02.size();
        const qsizetype to = file.indexOf(QByteArray(c.name).endsWith("par") ? '"' : '\r', from);
        WriteBytes(path, file.replace(from, to - from, c.value));
        // After the save the device gets 7, a value that is neither in the file nor expected from
        // it. A refused row must leave this 7, which tells it apart from the 5 first written.
        Dev(2)->SetValue(7.f);
        Dev(2)->ValueChangeOK();
        const float before = c.held == 5.f ? 7.f : c.held;
        // Taken off first, so a handler from an earlier case does not cancel a load that is meant
        // to be applied.
        saver.OnParameterMatchingError = nullptr;
        if (c.held == 5.f)
            saver.OnParameterMatchingError = [](TObject*, TParameterHolder*, TParameterHolder*, TApplyParameters& a) {
                a = mCancelParameter;
            };
        saver.LoadFromFile(path);
        EXPECT_EQ(saver.LastErrorCodeATLoad(), 0) << saver.LastLoadErrorDetail().toStdString();
        EXPECT_EQ(Dev(2)->Value(), before);
        if (c.held == 5.f) {
            // Kept for the user, the refused row says why; the rest of the file applies.
            const TParameterItem* loaded = saver.TemporaryParameterHolder()->Parameters()->GetItemByPID(2);
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->StatusIndex(), pstClassNotMatch);
            EXPECT_EQ(loaded->Status(), c.says);
            saver.EmptyParameter();
            continue;
        }
        const QString remarks = saver.LoadRemarks().join(QLatin1Char('\n'));
        EXPECT_TRUE(remarks.contains(c.says)) << remarks.toStdString();
    }
}

TEST_F(ParameterFiles, CsvAndTextAreReadByPython)
{
    SelectAll();
    Dev(1)->SetValue(12.5f);
    ASSERT_EQ(saver.SaveToFile(Path(QStringLiteral("p.csv")), false), 6);
    ASSERT_EQ(saver.SaveToFile(Path(QStringLiteral("p.txt")), false), 6);
    const QJsonObject csv = ReadBack(Path(QStringLiteral("p.csv")), QStringLiteral("csv"), QStringLiteral(";"));
    EXPECT_TRUE(csv[QStringLiteral("crlf")].toBool());
    EXPECT_FALSE(csv[QStringLiteral("bom")].toBool());
    const QJsonArray rows = csv[QStringLiteral("rows")].toArray();
    // One heading row and six parameters.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0].toVariant().toStringList().join('|'), QStringLiteral("Parameter Identification Number|Parameter Type|Parameter Value"));
    // A single is written with two decimals and the decimal comma, the whole number of P02 with
    // none. The fields can use the comma because the list separator is ';'.
    EXPECT_EQ(rows[1].toVariant().toStringList().join('|'), QStringLiteral("P01|0|12,50"));
    EXPECT_EQ(rows[2].toVariant().toStringList().join('|'), QStringLiteral("P02|1|5"));
    EXPECT_EQ(rows[4].toVariant().toStringList().join('|'), QStringLiteral("P04|2|AB12"));
    const QJsonObject txt = ReadBack(Path(QStringLiteral("p.txt")), QStringLiteral("txt"));
    // The first seven lines are five of the header and the first two values. The text form has no
    // type column, just a number and its value.
    EXPECT_EQ(txt[QStringLiteral("lines")].toVariant().toStringList().mid(0, 7),
              QStringList({ "[TypeID=161]", "TAG=TANK1", "DESCRIPTOR=", "MESSAGE=", "RECORD_NUMBER=6",
                            "P01_VALUE=12,50", "P02_VALUE=5" }));
}

TEST_F(ParameterFiles, SavesThatWriteNothingLeaveTheOldFile)
{
    const QString path = Path(QStringLiteral("keep.par"));
    WriteBytes(path, "old contents");
    // Nothing checked (the default selection): nothing written.
    EXPECT_EQ(saver.SaveToFile(path, true), 0);
    EXPECT_EQ(saver.LastErrorCodeATSave(), slerr::NothingSelected);
    EXPECT_EQ(FileBytes(path), QByteArray("old contents"));
    // With everything selected the save gets past the check for an empty selection, and the
    // existing file is what stops it.
    SelectAll();
    EXPECT_EQ(saver.SaveToFile(path, false), 0);
    EXPECT_EQ(saver.LastErrorCodeATSave(), slerr::FileExists);
    EXPECT_EQ(FileBytes(path), QByteArray("old contents"));
    // An empty table and no table at all are separate failures with separate codes. In both cases
    // the old file stays, although overwriting was allowed.
    TParameterHolder empty;
    saver.SetSaveLoadParameterHolder(&empty);
    EXPECT_EQ(saver.SaveToFile(path, true), 0);
    EXPECT_EQ(saver.LastErrorCodeATSave(), slerr::HolderEmpty);
    saver.SetSaveLoadParameterHolder(nullptr);
    EXPECT_EQ(saver.SaveToFile(path, true), 0);
    EXPECT_EQ(saver.LastErrorCodeATSave(), slerr::NoHolder);
    EXPECT_EQ(FileBytes(path), QByteArray("old contents"));
    // The saver still has no table here, yet the missing name is what it reports: the name is
    // checked before the table.
    EXPECT_EQ(saver.SaveToFile(QString(), true), 0);
    EXPECT_EQ(saver.LastErrorCodeATSave(), slerr::NoFileName);
    // A target that cannot be written is a failure, not a count: a folder is
    // refused with the reason, never replaced.
    saver.SetSaveLoadParameterHolder(&device);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("busy.par")));
    // The name is given without its extension, so the saver adds .par and then meets the folder
    // made above. The refusal has to name this completed path.
    EXPECT_EQ(saver.SaveToFile(Path(QStringLiteral("busy")), true), 0);
    EXPECT_EQ(saver.LastErrorCodeATSave(), slerr::TargetRefused);
    EXPECT_TRUE(saver.LastSaveErrorText().contains(Path(QStringLiteral("busy.par")))
                && saver.LastSaveErrorText().contains(QStringLiteral("a folder")))
        << saver.LastSaveErrorText().toStdString();
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("busy.par"))).isDir());
    // The saves above failed in several ways, and none of that shows in the code kept for loads.
    EXPECT_EQ(saver.LastErrorCodeATLoad(), 0);
}

TEST_F(ParameterFiles, NameWithoutExtensionGetsTheOwnOne)
{
    SelectAll();
    ASSERT_EQ(saver.SaveToFile(Path(QStringLiteral("noext")), false), 6);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("noext"))));
    ASSERT_TRUE(QFile::exists(Path(QStringLiteral("noext.par"))));
    // The check for an existing file uses the name with the extension added. Had it used the name
    // as given, the file would have been replaced without permission.
    EXPECT_EQ(saver.SaveToFile(Path(QStringLiteral("noext")), false), 0);
    EXPECT_EQ(saver.LastErrorCodeATSave(), slerr::FileExists);
    EXPECT_EQ(saver.SaveToFile(Path(QStringLiteral("noext")), true), 6);
    EXPECT_EQ(ReadBack(Path(QStringLiteral("noext.par")), QStringLiteral("xml"))[QStringLiteral("record")].toString(),
              QStringLiteral("6"));
}

TEST_F(ParameterFiles, PythonFixturesGiveTheirCodesAndApplyOnlyCleanLoads)
{
    MakeFixtures("param_fixtures.py", dir.path());
    saver.SetReportOnParameterMatching(false);
    struct Case {
        const char* file;
        int code;
        int applied;
        float p1; // device parameter 1 afterwards
        // Whether the completion handler is called does not follow from the code: nodevice.par and
        // nomodule_v3.par both give HeaderRefused, but just the first reaches the handler.
        bool completion;
    } cases[] = {
        { "own.par", 0, 4, 12.5f, true },
        { "oldroot.par", 0, 4, 12.5f, true },
        { "point.xml", 0, 1, 33.25f, true },
        { "countmore.par", slerr::FewerThanAnnounced, 0, 10.f, true },
        { "countless.par", slerr::MoreThanAnnounced, 0, 10.f, true },
        { "nocount.par", slerr::NoCountInHeader, 0, 10.f, true },
        { "novalue.par", slerr::FewerThanAnnounced, 0, 10.f, true },
        { "truncated.par", slerr::ReadFailed, 0, 10.f, true },
        { "nodevice.par", slerr::HeaderRefused, 0, 10.f, true },
        { "nomodule_v2.par", 0, 4, 12.5f, true },
        { "nomodule_v3.par", slerr::HeaderRefused, 0, 10.f, false },
        { "emptyversion.par", slerr::HeaderRefused, 0, 10.f, false },
        { "nolocal_v2.par", 0, 1, 40.f, true },
        { "nolocal_v3.par", slerr::HeaderRefused, 0, 10.f, false },
        { "comma.csv", 0, 4, 12.75f, true },
        { "semicolon.csv", 0, 2, 12.75f, true },
        // A row that cannot be read refuses the file with its line, not as a count short.
        { "badnumber.csv", slerr::BadRow, 0, 10.f, true },
        { "badheader.csv", slerr::BadTextHeader, 0, 10.f, false },
        { "comma.txt", 0, 3, 12.75f, true },
        { "point.bak", 0, 2, 9.5f, true },
        { "textcount.txt", slerr::FewerThanAnnounced, 0, 10.f, true },
        // A parameter named twice is refused whole, not applied twice.
        { "repeat.par", slerr::RepeatedItem, 0, 10.f, true },
        { "repeat.csv", slerr::RepeatedItem, 0, 10.f, true },
        { "repeat.txt", slerr::RepeatedItem, 0, 10.f, true },
        { "toomany.par", slerr::TooManyItems, 0, 10.f, true },
        { "toomany.csv", slerr::TooManyItems, 0, 10.f, true },
    };
    for (const Case& c : cases) {
        // The table is built anew for each file, so P01 starts at 10 and no value or status comes
        // from the file before. Pointers to its items are fetched again after this.
        device.Parameters()->Clear();
        FillDevice(device);
        completed.clear();
        const int n = saver.LoadFromFile(Path(QLatin1String(c.file)));
        EXPECT_EQ(saver.LastErrorCodeATLoad(), c.code) << c.file;
        EXPECT_EQ(n, c.applied) << c.file;
        // Compared exactly: the expected values, such as 12.75 and 33.25, have an exact form in
        // single precision.
        EXPECT_EQ(Dev(1)->Value(), c.p1) << c.file;
        EXPECT_EQ(completed.size(), c.completion ? 1 : 0) << c.file;
        if (c.code != 0) {
            // A refused file must not leave its rows behind, or a later apply could take them
            // over.
            EXPECT_EQ(saver.TemporaryParameterHolder()->Parameters()->Count(), 0) << c.file;
        }
        if (QLatin1String(c.file) == QLatin1String("comma.txt")) {
            EXPECT_EQ(Dev(4)->ValueInStr(), QStringLiteral("0012")); // the text form kept the text as written
        }
    }
}

TEST_F(ParameterFiles, DeviceCheckAndLoadedIdentity)
{
    MakeFixtures("param_fixtures.py", dir.path());
    const QString other = Path(QStringLiteral("othertype.par"));
    // No mismatch handler: loading goes on.
    EXPECT_EQ(saver.LoadFromFile(other), 4);
    // The file names type 177 while the device is 161. The loaded identity is that of the file,
    // and the device's own is not changed to match.
    EXPECT_EQ(saver.LoadedDeviceInfo()->TypeID(), 177);
    EXPECT_EQ(saver.LoadedDeviceInfo()->Tag(), QStringLiteral("TANK-Ä1"));
    EXPECT_EQ(saver.LoadedFileInfo()->Title(), QStringLiteral("parameter list"));
    EXPECT_EQ(saver.LoadedFileInfo()->CreateDate(), EncodeDateTime(2024, 3, 5, 14, 7, 9));
    // The load above was applied and changed P01, so it is set back to see that the next one
    // leaves it alone.
    Dev(1)->SetValue(10.f);
    int asked = 0;
    // Counts how often the question is asked, since the later steps must get by without it.
    // Setting goOn to false ends the load with DeviceMismatch.
    saver.OnLoadedDeviceInfoMismatch = [&](TObject*, const TDeviceIdentData*, const TDeviceIdentData*, bool& goOn) {
        ++asked;
        goOn = false;
    };
    completed.clear();
    EXPECT_EQ(saver.LoadFromFile(other), 0);
    EXPECT_EQ(saver.LastErrorCodeATLoad(), slerr::DeviceMismatch);
    EXPECT_EQ(Dev(1)->Value(), 10.f);
    // A load stopped by the user's answer still reports its end to the completion handler, once.
    EXPECT_EQ(completed.size(), 1);
    // A matching handler that says yes is not followed by the question.
    saver.OnLoadingDeviceInfoMatching = [](TObject*, const TDeviceIdentData*, const TDeviceIdentData*, bool& m) { m = true; };
    EXPECT_EQ(saver.LoadFromFile(other), 4);
    EXPECT_EQ(asked, 1);
    // The right device needs no question at all.
    saver.OnLoadingDeviceInfoMatching = nullptr;
    EXPECT_EQ(saver.LoadFromFile(Path(QStringLiteral("own.par"))), 4);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(saver.LoadFromFile(Path(QStringLiteral("missing.par"))), 0);
    EXPECT_EQ(saver.LastErrorCodeATLoad(), slerr::FileMissing);
    WriteBytes(Path(QStringLiteral("junk.dat")), "nothing known here");
    EXPECT_EQ(saver.LoadFromFile(Path(QStringLiteral("junk.dat"))), 0);
    EXPECT_EQ(saver.LastErrorCodeATLoad(), slerr::UnknownForm);
}

TEST_F(ParameterFiles, Latin1FilesAndGroupNames)
{
    MakeFixtures("param_fixtures.py", dir.path());
    // Umlauts are single bytes in these files. Reading them as UTF-8 would lose them, so the texts
    // show that the encoding was recognised in both the XML and the text form.
    EXPECT_EQ(saver.LoadFromFile(Path(QStringLiteral("latin1.xml"))), 1);
    EXPECT_EQ(Dev(3)->ValueInStr(), QStringLiteral("Füllstand"));
    EXPECT_EQ(saver.LoadFromFile(Path(QStringLiteral("latin1.txt"))), 1);
    EXPECT_EQ(Dev(3)->ValueInStr(), QStringLiteral("Größe"));
    EXPECT_EQ(saver.LoadedDeviceInfo()->Tag(), QStringLiteral("Füll"));
    EXPECT_EQ(saver.LoadedDeviceInfo()->FactoryID(), hartcodes::kMakerManufacturerCode);

    // Kept for the user: the groups and security levels as read.
    saver.OnParameterMatchingError = [](TObject*, TParameterHolder*, TParameterHolder*, TApplyParameters& a) {
        a = mCancelParameter;
    };
    // The custom check says no, so the load ends as a mismatch and the handler above cancels it.
    // That is how the rows come to stay in the temporary table, where their groups can be
    // examined.
    saver.OnCustomParameterMatchingAfterLoad = [](TObject*, TParameterHolder*, TParameterHolder*, bool& ok) { ok = false; };
    EXPECT_EQ(saver.LoadFromFile(Path(QStringLiteral("groups.par"))), 0);
    EXPECT_EQ(saver.LastErrorCodeATLoad(), 0);
    const TParameterItems* loaded = saver.TemporaryParameterHolder()->Parameters();
    ASSERT_EQ(loaded->Count(), 2);
    EXPECT_EQ(loaded->GetItem(0)->ParamGroup(), pt_Calibrate);
    EXPECT_EQ(loaded->GetItem(0)->SecurityLevel(), 0);
    EXPECT_EQ(loaded->GetItem(1)->ParamGroup(), pt_Info);
    EXPECT_TRUE(loaded->GetItem(1)->ReadOnlyParameter());
}

TEST_F(ParameterFiles, TextIsNeverTakenAsZeroForANumber)
{
    MakeFixtures("param_fixtures.py", dir.path());
    // Reporting the mismatch or not must make no difference to the value: P01 keeps its 10 and
    // does not become 0.
    for (bool report : { false, true }) {
        saver.SetReportOnParameterMatching(report);
        EXPECT_EQ(saver.LoadFromFile(Path(QStringLiteral("wordvalue.txt"))), 0);
        EXPECT_EQ(Dev(1)->Value(), 10.f);
    }
}

// A text file whose number a parameter cannot take is refused whole: nothing
// of it is applied and the load does not report success.
TEST_F(ParameterFiles, TextFileWithABadNumberIsRefusedWhole)
{
    // Two limits meet here: what is no finite double, such as 1e999 or a 1 with 1000 zeros, is a
    // bad row, while 3.5e38 and -1e308 are doubles too large for a single and get ValueOutOfRange.
    const struct {
        QByteArray value;
        int code;
    } cases[] = {
        { "NaN", slerr::BadRow },        { "Inf", slerr::BadRow },
        { "-Infinity", slerr::BadRow },  { "1e999", slerr::BadRow },
        { "0x10", slerr::BadRow },       { "1" + QByteArray(1000, '0'), slerr::BadRow },
        // Longer than any line of a parameter file.
        { "1" + QByteArray(10000, '0'), slerr::LineTooLong },
        { "12 m", slerr::BadRow },       { "3.5e38", slerr::ValueOutOfRange },
        { "-1e308", slerr::ValueOutOfRange },
    };
    // P01 in front is good and the announced count of 2 is right, so the value of P02 is the one
    // thing a refusal can come from.
    auto file = [](const QByteArray& p02) {
        return "[TypeID=" + QByteArray::number(hartcodes::kDevTypeP350)
            + "]\r\nTAG=TANK1\r\nDESCRIPTOR=\r\nMESSAGE=\r\nRECORD_NUMBER=2\r\nP01_VALUE=20\r\nP02_VALUE=" + p02
            + "\r\n";
    };
    const QList<float> before = DeviceValues();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.left(20).constData());
        EXPECT_EQ(saver.LoadFromBytes(file(c.value), QStringLiteral("p.txt")), 0);
        EXPECT_EQ(saver.LastErrorCodeATLoad(), c.code);
        // P01 must still be 10 although its line, with 20, was read before the bad one.
        EXPECT_EQ(DeviceValues(), before);
    }
    EXPECT_GT(saver.LoadFromBytes(file("7"), QStringLiteral("p.txt")), 0);
    EXPECT_EQ(saver.LastErrorCodeATLoad(), 0);
    EXPECT_EQ(Dev(1)->Value(), 20.f);
}

// Loaded parameter against the device table: status, checked mark, whole result.
TEST_F(ParameterFiles, MatchingStatuses)
{
    struct Case {
        int number;
        TFlatParamValueType type;
        float value;
        const char* text;
        int status;
        bool checked;
        // The result for the whole table. It is true for a type mismatch that could be resolved,
        // so this status alone does not mean that a value was refused.
        bool checkOk;
        uint8_t userLevel = 0;
    } cases[] = {
        { 1, t_pvalue_single, 50.f, "", pstOk, true, true },
        { 1, t_pvalue_single, 150.f, "", pstTooHigh, false, false },
        { 1, t_pvalue_single, -1.f, "", pstTooLow, false, false },
        { 1, t_pvalue_integer, 20.f, "", pstTypeNotMatch, true, true },
        { 1, t_pvalue_string, 0.f, "20", pstTypeNotMatch, false, false },
        { 2, t_pvalue_single, 7.f, "", pstTypeNotMatch, true, true },
        { 3, t_pvalue_string, 0.f, "xyz", pstOk, true, true },
        { 5, t_pvalue_single, 1.f, "", pstReadOnly, false, false },
        // The hidden group is taken as the file has it: read-only or out of range.
        { 6, t_pvalue_single, 20.f, "", pstOk, true, true },
        { 6, t_pvalue_integer, 80.f, "", pstOk, true, true },
        { 6, t_pvalue_single, 20.f, "", pstReadOnly, false, false, 0x11 }, // but never above the user's level
        { 99, t_pvalue_single, 1.f, "", pstNotFound, false, false },
        { 1, t_pvalue_single, 50.f, "", pstReadOnly, false, false, 0x11 }, // not editable at that level
    };
    for (const Case& c : cases) {
        saver.SetUserSecurityLevel(c.userLevel);
        TParameterItems* loaded = saver.TemporaryParameterHolder()->Parameters();
        // The temporary table is filled by hand, without a file, and emptied before each case so
        // that the result depends on one row.
        loaded->Clear();
        TParameterItem* it = loaded->AddUsed();
        it->SetParameterNumberID(c.number);
        it->SetValueType(c.type);
        if (c.type == t_pvalue_string)
            it->SetValueInStr(QString::fromLatin1(c.text));
        else
            it->SetValue(c.value);
        // P01 needs level 0x20 (32) here while the user has 0x11 (17). The change stays in the
        // device table, so a P01 case added behind this one would start with that level.
        if (c.number == 1 && c.userLevel)
            Dev(1)->SetSecurityLevel(0x20);
        EXPECT_EQ(saver.CheckParametersMatching(), c.checkOk) << c.number << ' ' << c.value;
        EXPECT_EQ(it->StatusIndex(), c.status) << c.number << ' ' << c.value;
        EXPECT_EQ(it->Checked(), c.checked) << c.number << ' ' << c.value;
        if (c.status == pstTypeNotMatch && c.checked) {
            // A number of another number type is not just accepted but changed to the device's
            // type, so a single for P02 ends up as an integer. The text "20" for P01 is not
            // converted and stays unchecked.
            EXPECT_EQ(it->ValueType(), Dev(c.number)->ValueType());
        }
        // Parameter 99 is not in the device table, so there is no item to compare with. The other
        // rows take their name from the device.
        if (c.number != 99) {
            EXPECT_EQ(it->Name(), Dev(c.number)->Name());
        }
    }
}

TEST_F(ParameterFiles, ApplyMarksValidatedAndEmptiesTheTemporaryTable)
{
    TParameterItems* loaded = saver.TemporaryParameterHolder()->Parameters();
    const std::pair<int, float> values[] = { { 1, 42.f }, { 2, 9.f }, { 5, 3.f } };
    // The value type is left at its default, which does not match the integer P02. That row is the
    // type mismatch the checks below rely on.
    for (auto [n, v] : values) {
        TParameterItem* it = loaded->AddUsed();
        it->SetParameterNumberID(n);
        it->SetValue(v);
    }
    TParameterItem* s4 = loaded->AddUsed();
    s4->SetParameterNumberID(4);
    s4->SetValueType(t_pvalue_string4);
    s4->SetValueInStr(QStringLiteral("ZZ99"));
    EXPECT_FALSE(saver.CheckParametersMatching()); // P05 is read-only
    // The search passes over rows that are not checked: P05 at index 2 was refused and has lost
    // its mark, while P02 at index 1 is marked with a status other than Ok.
    EXPECT_EQ(saver.GetFirstWrongCheckedItemIndex(), 1); // P02 checked with a type mismatch
    // P01, P02 and P04 are copied. A checked row with a resolved type mismatch counts as good
    // here, and the unchecked P05 does not hold the others back.
    EXPECT_EQ(saver.ApplyParameter(), 3);
    EXPECT_EQ(saver.LastErrorCodeATLoad(), 0);
    EXPECT_EQ(loaded->Count(), 0);
    EXPECT_EQ(Dev(1)->Value(), 42.f);
    EXPECT_EQ(Dev(2)->Value(), 9.f);
    EXPECT_EQ(Dev(5)->Value(), 1.f);
    EXPECT_EQ(Dev(4)->ValueInStr(), QStringLiteral("ZZ99"));
    EXPECT_EQ(Dev(4)->ValueType(), t_pvalue_string4);
    for (int n : { 1, 2, 4 }) {
        EXPECT_EQ(Dev(n)->StatusIndex(), pstValidated) << n;
        EXPECT_TRUE(Dev(n)->Checked()) << n;
    }
    EXPECT_FALSE(Dev(5)->Checked());
    // A checked value that fails the apply check copies nothing.
    TParameterItem* bad = loaded->AddUsed();
    bad->SetParameterNumberID(1);
    bad->SetValue(500.f);
    // Checked by hand without a matching run, so the limit of 100 has to be noticed by the apply
    // step itself. The row stays in the table with its reason until it is emptied.
    bad->SetChecked(true);
    EXPECT_EQ(saver.ApplyParameter(), 0);
    EXPECT_EQ(saver.LastErrorCodeATLoad(), slerr::ApplyCheckFailed);
    EXPECT_EQ(bad->StatusIndex(), pstTooHigh);
    EXPECT_EQ(Dev(1)->Value(), 42.f);
    saver.EmptyParameter();
    EXPECT_EQ(loaded->Count(), 0);
    EXPECT_EQ(saver.GetFirstWrongCheckedItem(), nullptr);
}

TEST_F(ParameterFiles, SelectionRules)
{
    // P01 and P02 carry different marks, so the two selections that expect a count of 1 each find
    // a parameter of their own and do not pass by reading the other's mark.
    Dev(1)->SetChecked(true);
    Dev(2)->SetCheckedForDownloadUpload(true);
    Dev(3)->SetParamGroup(pt_Service);
    struct Case {
        TParamSLSSet mode;
        int count;
    } cases[] = { { SL_All_param, 6 }, { SL_All_NotReadOnly_param, 4 }, { SL_Checked_param, 1 },
                  { SL_DownloadUploadSelected_param, 1 }, { SL_SortedParamByGroupType_param, 4 } };
    for (const Case& c : cases) {
        saver.SaveAndLoadSettings()->SetSavedModeSettings(c.mode);
        // The same name is used for all the selections, so overwriting has to be allowed.
        EXPECT_EQ(saver.SaveToFile(Path(QStringLiteral("sel.csv")), true), c.count) << c.mode;
    }
}

} // namespace
