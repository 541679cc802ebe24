#include "echomap/EchoDataFileOps.h"
#include "echomap/EchoMapViewerLaunch.h"
#include "echomap/ListMapViewerForm.h"
#include "PressKey.h"

#include "common/PythonRunner.h"
#include "core/CRC32Generator.h"
#include "core/HARTDeviceCodes.h"
#include "core/MessageService.h"
#include "controls/EchoInfoParamListView.h"
#include "core/SafeFileSave.h"
#include "core/TextFormat.h"
#include "tables/EchoConvertFunctions.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "tables/EchoFileTestSupport.h"
#include "windows/TimeOutMsgForm.h"
#include "windows/UserSecurityLevelUnlockForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <QTemporaryDir>
#include <QToolButton>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <qcustomplot.h>
#include <QTest>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Writes an echo-map file as a device's echo window does: 20 samples a tenth
// of a metre apart, one strong echo at sample 12, one echo in the list, the
// dead zone at 0.5 m and the device identity in the header.
QString WriteDat(const QString& path, const QString& devTypeText, bool withHeader = true, int samples = 20,
                 const std::function<void(TEchoMapInfoParamItems&)>& info = {})
{
    TEchoInfoStorageHolder h;
    if (withHeader)
        h.OnAddExtendedDataToXMLHeader = [devTypeText](TObject*, pugi::xml_node ext) {
            pugi::xml_node ident = ext.append_child("DeviceIdentifyInfo");
            ident.append_child("DevTypeID").text().set(devTypeText.toUtf8().constData());
            ident.append_child("DevSubTypeID").text().set(0);
            ident.append_child("DevID").text().set(4711);
            return true;
        };
    TEchoMapItems* map = h.EchoMap();
    map->SetDistValueUnit(QStringLiteral("m"), 45);
    map->SetOneSampleDistanceValue(0.1);
    map->SetOneSampleDistanceValueUnitCode(45);
    for (int i = 0; i < samples; ++i)
        map->AddNewItem(uint16_t(i == 12 ? 3000 : 100 + i), 0.1 * i, 0.0);
    TEchoListItems* list = h.EchoList();
    list->SetDistValueUnit(QStringLiteral("m"), 45);
    list->AddNewItem(1.2, 30.0, QString());
    list->GetItem(0)->SetSelectedPeak(true);
    h.EchoInfoParameters()->SetValueTo(5, 0.5);
    if (info)
        info(*h.EchoInfoParameters());
    return h.SaveToFile(path, true, false) > 0 ? path : QString();
}

struct ViewerFixture : ::testing::Test {
    QTemporaryDir dir;
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    TListMapViewerForm form;
    QString Path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(ViewerFixture, NewViewerOwnsItsStorageAndDrawsInMicroVolts)
{
    EXPECT_EQ(form.windowTitle(), "Echo Diagram - Diagram Viewer");
    ASSERT_NE(form.MyEchoInfoStorageHolder(), nullptr);
    EXPECT_EQ(form.EchoInfoStorageHolder(), form.MyEchoInfoStorageHolder());
    EXPECT_TRUE(form.MyEchoInfoStorageHolder()->EchoMapParamInfos()->CheckOnUserSecurityLevel());
    EXPECT_EQ(form.LoadedDevDevTypeID(), hartcodes::kDevTypeZB710);
    EXPECT_EQ(form.LoadedDevDevID(), -1);
    EXPECT_FALSE(form.RefreshVisible());
    EXPECT_FALSE(form.IsSeriesActive(esi_EchoListBar));
    EXPECT_TRUE(form.IsSeriesActive(esi_Threshold));
    EXPECT_TRUE(form.IsSeriesActive(esi_EchoListTriangle));
    EXPECT_EQ(form.SeriesCount(), 6);
}

// The info list of a model's file names each parameter as that model's
// Parameters page does, whatever names the file holds (an older file's
// "Max. distance", "Far block", "Echo ampl. in window"), and writes its
// whole-number parameters whole, as the device's echo window does; a file of
// no model keeps its names and the list's decimals.
TEST_F(ViewerFixture, InfoNamesAndWholeNumbersAreTheModelsOnes)
{
    const auto fill = [](TEchoMapInfoParamItems& items) {
        items.SetValueTo(70, 0.0);
        items.SetValueTo(71, 31.0);
        for (int i = 0; i < items.Count(); ++i)
            items.GetItem(i)->SetValueValid(true);
    };
    const struct {
        const char* name;
        QString type;
        std::map<int, QString> names; // number: name shown
        std::map<int, QString> values;
    } cases[] = {
        { "P350", QString::number(hartcodes::kDevTypeP350),
          { { 4, "Maximum measuring distance" }, { 6, "Damping" }, { 72, "Amplitude of the echo in the measuring window" },
            { 70, "Echo count" } },
          { { 71, "31" }, { 70, "0" } } },
        { "KR610", QString::number(hartcodes::kDevTypeKR610),
          { { 4, "Maximum measuring distance" }, { 6, "Damping" }, { 72, "Echo ampl. in window" } },
          { { 71, "31" }, { 70, "0" } } },
        { "no model", QStringLiteral("193"),
          { { 4, "Max. distance" }, { 6, "Far block" } },
          { { 71, "31" + QLocale().decimalPoint() + "000" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = WriteDat(Path(QString::fromLatin1(c.name) + ".dat"), c.type, true, 20, fill);
        ASSERT_EQ(form.LoadEchoMapDataFile(file, false), 1);
        const TEchoInfoParamListModel* list = form.EchoInfoParamLV->Model();
        const TEchoMapInfoParamItems* items = form.MyEchoInfoStorageHolder()->EchoInfoParameters();
        const auto row = [items](int n) { return items->IndexOf(items->FindItemByParamNumberID(n)); };
        for (const auto& [n, name] : c.names)
            EXPECT_EQ(list->CellText(row(n), eipTag_Name), QStringLiteral("P%1 - ").arg(n, 2, 10, QLatin1Char('0')) + name) << n;
        for (const auto& [n, value] : c.values)
            EXPECT_EQ(list->CellText(row(n), eipTag_Value), value) << n;
    }
}

TEST_F(ViewerFixture, DrawingFollowsTheDeviceTypeOfEachFile)
{
    const struct {
        int type;
        TListMapViewerDrawKind kind;
        int echoMapPoints;
    } cases[] = {
        { hartcodes::kDevTypeP350, lvdk_ADIncrements, 20 }, // every sample after the zero-distance one (-1)
        { hartcodes::kDevTypeZB710, lvdk_MicroVolts, 15 },  // samples from the dead zone on
        { hartcodes::kDevTypeKR610, lvdk_ADIncrements, 20 },
        { hartcodes::kDevTypeZF610, lvdk_MicroVolts, 15 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QString file = WriteDat(Path(QStringLiteral("t%1.dat").arg(c.type)), QString::number(c.type));
        ASSERT_FALSE(file.isEmpty());
        ASSERT_EQ(form.LoadEchoMapDataFile(file, false), 1);
        EXPECT_EQ(form.LoadedDevDevTypeID(), c.type);
        EXPECT_EQ(form.LoadedDevDevID(), 4711);
        EXPECT_EQ(form.LastPlot().Kind, c.kind);
        EXPECT_EQ(form.SeriesPointCount(esi_EchoMap), c.echoMapPoints);
        EXPECT_EQ(form.SeriesPointCount(esi_EchoListTriangle), 1);
    }
    EXPECT_TRUE(messages.Asked.empty()) << messages.AskedTexts().toStdString();
}

// "Load from file" on what is no file of echoes: a named pipe (also one a
// writer holds open with junk in it), a folder, a file that is no XML. The
// viewer answers at once with the file and the reason and keeps what it shows.
TEST_F(ViewerFixture, APipeOrAFolderIsRefusedAtOnceWithTheFileAndTheReason)
{
    ASSERT_EQ(form.LoadEchoMapDataFile(WriteDat(Path("p.dat"), QString::number(hartcodes::kDevTypeP350)), false), 1);
    const int shown = form.MyEchoInfoStorageHolder()->EchoMap()->Count();
    const QString pipe = Path("pipe.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    const QString held = Path("held.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(held).constData(), 0666), 0);
    const int writer = ::open(QFile::encodeName(held).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "junk\n", 5), 5);
    const QString junk = Path("junk.dat");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("junk\n");
    }
    const struct {
        QString path;
        QString says;
    } cases[] = {
        { pipe, QStringLiteral("\"%1\" is a named pipe, not a plain file: it was not read.").arg(pipe) },
        { held, QStringLiteral("\"%1\" is a named pipe, not a plain file: it was not read.").arg(held) },
        { dir.path(), QStringLiteral("\"%1\" is a folder, not a plain file: it was not read.").arg(dir.path()) },
        { junk, QStringLiteral("\"%1\" is no XML document (").arg(junk) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        messages.Asked.clear();
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(form.LoadEchoMapDataFile(c.path, true), echofile::LoadFailed);
        EXPECT_LT(clock.elapsed(), 5000) << "never waited on";
        ASSERT_EQ(messages.Asked.size(), 1u);
        EXPECT_EQ(messages.Asked[0].Kind, mk_Error);
        EXPECT_TRUE(messages.Asked[0].Text.startsWith(QStringLiteral("Error loading file!\r\nLoading failed!\r\n") + c.says))
            << messages.Asked[0].Text.toStdString();
        EXPECT_EQ(form.MyEchoInfoStorageHolder()->EchoMap()->Count(), shown);
    }
    char left[8] = {};
    EXPECT_EQ(::read(writer, left, sizeof left), 5) << "the pipe keeps its data";
    ::close(writer);
}

TEST_F(ViewerFixture, UnreadableDeviceTypeRefusesTheFileAndDrawsNothing)
{
    ASSERT_EQ(form.LoadEchoMapDataFile(WriteDat(Path("p.dat"), QString::number(hartcodes::kDevTypeP350)), false), 1);
    EXPECT_EQ(form.LoadEchoMapDataFile(WriteDat(Path("bad.dat"), QStringLiteral("abc")), true), echofile::LoadFailed);
    EXPECT_EQ(form.LoadedDevDevTypeID(), -1);
    ASSERT_EQ(messages.Asked.size(), 1u);
    // The file and why it was refused; the list keeps the values of the file before.
    EXPECT_EQ(messages.Asked[0].Text.toStdString(),
              ("Error loading file!\r\nLoading failed!\r\nThe extended header of \"" + Path("bad.dat")
               + "\" was refused.\r\nThe viewer still shows \"" + Path("p.dat") + "\".")
                  .toStdString());
    // A file without identity keeps the type: still nothing is drawn.
    ASSERT_EQ(form.LoadEchoMapDataFile(WriteDat(Path("plain.dat"), QString(), false), false), 1);
    EXPECT_EQ(form.LoadedDevDevTypeID(), -1);
    EXPECT_EQ(form.MyEchoInfoStorageHolder()->EchoMap()->Count(), 20);
    ASSERT_EQ(form.LoadEchoMapDataFile(WriteDat(Path("k.dat"), QString::number(hartcodes::kDevTypeKR610)), false), 1);
    EXPECT_EQ(form.LastPlot().Kind, lvdk_ADIncrements);
}

// A file refused after its header was read (a block the reader cannot take,
// under a checksum that matches) changes nothing the viewer shows: neither
// the data nor the drawing the device type of its header would choose.
TEST_F(ViewerFixture, AFileRefusedAfterItsHeaderLeavesTheViewAsItWas)
{
    ASSERT_EQ(form.LoadEchoMapDataFile(WriteDat(Path("p.dat"), QString::number(hartcodes::kDevTypeP350)), false), 1);
    ASSERT_EQ(form.LastPlot().Kind, lvdk_ADIncrements);
    const int points = form.SeriesPointCount(esi_EchoMap);
    const QString bad = WriteDat(Path("zb.dat"), QString::number(hartcodes::kDevTypeZB710));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(bad.toUtf8().constData()));
    pugi::xml_node root = doc.document_element();
    ASSERT_TRUE(root.child("EchoListData").remove_attribute("SelectedPeak"));
    pugi::xml_node crc = root.child("Header").child("CRC");
    crc.remove_children();
    const QByteArray sum = TCRC32Core::LongwordToHex(TCRC32Core::GetXmlCRC32(doc)).toLatin1();
    crc.text().set(sum.constData());
    ASSERT_TRUE(doc.save_file(bad.toUtf8().constData()));

    EXPECT_EQ(form.LoadEchoMapDataFile(bad, false), echofile::LoadFailed);
    EXPECT_FALSE(form.MyEchoInfoStorageHolder()->LastLoadedCRCIsError()) << "refused for its block, not its checksum";
    EXPECT_EQ(form.LoadedDevDevTypeID(), hartcodes::kDevTypeP350);
    EXPECT_EQ(form.LoadedDevDevID(), 4711);
    EXPECT_EQ(form.LastPlot().Kind, lvdk_ADIncrements);
    EXPECT_EQ(form.SeriesPointCount(esi_EchoMap), points);
    EXPECT_EQ(form.MyEchoInfoStorageHolder()->EchoMap()->Count(), 20);
}

// The dead-zone marker of a file stands at its distance over its grid line,
// its label bold in the line's colour, as in the device's echo window. The
// viewer offers no Refresh button.
TEST_F(ViewerFixture, MarkersStandOverTheirLinesAndNoRefreshIsOffered)
{
    form.resize(1000, 700);
    form.show();
    ASSERT_EQ(form.LoadEchoMapDataFile(WriteDat(Path("p.dat"), QString::number(hartcodes::kDevTypeP350)), false), 1);
    form.EchoListMapChart->replot();
    const QCPAxis* markers = form.Bottom2Axes();
    const auto ticker = markers->ticker().dynamicCast<QCPAxisTickerText>();
    ASSERT_TRUE(ticker);
    ASSERT_TRUE(ticker->ticks().contains(0.5));
    EXPECT_TRUE(ticker->ticks().value(0.5).startsWith(QStringLiteral("Dead zone")));
    EXPECT_TRUE(markers->visible());
    EXPECT_TRUE(markers->grid()->visible());
    const QList<QCPItemText*> labels = form.DistanceMarkerLabels();
    ASSERT_EQ(labels.size(), ticker->ticks().size());
    bool deadZoneShown = false;
    for (const QCPItemText* label : labels) {
        if (!label->text().startsWith(QStringLiteral("Dead zone")))
            continue;
        deadZoneShown = label->visible();
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->color(), markers->grid()->pen().color());
    }
    EXPECT_TRUE(deadZoneShown);
    const QCPAxis* x = form.EchoListMapChart->xAxis;
    EXPECT_NEAR(x->pixelToCoord(markers->coordToPixel(0.5)), 0.5, std::abs(x->pixelToCoord(1) - x->pixelToCoord(0)));
    int refreshButtons = 0;
    for (const QToolButton* b : form.findChildren<QToolButton*>()) {
        if (b->defaultAction() == form.Action_Refresh) {
            ++refreshButtons;
            EXPECT_FALSE(b->isVisibleTo(&form));
        }
    }
    EXPECT_EQ(refreshButtons, 1);
}

TEST_F(ViewerFixture, DamagedChecksumAndMissingFileReportTheirCodes)
{
    const QString file = WriteDat(Path("crc.dat"), QStringLiteral("193"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf("<CRC>") + 5;
    bytes[at] = bytes[at] == '0' ? '1' : '0';
    f.seek(0);
    f.write(bytes);
    f.close();
    EXPECT_EQ(form.LoadEchoMapDataFile(file, true), echofile::CrcError);
    ASSERT_EQ(messages.Asked.size(), 1u);
    EXPECT_EQ(messages.Asked[0].Text, "Error loading file :incorrect checksum!\r\nLoading failed!");
    EXPECT_EQ(form.LoadEchoMapDataFile(Path("none.dat"), false), echofile::LoadFailed);
    // No name: the open dialog runs; cancelled gives -1.
    EXPECT_EQ(form.LoadEchoMapDataFile(QString(), true), echofile::Cancelled);
    EXPECT_EQ(messages.FormsRun.size(), 1u);
}

TEST_F(ViewerFixture, CsvExportReadBackIndependently)
{
    EXPECT_EQ(form.SaveEchoMapDataToCSVFile(Path("empty.csv"), true), echofile::NotRead);
    ASSERT_EQ(messages.Asked.size(), 1u);
    EXPECT_TRUE(messages.Asked[0].Text.startsWith("You must read the data file to save the data!"));

    ASSERT_EQ(form.LoadEchoMapDataFile(WriteDat(Path("uv.dat"), QStringLiteral("193")), false), 1);
    // The microvolt drawing found the echo's peak and wrote it into the loaded list.
    const TEchoListItem* echo = form.MyEchoInfoStorageHolder()->EchoList()->GetItem(0);
    EXPECT_EQ(echo->AmplADValue(), 3000);
    EXPECT_DOUBLE_EQ(echo->ExtraValue(), ADValueToMicroVolt(3000, 0));
    EXPECT_DOUBLE_EQ(echo->ExtraValue2(), 0.1 * 12);

    const QString csv = Path("out.csv");
    EXPECT_EQ(form.SaveEchoMapDataToCSVFile(csv, false), 1);
    const char* script = R"PY(
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    raw = f.read()
assert raw.count('\r\n') == 21, raw.count('\r\n')
rows = list(csv.reader(raw.splitlines(), delimiter=';'))
print(rows[0])
print(len(rows) - 1, rows[13][0], rows[13][3], rows[1][5], rows[1][6], rows[1][7], repr(rows[2][5]))
)PY";
    const auto py = testsupport::RunPython(QString::fromUtf8(script), { csv });
    EXPECT_EQ(py.out.toStdString(),
              "['Distance [m]', 'Echo map [m]', 'Threshold [ADinc]', 'AD inc. [ADinc]', 'Ampl [uV]', "
              "'EchoList distance [m]', 'Echo list [dB]', 'EchoList Selected peak']\n"
              "20 1,2000 3000 1,2000 30,0000 true ''\n")
        << py.err.toStdString();

    // An existing file: silent mode refuses, No refuses, Yes overwrites.
    EXPECT_EQ(form.SaveEchoMapDataToCSVFile(csv, false), echofile::NotOverwritten);
    messages.Asked.clear();
    messages.Answers = { mb_No };
    EXPECT_EQ(form.SaveEchoMapDataToCSVFile(csv, true), echofile::NotOverwritten);
    messages.Answers = { mb_Yes };
    EXPECT_EQ(form.SaveEchoMapDataToCSVFile(csv, true), 1);
    ASSERT_EQ(messages.Asked.size(), 3u);
    EXPECT_EQ(messages.Asked[0].Text, "The specified file already exists!\r\nOverwrite?");
    EXPECT_EQ(messages.Asked[2].Text, "Save successful!");
    // Cancel shows the save dialog again; cancelling that gives -1.
    messages.Answers = { mb_Cancel };
    EXPECT_EQ(form.SaveEchoMapDataToCSVFile(csv, true), echofile::Cancelled);
    EXPECT_EQ(messages.FormsRun.size(), 1u);

    // A failed export names the file and the reason.
    messages.Asked.clear();
    messages.Answers = { mb_Yes, mb_Ok };
    {
        const TSafeSaveFailureScope full(TSafeSaveStage::Write);
        EXPECT_EQ(form.SaveEchoMapDataToCSVFile(csv, true), 0);
    }
    ASSERT_EQ(messages.Asked.size(), 2u);
    EXPECT_EQ(messages.Asked[1].Kind, mk_Error);
    EXPECT_TRUE(messages.Asked[1].Text.contains(csv) && messages.Asked[1].Text.contains(SystemErrorText(ENOSPC)))
        << messages.Asked[1].Text.toStdString();
}

TEST_F(ViewerFixture, SecurityLevelAddsAndRemovesTheADIncrementSeries)
{
    ASSERT_EQ(form.LoadEchoMapDataFile(WriteDat(Path("a.dat"), QStringLiteral("193")), false), 1);
    form.SetUserSecurityLevel(51);
    ASSERT_EQ(form.SeriesCount(), 9);
    EXPECT_TRUE(form.EnableShowADIncremensSerieses());
    for (int s : { int(esi_EchoMap), int(esi_Threshold), int(esi_EchoListTriangle) })
        EXPECT_FALSE(form.IsSeriesActive(s)) << s;
    EXPECT_EQ(form.SeriesPointCount(TListMapViewerForm::kADEchoMapSeries), 20);
    EXPECT_EQ(form.SeriesPointCount(TListMapViewerForm::kADEchoListSeries), 1);
    form.SetUserSecurityLevel(17);
    EXPECT_EQ(form.SeriesCount(), 6);
    for (int s : { int(esi_EchoMap), int(esi_Threshold), int(esi_EchoListTriangle) })
        EXPECT_TRUE(form.IsSeriesActive(s)) << s;
}

// Series 6 labels every sample with its distance and index in the microvolt
// drawing; the selected peak takes the selected-echo colour; the left axis
// steps by at least 5 with a rounded maximum.
TEST_F(ViewerFixture, SampleLabelsSelectedPeakColourAndLeftAxisSteps)
{
    form.resize(1000, 700);
    form.show();
    ASSERT_EQ(form.LoadEchoMapDataFile(WriteDat(Path("uv.dat"), QStringLiteral("240")), false), 1);
    ASSERT_EQ(ListMapViewerDrawKindOf(form.LoadedDevDevTypeID()), lvdk_MicroVolts);
    form.SetUserSecurityLevel(51);
    ASSERT_EQ(form.SeriesCount(), 9);
    const int ad = TListMapViewerForm::kADEchoMapSeries;
    ASSERT_EQ(form.SeriesLabelCount(ad), 20);
    EXPECT_EQ(form.SeriesPointLabel(ad, 12), BoxNumberText(1.2, 3, form.ChartDecimalSeparator()) + QStringLiteral(", 12"));
    const QColor selected = form.SelectedEchoColor();
    ASSERT_EQ(form.SeriesLabelCount(TListMapViewerForm::kADEchoListSeries), 1);
    EXPECT_EQ(form.SeriesLabelColor(TListMapViewerForm::kADEchoListSeries, 0), selected);
    EXPECT_EQ(form.SeriesColouredPointCount(TListMapViewerForm::kADEchoListSeries, selected), 1);
    EXPECT_EQ(form.SeriesColouredPointCount(esi_EchoListTriangle, selected), 1);
    EXPECT_EQ(form.SeriesLabelColor(esi_EchoListTriangle, 0), selected);

    // Drawn in AD increments the samples carry no labels.
    ASSERT_EQ(form.LoadEchoMapDataFile(WriteDat(Path("p350.dat"), QString::number(hartcodes::kDevTypeP350)), false), 1);
    EXPECT_EQ(form.SeriesPointCount(ad), 20);
    EXPECT_EQ(form.SeriesLabelCount(ad), 0);
    form.SetUserSecurityLevel(17);

    form.ReplotChart();
    const double step = form.LeftAxisTickStep();
    const QCPRange range = form.EchoListMapChart->yAxis->range();
    ASSERT_GT(step, 0);
    EXPECT_DOUBLE_EQ(std::fmod(step, 5.0), 0.0) << step;
    EXPECT_NEAR(std::remainder(range.upper, step), 0.0, 1e-6) << range.upper << " by " << step;
    EXPECT_GE(range.upper, 3000) << "the strong echo stays inside";
}

TEST_F(ViewerFixture, CtrlShiftF10RunsTheServiceLoginForSuperAndServiceUser)
{
    bool superUser = false, calUser = true, serviceUser = false;
    messages.FormRunner = [&](QObject* f) {
        auto* login = qobject_cast<TUserSecurityLevelUnlockForm*>(f);
        if (!login)
            return 0;
        superUser = login->SuperUserEnabled();
        calUser = login->CalUserEnabled();
        serviceUser = login->ServiceUserEnabled();
        return 0; // cancelled
    };
    PressKey(&form, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(messages.FormsRun.size(), 1u);
    EXPECT_TRUE(superUser);
    EXPECT_FALSE(calUser);
    EXPECT_TRUE(serviceUser);
    EXPECT_EQ(form.UserSecurityLevel(), 17);
}

TListMapViewerForm* OpenViewer()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<TListMapViewerForm*>(w); v && v->isVisible())
            return v;
    return nullptr;
}

TEST(EchoMapViewerLaunch, OpensForAGoodFileOrNoneAndSaysWhyABadOneDidNotLoad)
{
    QTemporaryDir dir;
    TScriptedMessageService messages;
    TMessageServiceScope scope(messages);
    OpenEchoMapFileViewer(nullptr, dir.filePath("missing.dat"), QString());
    ASSERT_EQ(messages.Asked.size(), 1u);
    EXPECT_EQ(messages.Asked[0].Kind, mk_Error);
    EXPECT_TRUE(messages.Asked[0].Text.contains(QStringLiteral("missing.dat"))) << messages.AskedTexts().toStdString();
    messages.Asked.clear();
    TListMapViewerForm* empty = OpenViewer();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->MyEchoInfoStorageHolder()->EchoMap()->Count(), 0);
    delete empty;

    OpenEchoMapFileViewer(nullptr, WriteDat(dir.filePath("ok.dat"), QString::number(hartcodes::kDevTypeP350)), QString());
    TListMapViewerForm* viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->MyEchoInfoStorageHolder()->EchoMap()->Count(), 20);
    EXPECT_EQ(viewer->LoadedDevDevTypeID(), hartcodes::kDevTypeP350);
    EXPECT_TRUE(viewer->isModal());
    delete viewer;

    OpenEchoMapFileViewer(nullptr, QString(), QString());
    viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->MyEchoInfoStorageHolder()->EchoMap()->Count(), 0);
    delete viewer;
    EXPECT_TRUE(messages.Asked.empty()) << messages.AskedTexts().toStdString();
}

// "Loading progress... please wait!" stands over the main window while the
// viewer is made (and its file read), and goes before the viewer shows.
TEST(EchoMapViewerLaunch, ALoadingNoticeStandsWhileTheViewerIsMade)
{
    QTemporaryDir dir;
    TScriptedMessageService messages;
    TMessageServiceScope scope(messages);
    QWidget mainWindow;
    mainWindow.resize(800, 600);
    mainWindow.show();
    QStringList seen;
    struct TWatch : QObject {
        QWidget* Main = nullptr;
        QStringList* Seen = nullptr;
        static bool NoticeShowing()
        {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* n = qobject_cast<TTimeOutMsgForm*>(w); n && n->isVisible())
                    return true;
            return false;
        }
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (auto* n = qobject_cast<TTimeOutMsgForm*>(o)) {
                if (e->type() == QEvent::Show)
                    *Seen << QStringLiteral("notice shown: %1 over %2")
                                 .arg(n->MessageTitleText(), n->parentWidget() == Main ? "the main window" : "nothing");
                else if (e->type() == QEvent::Hide)
                    *Seen << QStringLiteral("notice gone");
            } else if (o == Main && e->type() == QEvent::ChildAdded
                       && qobject_cast<TListMapViewerForm*>(static_cast<QChildEvent*>(e)->child())) {
                *Seen << QStringLiteral("viewer made, notice %1").arg(NoticeShowing() ? "showing" : "not showing");
            } else if (qobject_cast<TListMapViewerForm*>(o) && e->type() == QEvent::Show) {
                *Seen << QStringLiteral("viewer shown");
            }
            return false;
        }
    } watch;
    watch.Main = &mainWindow;
    watch.Seen = &seen;
    qApp->installEventFilter(&watch);
    OpenEchoMapFileViewer(&mainWindow, WriteDat(dir.filePath("ok.dat"), QString::number(hartcodes::kDevTypeP350)), QString());
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(seen, (QStringList { "notice shown: Loading progress... please wait! over the main window",
                                   "viewer made, notice showing", "notice gone", "viewer shown" }));
    delete OpenViewer();
}

// Not a check: shows the viewer on a file for a look or a screenshot
// (TARVO_SHOWCASE_SECONDS keeps it on screen that long).
TEST(EchoMapViewerLaunch, ViewerShowcase)
{
    const int seconds = qEnvironmentVariableIntValue("TARVO_SHOWCASE_SECONDS");
    if (seconds <= 0)
        GTEST_SKIP() << "set TARVO_SHOWCASE_SECONDS to look at the viewer";
    QTemporaryDir dir;
    OpenEchoMapFileViewer(nullptr, WriteDat(dir.filePath("look.dat"), QString::number(hartcodes::kDevTypeP350), true, 400),
                          QString());
    TListMapViewerForm* viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < seconds * 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    delete viewer;
}

} // namespace
// Above the normal user's level the AD-increment axis stands outside the
// plot, left of the amplitude axis, with labels that can be read: no trace
// of thousands of labels over each other, none over the plot, with or
// without a file.
TEST_F(ViewerFixture, ADIncrementAxisStandsBesideTheAmplitudeAxisWithReadableLabels)
{
    form.resize(1000, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.SetUserSecurityLevel(51);
    const auto check = [&](const char* step) {
        form.ReplotChart();
        QCPAxis* ad = form.CustomAxis(2);
        ASSERT_NE(ad, nullptr) << step;
        EXPECT_TRUE(ad->visible()) << step;
        EXPECT_LE(ad->tickVector().size(), 20) << step;
        EXPECT_GE(ad->tickVector().size(), 3) << step;
        // Outside the plot area, beyond the amplitude axis's own labels.
        EXPECT_GE(ad->offset(), 40) << step;
        EXPECT_GE(ad->axisRect()->left() - ad->offset(), 0) << step;
    };
    check("no file");
    ASSERT_EQ(form.LoadEchoMapDataFile(WriteDat(Path("p350.dat"), QString::number(hartcodes::kDevTypeP350)), false), 1);
    check("a P350 file");
}

// The counters and codes of a file's info list show as the whole numbers
// they are (the P350's P98 31, the KR610's P35 100), measures keep their
// decimals; a file without a model's identity shows every value alike.
TEST_F(ViewerFixture, InfoListShowsTheModelsIntegersAsIntegers)
{
    const struct {
        int type;
        int number;
        double value;
    } cases[] = { { hartcodes::kDevTypeP350, 98, 31 }, { hartcodes::kDevTypeKR610, 35, 100 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QString path = WriteDat(Path(QStringLiteral("i%1.dat").arg(c.type)), QString::number(c.type), true, 20,
                                      [&c](TEchoMapInfoParamItems& items) {
                                          items.AddNew(c.number, pdst_NotSegmented, 0xC0FF, 1, QString(), nullptr, true);
                                          for (const auto& [n, v] :
                                               { std::pair(c.number, c.value), std::pair(70, 3.0), std::pair(4, 6.25) }) {
                                              items.SetValueTo(n, v);
                                              items.FindItemByParamNumberID(n)->SetValueValid(true);
                                          }
                                      });
        ASSERT_EQ(form.LoadEchoMapDataFile(path, false), 1);
        const TEchoInfoParamListModel* model = form.EchoInfoParamLV->Model();
        const TEchoMapInfoParamItems* items = form.MyEchoInfoStorageHolder()->EchoInfoParameters();
        const auto shown = [&](int n) {
            return model->CellText(items->IndexOf(items->FindItemByParamNumberID(n)), eipTag_Value).toStdString();
        };
        EXPECT_EQ(shown(c.number), QString::number(int(c.value)).toStdString());
        EXPECT_EQ(shown(70), "3");
        EXPECT_EQ(shown(4), (QStringLiteral("6") + SystemDecimalSeparator() + QStringLiteral("250")).toStdString());
    }
}

// A file that is refused leaves the values of the file shown before: the
// title names that file, and the refusal says it is still shown.
TEST_F(ViewerFixture, ARefusedFileSaysWhichFileIsStillShown)
{
    EXPECT_EQ(form.windowTitle(), "Echo Diagram - Diagram Viewer");
    const QString shown = WriteDat(Path("p.dat"), QString::number(hartcodes::kDevTypeP350));
    ASSERT_EQ(form.LoadEchoMapDataFile(shown, true), 1);
    EXPECT_EQ(form.windowTitle(), "Echo Diagram - Diagram Viewer - p.dat");
    messages.Asked.clear();
    const QString junk = Path("junk.dat");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Echo/>");
    }
    EXPECT_EQ(form.LoadEchoMapDataFile(junk, true), echofile::LoadFailed);
    ASSERT_EQ(messages.Asked.size(), 1u);
    EXPECT_EQ(messages.Asked[0].Text.toStdString(),
              ("Error loading file!\r\nLoading failed!\r\n\"" + junk
               + "\" is no echo-map file: its root element or its header is missing.\r\nThe viewer still shows \""
               + shown + "\".")
                  .toStdString());
    EXPECT_EQ(form.windowTitle(), "Echo Diagram - Diagram Viewer - p.dat");
    EXPECT_EQ(form.MyEchoInfoStorageHolder()->EchoMap()->Count(), 20);
}

// A file named on the command line that does not load says why, as "Load
// from file" does.
TEST(EchoMapViewerLaunch, ACommandLineFileThatDoesNotLoadSaysWhy)
{
    QTemporaryDir dir;
    TScriptedMessageService messages;
    TMessageServiceScope scope(messages);
    const QString junk = dir.filePath("junk.dat");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Echo/>");
    }
    OpenEchoMapFileViewer(nullptr, junk, QString());
    ASSERT_EQ(messages.Asked.size(), 1u);
    EXPECT_EQ(messages.Asked[0].Text.toStdString(),
              ("Error loading file!\r\nLoading failed!\r\n\"" + junk
               + "\" is no echo-map file: its root element or its header is missing.")
                  .toStdString());
    TListMapViewerForm* viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Echo Diagram - Diagram Viewer");
    delete viewer;
}

// A sibling item whose numbers do not read is skipped and the rest of the
// file loads: Load from file and a file named on the command line say which
// item, where and why.
TEST(EchoMapViewerLaunch, ASkippedSiblingItemIsSaidWithTheLoad)
{
    QTemporaryDir dir;
    TScriptedMessageService messages;
    TMessageServiceScope scope(messages);
    const QString path = WriteDat(dir.filePath("s.dat"), QString::number(hartcodes::kDevTypeP350));
    QByteArray bytes;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    const char* const damaged = "<Item ID=\"3\" EMapID=\"3\" SiblingID=\"1x\" />";
    ASSERT_TRUE(bytes.contains("<Item ID=\"3\" EMapID=\"3\" SiblingID=\"1\" />"));
    bytes = echotest::PythonRestampCrc(bytes.replace("<Item ID=\"3\" EMapID=\"3\" SiblingID=\"1\" />", damaged));
    ASSERT_FALSE(bytes.isEmpty());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    const int line = int(bytes.left(bytes.indexOf(damaged)).count('\n')) + 1;
    const QString skipped = QStringLiteral("\"s.dat\", line %1: the sibling item ID=\"3\" EMapID=\"3\" was skipped: "
                                           "SiblingID=\"1x\" is not a whole number from -2147483648 to 2147483647")
                                .arg(line);
    {
        TListMapViewerForm form;
        ASSERT_EQ(form.LoadEchoMapDataFile(path, true), 1);
        ASSERT_EQ(messages.Asked.size(), 1u);
        EXPECT_EQ(messages.Asked[0].Kind, mk_Warning);
        EXPECT_EQ(messages.Asked[0].Text.toStdString(), ("Load successful!\r\n" + skipped).toStdString());
        EXPECT_EQ(form.MyEchoInfoStorageHolder()->EchoMap()->Count(), 20);
    }
    messages.Asked.clear();
    OpenEchoMapFileViewer(nullptr, path, QString());
    ASSERT_EQ(messages.Asked.size(), 1u);
    EXPECT_EQ(messages.Asked[0].Kind, mk_Warning);
    EXPECT_EQ(messages.Asked[0].Text.toStdString(), ("Load successful!\r\n" + skipped).toStdString());
    TListMapViewerForm* viewer = OpenViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->MyEchoInfoStorageHolder()->EchoMap()->Count(), 20);
    delete viewer;
}
