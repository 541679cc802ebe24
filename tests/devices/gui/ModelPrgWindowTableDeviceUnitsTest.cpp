// The OC-Table page and the units of the device's table, on the simulator's
// PL350, P350 and KR610: a file in litres goes to the CuMt table converted
// (the page says how); the device's table units, once it answered, also for an
// empty table, are the table's output unit, so points typed in the user's
// units calculate under a Level primary value too; under P01 = Volume they
// calculate after Refresh, also once saved to a file and loaded again.
#include "ModelPrgWindowLine.h"
#include "controls/MyPHComboBoxView.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "files/VMTSaveAndLoaderVMTV3.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class ModelTableDeviceUnits : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
        device->SetLinearisation({});
        device->SetLinearisationUnits(45, 43); // m, CuMt
        service.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            if (r.Text.startsWith(QStringLiteral("Are you sure upload new settings")) || r.Text.startsWith(ZorTableChangedQuestionText())
                || r.Text.startsWith(QStringLiteral("The device type does not match")))
                return mb_Yes;
            if (r.Buttons & mb_Ignore)
                return mb_Ignore;
            return SafeAnswer(r.Buttons);
        };
    }
    QString Said() const { return asked.join(QStringLiteral(" | ")); }
    QString Write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static std::string Points(const std::vector<sim::LinPoint>& points)
    {
        std::string s;
        for (const sim::LinPoint& p : points)
            s += QString::number(p.in, 'g', 6).toStdString() + "/" + QString::number(p.out, 'g', 6).toStdString() + " ";
        return s;
    }
    bool SendTable(THARTZorModelPrgWForm& w)
    {
        asked.clear();
        w.VMT_OnOffWitRPanelListWTP_Frm->SendButton()->click();
        return WaitIdle(w);
    }
    QTemporaryDir dir;
};

// The files: CSV in litres and a .lin point of 1000 liter, into the CuMt table.
TEST_P(ModelTableDeviceUnits, AFileInLitresGoesToTheCubicMetreTableConverted)
{
    TVMTableHolder_V3 lin;
    lin.VMTable()->SetInputAndOutputValueUnit(QStringLiteral("m"), 45, QStringLiteral("liter"), 41);
    lin.VMTable()->AddNewItem(1, 1000, QString());
    lin.VMTable()->AddNewItem(2, 3000, QString());
    TVMTSaveAndLoaderVMTV3 saver;
    saver.SetSavingVMTHolder(&lin);
    const QString linFile = dir.filePath(QStringLiteral("litres.lin"));
    ASSERT_EQ(saver.SaveToFile(linFile, true), 2);
    const struct {
        QString file;
        const char* sent;
        const char* says;
    } cases[] = {
        { Write("litres.csv", "Source [m];Output [l]\r\n1,00;0,50\r\n2,00;1,00\r\n"), "1/0.0005 2/0.001 ",
          "the output values from l into CuMt" },
        // Comma between the columns, a point for decimals, whatever the local settings.
        { Write("litres-comma.csv", "Source [m],Output [l]\r\n1.00,0.50\r\n2.00,1.00\r\n"), "1/0.0005 2/0.001 ",
          "the output values from l into CuMt" },
        { linFile, "1/1 2/3 ", "the output values from liter into CuMt" },
    };
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.file.toStdString());
            FileAnswer = c.file;
            FilterAnswer = 0;
            asked.clear();
            f->LoadButton()->click();
            EXPECT_TRUE(Said().contains(QString::fromUtf8(c.says))) << Said().toStdString();
            ASSERT_EQ(TableCount(w), 2) << Said().toStdString();
            ASSERT_TRUE(SendTable(w));
            EXPECT_EQ(Points(device->Linearisation()), c.sent) << Said().toStdString();
        }
    });
}

// P01 = Level, the device's table empty but in CuMt: points typed in the
// user's units (m, CuMt) calculate and go.
TEST_P(ModelTableDeviceUnits, TypedPointsCalculateOnAnEmptyCubicMetreTable)
{
    ASSERT_EQ(int(device->Param(1).value), 1) << "the level is the primary value";
    Run([&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(UseTable(w));
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        for (auto [source, output] : { std::pair { 1.0, 0.2 }, { 5.0, 1.0 } }) {
            editSource = source;
            editOutput = output;
            ASSERT_TRUE(AddTablePoint(w));
        }
        const TVMTableItems_V3* t = w.VMT_OnOffWitRPanelListWTP_Frm->VMT_Holders()->VMTable();
        EXPECT_EQ(t->Items(0)->Unit(vmtcOutput).Code, 43) << "the device's table unit";
        asked.clear();
        ASSERT_TRUE(CalcTableValues(w));
        EXPECT_TRUE(Said().contains(QStringLiteral("completed successfully"))) << Said().toStdString();
        EXPECT_FALSE(Said().contains(QStringLiteral("set P01 to Volume"))) << Said().toStdString();
        ASSERT_TRUE(SendTable(w));
        EXPECT_EQ(Points(device->Linearisation()), "1/0.2 5/1 ") << Said().toStdString();
    });
}

// P01 = Volume sent from the window, then Refresh: typed points calculate;
// a file saved of them calculates once loaded again.
TEST_P(ModelTableDeviceUnits, UnderVolumeTypedPointsCalculateAlsoFromTheirFile)
{
    // The device runs on its table already: the Send writes P01 alone, the
    // table not calculated waits (a Send that switched to it would write nothing).
    ASSERT_TRUE(device->SetParam(40, 1000 + int(device->Param(40).value) % 1000));
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        for (auto [source, output] : { std::pair { 1.0, 0.2 }, { 5.0, 1.0 } }) {
            editSource = source;
            editOutput = output;
            ASSERT_TRUE(AddTablePoint(w));
        }
        TPHCustomComboBox* mode = nullptr;
        for (QWidget* c : w.ApplicationTabSheet->findChildren<QWidget*>())
            if (auto* box = dynamic_cast<TPHCustomComboBox*>(c); box && box->CPHSettings()->ParameterNumberID() == 1)
                mode = box;
        ASSERT_NE(mode, nullptr);
        ASSERT_TRUE(Pick(mode, 2));
        asked.clear();
        w.MentesGomb->click(); // P01 goes; the table, not calculated, waits (Ignore)
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(int(device->Param(1).value), 2) << Said().toStdString();
        w.DownloadDeviceSettingsFromDeviceGomb->click();
        ASSERT_TRUE(WaitIdle(w));

        FileAnswer = dir.filePath(QStringLiteral("typed.lin"));
        FilterAnswer = 1;
        f->SaveButton()->click();
        ASSERT_TRUE(QFile::exists(FileAnswer)) << Said().toStdString();
        const QByteArray file = [&] {
            QFile in(FileAnswer);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }();
        EXPECT_FALSE(file.contains(" InputValue=\"0\"")) << "no device value never worked out:\n" << file.constData();

        for (const bool reloaded : { false, true }) {
            SCOPED_TRACE(reloaded ? "loaded from its file" : "typed");
            if (reloaded) {
                FilterAnswer = 0;
                asked.clear();
                f->LoadButton()->click();
                ASSERT_EQ(TableCount(w), 2) << Said().toStdString();
            }
            asked.clear();
            ASSERT_TRUE(CalcTableValues(w));
            EXPECT_TRUE(Said().contains(QStringLiteral("completed successfully"))) << Said().toStdString();
            const TVMTableItems_V3* t = f->VMT_Holders()->VMTable();
            EXPECT_EQ(t->Items(1)->Unit(vmtcOutput).Code, 43);
            EXPECT_DOUBLE_EQ(t->Items(1)->OutputValue(), 1.0);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Family, ModelTableDeviceUnits,
                         ::testing::Values(sim::DeviceKind::PL350, sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
