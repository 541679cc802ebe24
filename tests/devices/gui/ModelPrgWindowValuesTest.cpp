// Values typed on the basic pages of the model programming windows reach the
// simulated device as typed and come back the same on every page: the basic
// page, its model and the Parameters page (the flat list that travels to the
// device), with their decimals and units.
#include "ModelPrgWindowOnLine.h"
#include "common/UserNumberText.h"
#include "files/ParameterRowsModel.h"
#include "files/gui/ParameterRowsFit.h"
#include "files/ParametersFrame.h"
#include "windows/DeviceInfoBoxFrame.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>

namespace {

struct TTyped {
    int Number;
    const char* Text; // as the user types it, with '.' for the user's decimal separator
    double Value;     // what the device then holds
    const char* Row;  // the Parameters page's value text after the device answered (the same)
    const char* Unit; // and its unit
};

class ModelWindowValues : public ModelPrgWindowOnLine {
protected:
    static const TParameterRow* Row(THARTZorModelPrgWForm& w, int number)
    {
        const int r = w.Parameters_Frm->Rows()->RowOfNumber(number);
        return r < 0 ? nullptr : &w.Parameters_Frm->Rows()->Row(r);
    }
    // Every typed value: on the line, in the device, back on every page.
    void TypeSendAndReadBack(THARTZorModelPrgWForm& w, const std::vector<TTyped>& typed)
    {
        for (const TTyped& t : typed) {
            TMyPHSpinEditCustom* spin = ShownSpin(w, t.Number);
            ASSERT_NE(spin, nullptr) << "P" << t.Number;
            TypeInto(spin, UserTyped(t.Text));
        }
        ASSERT_TRUE(w.MentesGomb->isEnabled()) << "the typed values enable Send";
        Click(w.MentesGomb);
        ASSERT_TRUE(Idle(w));
        for (const TTyped& t : typed)
            EXPECT_NEAR(device->Param(t.Number).value, t.Value, 1e-4) << "P" << t.Number << " " << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(w.IsAnyDevSettingsChanged()) << "everything typed was sent";

        Click(w.DownloadDeviceSettingsFromDeviceGomb);
        ASSERT_TRUE(Idle(w));
        for (const TTyped& t : typed) {
            EXPECT_NEAR(modelprobe::ModelValue(w, t.Number), t.Value, 1e-6) << "P" << t.Number;
            EXPECT_NEAR(modelprobe::SpinValue(ShownSpin(w, t.Number)), t.Value, 1e-6) << "P" << t.Number;
            const TParameterRow* row = Row(w, t.Number);
            ASSERT_NE(row, nullptr) << "P" << t.Number;
            EXPECT_EQ(row->Value, UserTyped(t.Row)) << "P" << t.Number;
            EXPECT_EQ(row->Unit, QString::fromLatin1(t.Unit)) << "P" << t.Number;
        }
    }
};

TEST_F(ModelWindowValues, P350ValuesAreSentAsTypedAndReadBackWithTheirDecimalsAndUnits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        TypeSendAndReadBack(w, { { 6, "999", 999.0, "999.0", "sec" },
                                 { 10, "0.5", 0.5, "0.50", "m" },
                                 { 5, "4.5", 4.5, "4.500", "m" },
                                 { 11, "12.25", 12.25, "12.25", "m" } });
        // A settings file keeps the value read back.
        FileAnswer = dir.filePath(QStringLiteral("p350.par"));
        Click(w.SaveDeviceSettingsToFileGomb);
        QFile saved(FileAnswer);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << asked.join(QLatin1Char('|')).toStdString();
        const QString text = QString::fromUtf8(saved.readAll());
        const QRegularExpression p10(QStringLiteral("<Item ID=\"10\"[^>]*Value=\"([^\"]*)\""));
        const QRegularExpressionMatch m = p10.match(text);
        ASSERT_TRUE(m.hasMatch()) << text.left(400).toStdString();
        EXPECT_EQ(m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 0.5) << m.captured(0).toStdString();
    });
}

// A settings file that gives P04 in feet, centimetres or millimetres, where
// the device holds it in metres: loaded into the window it is converted at
// full precision and said (both numbers where the device's single or its
// three decimals change it), and Send writes that value (3.2004390, 1.23456),
// never 10.5 nor the value rounded to the decimals (3.2, 1.235). 0,4 mm is
// 0,0004 m, which the sensor's limits refuse on Send naming 0,0004 m, never
// a 0 the file did not give. Given as a volume, it is refused with the reason
// and no P04 is written.
TEST_F(ModelWindowValues, AFilesValueInFeetGoesToTheDeviceInItsMetres)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        ASSERT_EQ(device->Param(4).value, 10.0);
        FileAnswer = dir.filePath(QStringLiteral("saved.par"));
        Click(w.SaveDeviceSettingsToFileGomb);
        QFile saved(FileAnswer);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << asked.join(QLatin1Char('|')).toStdString();
        const QString text = QString::fromUtf8(saved.readAll());
        const QRegularExpression p04(QStringLiteral("<Item ID=\"4\" Type=\"0\" Value=\"[^\"]*\" Unit=\"[^\"]*\" UnitCode=\"[^\"]*\""));
        ASSERT_TRUE(p04.match(text).hasMatch()) << text.toStdString();
        const QRegularExpressionMatch dec = QRegularExpression(QStringLiteral("DecimalSeparator=\"(.)\"")).match(text);
        ASSERT_TRUE(dec.hasMatch());
        const struct {
            const char* name;
            const char* value; // as the file gives it, with '.' for its decimal mark
            const char* unit;
            int code;
            double held;        // P04 on the device after Send (10: nothing written)
            const char* shown;  // P04 on the Parameters page after Send
            QString says;       // what the load said
            QString sendSays;   // what Send said ("": it sent)
        } cases[] = {
            { "feet.par", "10.5", "ft", 44, double(float(3.2004389172)), "3.200",
              QStringLiteral("P04: the file gives %1 ft, which is %2 m; the device holds it as %3 m, in its unit. The "
                             "device shows it to 3 decimals: %4 m.")
                  .arg(UserTyped("10.5"), UserTyped("3.2004389172"), UserTyped("3.200439"), UserTyped("3.200")),
              QString() },
            { "centimetres.par", "123.456", "cm", 48, double(1.23456f), "1.235",
              QStringLiteral("P04: the file gives %1 cm; taken as %2 m, in the device's unit. The device shows it to 3 "
                             "decimals: %3 m.")
                  .arg(UserTyped("123.456"), UserTyped("1.23456"), UserTyped("1.235")),
              QString() },
            { "volume.par", "10.5", "CuMtr", 43, 10, "10.000", QStringLiteral("Error checking of the parameters!"),
              QString() },
            // Last: its refused value waits in the window.
            { "millimetres.par", "0.4", "mm", 49, 10, "10.000",
              QStringLiteral("P04: the file gives %1 mm; taken as %2 m, in the device's unit. The device shows it to 3 "
                             "decimals: %3 m.")
                  .arg(UserTyped("0.4"), UserTyped("0.0004"), UserTyped("0.000")),
              QStringLiteral("(P04) = %1 m").arg(UserTyped("0.0004")) },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            QString changed = text;
            changed.replace(p04, QStringLiteral("<Item ID=\"4\" Type=\"0\" Value=\"%1\" Unit=\"%2\" UnitCode=\"%3\"")
                                     .arg(QString::fromLatin1(c.value).replace(QLatin1Char('.'), dec.captured(1)),
                                          QString::fromLatin1(c.unit))
                                     .arg(c.code));
            FileAnswer = dir.filePath(QString::fromLatin1(c.name));
            QFile f(FileAnswer);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(changed.toUtf8());
            f.close();
            asked.clear();
            Click(w.LoadDeviceSettingsFromFileGomb);
            ASSERT_TRUE(Idle(w));
            EXPECT_TRUE(asked.join(QLatin1Char('\n')).contains(c.says)) << asked.join(QLatin1Char('|')).toStdString();
            const size_t from = line->Requests().size();
            asked.clear();
            if (w.MentesGomb->isEnabled()) {
                Click(w.MentesGomb);
                ASSERT_TRUE(Idle(w));
            }
            const QStringList writes = ParamWritesFrom(line->Requests(), from).filter(QStringLiteral("P04="));
            EXPECT_EQ(writes, c.held == 10 ? QStringList() : QStringList { QStringLiteral("P04=%1").arg(c.held) });
            if (!c.sendSays.isEmpty()) {
                EXPECT_TRUE(asked.join(QLatin1Char('\n')).contains(c.sendSays)) << asked.join(QLatin1Char('|')).toStdString();
            }
            EXPECT_NEAR(device->Param(4).value, c.held, 1e-7);
            ASSERT_NE(Row(w, 4), nullptr);
            EXPECT_EQ(Row(w, 4)->Unit, QStringLiteral("m"));
            if (c.sendSays.isEmpty()) {
                EXPECT_EQ(Row(w, 4)->Value, UserTyped(c.shown));
            }
            ASSERT_TRUE(device->SetParam(4, 10.0));
            Click(w.DownloadDeviceSettingsFromDeviceGomb);
            ASSERT_TRUE(Idle(w));
        }
    });
}

TEST_F(ModelWindowValues, KR610SecondOutputValuesAreSentAsTypedWithTheirUnits)
{
    Open(sim::DeviceKind::KR610, [&](THARTZorModelPrgWForm& w) {
        TypeSendAndReadBack(w, { { 112, "12.5", 12.5, "12.50", "mA" }, { 110, "-1.25", -1.25, "-1.25", "m" } });
    });
}

// The device reports integers with their decimal digits as hexadecimal digits
// (100 as 0x100). A typed 70 goes out as the number 70 and shows as 70
// everywhere once the device answered.
TEST_F(ModelWindowValues, KR610IntegerParameterShowsAndWritesItsDecimalNumber)
{
    Open(sim::DeviceKind::KR610, [&](THARTZorModelPrgWForm& w) {
        ASSERT_EQ(device->Param(35).value, 100.0);
        TMyPHSpinEditCustom* p35 = ShownSpin(w, 35);
        ASSERT_NE(p35, nullptr);
        EXPECT_EQ(modelprobe::SpinValue(p35), 100.0) << "the basic page";
        ASSERT_NE(Row(w, 35), nullptr);
        EXPECT_EQ(Row(w, 35)->Value, QStringLiteral("100")) << "the Parameters page shows what the basic page shows";

        const size_t before = line->Requests().size();
        TypeSendAndReadBack(w, { { 35, "70", 70.0, "70", "" } });
        float sent = 0;
        int writes = 0;
        for (size_t i = before; i < line->Requests().size(); ++i) {
            const Bytes d = LongFrameData(line->Requests()[i].bytes, 132);
            if (d.size() < 5 || d[0] != 35)
                continue;
            ++writes;
            const uint32_t bits = uint32_t(d[1]) << 24 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 8 | d[4];
            std::memcpy(&sent, &bits, 4);
        }
        EXPECT_EQ(writes, 1);
        EXPECT_EQ(sent, 70.0f) << "the typed number, as a single";
        EXPECT_EQ(device->Param(35).value, 70.0);
    });
}

// The Parameters page shows every caption, value and unit whole while its
// list has room ("P04 Maximum measuring distance", P47's "CuMtr"), and a plain
// whole number as the basic pages show it (P16 "0", not "0000").
TEST_F(ModelWindowValues, KR610ParametersPageShowsEveryCellWhole)
{
    Open(sim::DeviceKind::KR610, [&](THARTZorModelPrgWForm& w) {
        w.SetBasicAdvancedMode(false);
        w.DevicePrgPageControl->setCurrentWidget(w.ParamtetersTabSheet);
        QApplication::processEvents();
        TParameterRowsView* view = w.Parameters_Frm->ParameterListView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(Row(w, 16), nullptr);
        EXPECT_EQ(Row(w, 16)->Value, QStringLiteral("0"));
        EXPECT_EQ(Row(w, 40)->Value.size(), 4) << "a digit-coded value keeps its four digits";
        EXPECT_TRUE(CutParameterCells(view).isEmpty()) << CutParameterCells(view).join(QStringLiteral(" | ")).toStdString();
    });
}

// The hardware code travels in hexadecimal digits (31 as 0x31): the Device
// page's "HW Ver:" shows the number the Parameters page and the device hold,
// on every model, also once read again after the device changed it.
struct THwCodeCase {
    sim::DeviceKind Kind;
    double Held, Changed;
    const char *Shown, *ShownChanged;
};

class ModelWindowHardwareVersion : public ModelWindowValues, public ::testing::WithParamInterface<THwCodeCase> {};

TEST_P(ModelWindowHardwareVersion, IsTheNumberTheParametersPageShows)
{
    const THwCodeCase& c = GetParam();
    Open(c.Kind, [&](THARTZorModelPrgWForm& w) {
        ASSERT_EQ(device->Param(98).value, c.Held);
        ASSERT_NE(Row(w, 98), nullptr);
        EXPECT_EQ(Row(w, 98)->Value, QString::number(c.Held));
        EXPECT_EQ(w.fDeviceInfoBox->DeviceHW_Version(), QString::fromLatin1(c.Shown));
        ASSERT_TRUE(device->SetParam(98, c.Changed));
        Click(w.DownloadDeviceSettingsFromDeviceGomb);
        ASSERT_TRUE(Idle(w));
        EXPECT_EQ(Row(w, 98)->Value, QString::number(c.Changed));
        EXPECT_EQ(w.fDeviceInfoBox->DeviceHW_Version(), QString::fromLatin1(c.ShownChanged));
    });
}

INSTANTIATE_TEST_SUITE_P(Family, ModelWindowHardwareVersion,
                         ::testing::Values(THwCodeCase { sim::DeviceKind::P350, 31, 1205, "0031", "1205" },
                                           THwCodeCase { sim::DeviceKind::PL350, 31, 1205, "0031", "1205" },
                                           THwCodeCase { sim::DeviceKind::KR610, 51, 907, "0051", "0907" }),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param.Kind)); });

} // namespace
