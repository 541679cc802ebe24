// The parameter editor against simulated devices on a pty (a P350 and a
// maker's device without a model node): the device's parameters are saved
// and python reads the file; python-written files of every form load,
// match and go to the device as one batch; refused parameters never reach the
// device. Also the offline viewer on a file for every model choice.
#include "core/HARTDeviceCodes.h"
#include "common/MakerGenericNetwork.h"
#include "core/MessageService.h"
#include "core/TextFormat.h"
#include "devices/gui/ParamWriteFrames.h"
#include "devices/DevZorGeneric.h"
#include "devices/DevZorModelNode.h"
#include "devices/DeviceModels.h"
#include "devices/ZorHARTNetwork.h"
#include "files/DeviceParameterEditorForm.h"
#include "files/DeviceParameterEditorViewerForm.h"
#include "files/gui/ParameterRowsFit.h"
#include "files/FilesTestSupport.h"
#include "files/ParameterDownload.h"
#include "files/ParameterEditorLaunch.h"
#include "files/ParameterListFrame.h"
#include "files/ParameterRowsModel.h"
#include "files/ParameterSaveAndLoader.h"
#include "hart/integration/NetworkLineSupport.h"
#include "sim/MakerDevice.h"
#include "windows/DeviceHozzaferesForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// Writes parameter files of the given form; argv: path, form, decimal, list
// separator, factory, type, then number=type:value pairs (the XML form takes
// number=type:value:unit:code too).
const char* kWriter = R"(
import sys
path, form, dec, sep, fact, typ = sys.argv[1:7]
items = [(int(a.split("=")[0]), a.split("=")[1].split(":")[0], a.split("=")[1].split(":")[1]) for a in sys.argv[7:]]
units = {int(a.split("=")[0]): a.split("=")[1].split(":")[2:4] for a in sys.argv[7:] if a.count(":") == 3}
unit = lambda n: ' Unit="%s" UnitCode="%s"' % tuple(units[n]) if n in units else ""
fix = lambda v: v.replace(".", dec)
if form == "xml":
    out = ['<?xml version="1.0" encoding="utf-8"?>', "<Parameter_Settings_File><Header>",
           "<Title>parameter list</Title><Version>1.0.0.0</Version><ModuleVersion>2.0.0.0</ModuleVersion>",
           '<LocalSettings DecimalSeparator="%s" ListItemSeparator="%s" DateFormat="yyyy.mm.dd" DateSeparator="." '
           'TimeFormat="hh:mm:ss" TimeSeparator=":"/>' % (dec, sep),
           '<Creation Date="2024.03.05" Time="14:07:09"/>',
           '<DeviceDatas><FactoryInfo FactoryID="%s" FactoryName="x"/><TypeInfo TypeID="%s" TypeName="x"/></DeviceDatas>' % (fact, typ),
           "<Record_Number>%d</Record_Number><CRC_Checksum></CRC_Checksum></Header><Parameters_Data>" % len(items)]
    out += ['<Item ID="%d" Type="%s" Value="%s"%s/>' % (n, t, fix(v), unit(n)) for n, t, v in items]
    out.append("</Parameters_Data></Parameter_Settings_File>")
    data = "\n".join(out)
elif form == "csv":
    rows = ["Parameter Identification Number%sParameter Type%sParameter Value" % (sep, sep)]
    rows += ["P%02d%s%s%s%s" % (n, sep, t, sep, fix(v)) for n, t, v in items]
    data = "\r\n".join(rows) + "\r\n"
else:
    rows = ["[TypeID=%s]" % typ, "TAG=T1", "DESCRIPTOR=D", "MESSAGE=M", "RECORD_NUMBER=%d" % len(items)]
    rows += ["P%02d_VALUE=%s" % (n, v) for n, t, v in items]
    data = "\r\n".join(rows) + "\r\n"
open(path, "w", encoding="utf-8", newline="").write(data)
)";

class ParameterEditorLine : public nettest::NetworkLine {
protected:
    void Start(sim::DeviceKind kind)
    {
        device = std::dynamic_pointer_cast<sim::MakerDevice>(hart->AddDevice(kind, 0));
        ASSERT_NO_FATAL_FAILURE(StartLine());
        ASSERT_TRUE(dir.isValid());
        net.SetComEngine(nullptr); // the test network of the base stays off the line
        models.SetComEngine(&engine);
        models.SetOnlyFirstDetect(true);
        models.SetCancelTimeOutMs(1000);
        models.SetTickIntervalMs(20);
        // A maker's device without a model node gets the maker's generic node.
        models.SetMakerGenericNodeMaker([](TBaseHARTNetwork* n, int index, int id) {
            return std::make_unique<TDev_HartZorGeneric>(n, index, id);
        });
        models.OnEndOfDetect = [this](TObject*, uint8_t) { ++detectEnds; };
        models.OnOneDeviceCMDEnd = [this](TObject*, bool error) { runEnds.push_back(error); };
        models.OnOneDeviceCMDError = [this](TObject*, const QString& text, uint8_t, TRetryErrorMode&) { runErrors << text; };
        ASSERT_EQ(models.Detect(0), nsr_Started);
        ASSERT_TRUE(RunUntil([&] { return detectEnds > 0; }, 20000));
        ASSERT_EQ(models.DeviceCount(), 1);
        node = models.GetDevice_(0);
        ASSERT_NE(node, nullptr);
        service.Answerer = [](const TMessageRequest& r) { return (r.Buttons & mb_Yes) ? mb_Yes : SafeAnswer(r.Buttons); };
    }
    void TearDown() override
    {
        models.DevicesPollingStop();
        NetworkLine::TearDown();
    }
    QString Write(const QString& name, const QString& form, const QStringList& items, int type = -1)
    {
        const QString path = dir.filePath(name);
        const TDeviceIdentData* id = node->DeviceHARTEngine()->DeviceIdentData();
        // The separators the editor's own loader expects of a CSV file.
        TParameterSaveAndLoader probe;
        const TMyLocalSettingsInfo& ls = *probe.LocalSettings();
        QStringList args { path, form, QString(ls.DecimalSeparator()), QString(ls.ListItemSeparator()),
                           QString::number(id->FactoryID()), QString::number(type >= 0 ? type : id->TypeID()) };
        const auto r = testsupport::RunPython(QString::fromLatin1(kWriter), args + items);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return path;
    }
    // The file dialogs answer with the next name.
    void AnswerFileDialogs(QStringList names)
    {
        service.FormRunner = [names](QObject* f) mutable -> int {
            auto* d = qobject_cast<QFileDialog*>(f);
            if (!d || names.isEmpty())
                return QDialog::Rejected;
            d->selectFile(names.takeFirst());
            return QDialog::Accepted;
        };
    }
    bool WaitDownload(size_t ends)
    {
        return RunUntil([&] { return runEnds.size() > ends && !models.ActivityInProgress(); }, 30000);
    }
    double Sim(int n) const { return device->Param(n).value; }
    TParameterItem* Item(int n) const { return node->DeviceParameterHolder()->Parameters()->GetItemByPID(n); }

    TScriptedMessageService service;
    TMessageServiceScope scope { service };
    std::shared_ptr<sim::MakerDevice> device;
    TestWindowFactory factory;
    TMakerGenericNetwork models { nullptr, 4 };
    TDev_HartGeneric* node = nullptr;
    QTemporaryDir dir;
};

TEST_F(ParameterEditorLine, DeviceParametersAreReadBackSavedAndReadByPython)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    // The device holds other values than the node's table does.
    ASSERT_TRUE(device->SetParam(6, 42.5));
    ASSERT_TRUE(device->SetParam(5, 1.75));
    ASSERT_NE(Item(6)->Value(), 42.5f);
    ASSERT_NE(Item(5)->Value(), 1.75f);

    TDeviceParameterEditorForm editor(nullptr, node);
    ASSERT_TRUE(editor.ConnectedHARTNetwork());
    CheckParametersForQuickSave(*node->DeviceParameterHolder()->Parameters());
    ASSERT_TRUE(editor.ReadParametersFromDevice());
    ASSERT_TRUE(RunUntil([&] { return !models.ActivityInProgress(); }, 30000));
    EXPECT_TRUE(runErrors.isEmpty()) << runErrors.join(QLatin1Char('|')).toStdString();
    EXPECT_FLOAT_EQ(Item(6)->Value(), 42.5f);
    EXPECT_FLOAT_EQ(Item(5)->Value(), 1.75f);
    EXPECT_EQ(Item(6)->Status(), QStringLiteral("OK!"));
    EXPECT_FALSE(Item(6)->ValueChanged()) << "a value read is the device's, not an edit";

    // The node window's save: the user names the file, the normal parameters are written.
    const QString path = dir.filePath(QStringLiteral("p350.par"));
    AnswerFileDialogs({ path });
    LoadSaveDeviceSettings(nullptr, *node, true);
    ASSERT_FALSE(service.Asked.empty());
    EXPECT_TRUE(service.Asked.back().Text.startsWith(QStringLiteral("The parameters saved successfully done!")))
        << service.AskedTexts().toStdString();

    const QJsonObject back = filestest::ReadBack(path, QStringLiteral("xml"));
    const QJsonArray lsAttrs = back[QStringLiteral("ls")].toArray();
    QString dec = QStringLiteral(".");
    for (const auto& kv : lsAttrs)
        if (kv.toArray()[0].toString() == QStringLiteral("DecimalSeparator"))
            dec = kv.toArray()[1].toString();
    const QJsonArray items = back[QStringLiteral("items")].toArray();
    ASSERT_GT(items.size(), 5);
    QSet<int> seen;
    for (const auto& item : items) {
        QMap<QString, QString> a;
        for (const auto& kv : item.toArray())
            a[kv.toArray()[0].toString()] = kv.toArray()[1].toString();
        const int n = a[QStringLiteral("ID")].toInt();
        seen.insert(n);
        TParameterItem* it = Item(n);
        ASSERT_NE(it, nullptr) << n;
        EXPECT_EQ(it->ParamGroup(), pt_Normal) << n; // quick save: normal and information, not read-only
        // What the file holds is what the device holds (of what it has).
        if (!device->Param(n).Exists())
            continue;
        if (a[QStringLiteral("Type")] == QStringLiteral("0")) {
            EXPECT_NEAR(QString(a[QStringLiteral("Value")]).replace(dec, QStringLiteral(".")).toDouble(), Sim(n),
                        1e-4 * std::max(1.0, std::fabs(Sim(n))))
                << n;
        } else if (a[QStringLiteral("Type")] == QStringLiteral("1")) {
            EXPECT_EQ(a[QStringLiteral("Value")].toLongLong(), qint64(Sim(n))) << n;
        }
    }
    EXPECT_TRUE(seen.contains(6));
    EXPECT_TRUE(seen.contains(5));
    EXPECT_FALSE(seen.contains(96)); // read-only information
}

TEST_F(ParameterEditorLine, MakersGenericDeviceIsReadBackOneParameterAtATime)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::ZorOther));
    ASSERT_TRUE(device->SetParam(6, 8.5));
    ASSERT_TRUE(device->SetParam(5, 0.75));
    TDeviceParameterEditorForm editor(nullptr, node);
    Item(5)->SetChecked(true);
    Item(6)->SetChecked(true);
    const size_t before = line->Requests().size();
    ASSERT_TRUE(editor.ReadParametersFromDevice());
    ASSERT_TRUE(RunUntil([&] { return !models.ActivityInProgress(); }, 30000));
    const auto requests = line->Requests();
    int reads = 0;
    for (size_t i = before; i < requests.size(); ++i)
        reads += nettest::ParseRequest(requests[i].bytes).command == 131;
    EXPECT_EQ(reads, 2);
    EXPECT_FLOAT_EQ(Item(6)->Value(), 8.5f);
    EXPECT_FLOAT_EQ(Item(5)->Value(), 0.75f);
}

TEST_F(ParameterEditorLine, PythonFilesOfEveryFormLoadMatchAndDownload)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    const struct {
        const char* name;
        const char* form;
        double damping;
        double blocking;
    } cases[] = { { "set.par", "xml", 12.5, 1.25 }, { "set.csv", "csv", 13.5, 1.5 }, { "set.txt", "txt", 14.5, 2 } };
    for (const auto& c : cases) {
        const QString path = Write(QString::fromLatin1(c.name), QString::fromLatin1(c.form),
                                   { QStringLiteral("6=0:%1").arg(c.damping), QStringLiteral("5=0:%1").arg(c.blocking) });
        const size_t ends = runEnds.size();
        TDeviceParameterEditorForm editor(nullptr, node);
        EXPECT_EQ(editor.LoadFromFile(true, path), 1) << c.name << service.AskedTexts().toStdString();
        ASSERT_TRUE(WaitDownload(ends)) << c.name;
        EXPECT_FALSE(runEnds.back()) << c.name << runErrors.join(QLatin1Char('|')).toStdString();
        EXPECT_NEAR(Sim(6), c.damping, 1e-4) << c.name;
        EXPECT_NEAR(Sim(5), c.blocking, 1e-4) << c.name;
        EXPECT_FALSE(editor.ConnectedHARTNetwork()); // unhooked before the quick download
    }
    // The node window's load: the user picks the file and it goes to the device.
    const QString path = Write(QStringLiteral("node.par"), QStringLiteral("xml"), { QStringLiteral("6=0:21") });
    AnswerFileDialogs({ path });
    const size_t ends = runEnds.size();
    LoadSaveDeviceSettings(nullptr, *node, false);
    ASSERT_TRUE(WaitDownload(ends));
    EXPECT_NEAR(Sim(6), 21, 1e-4);
}

// A parameter of the hidden group comes from the file as it is; read-only
// and not permitted ones never reach the device.
TEST_F(ParameterEditorLine, HiddenParametersComeFromTheFileReadOnlyAndNotPermittedOnesNever)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    Item(7)->SetParamGroup(pt_Hidden);
    const double p96 = Sim(96), p50 = Sim(50);
    ASSERT_NE(Sim(7), 3);
    const QString path = Write(QStringLiteral("mixed.par"), QStringLiteral("xml"),
                               { QStringLiteral("6=0:20"), QStringLiteral("7=0:3"), QStringLiteral("96=1:5"),
                                 QStringLiteral("50=0:0.5") });
    const size_t ends = runEnds.size();
    bool downloadStarted = false;
    TDeviceParameterEditorForm editor(nullptr, node);
    // The file needs the user: the editor shows its list; the user applies,
    // checks the refused ones in the device's table anyway and downloads.
    service.FormRunner = [&](QObject* f) -> int {
        if (f != &editor)
            return 0;
        TParameterHolder* loaded = editor.ParameterListFrame()->ParameterHolder();
        EXPECT_EQ(loaded, editor.SaveAndLoader()->TemporaryParameterHolder());
        const TParameterItems* l = loaded->Parameters();
        for (int n : { 6, 7 }) {
            EXPECT_EQ(l->GetItemByPID(n)->StatusIndex(), int(pstOk)) << n;
            EXPECT_TRUE(l->GetItemByPID(n)->Checked()) << n;
        }
        EXPECT_EQ(l->GetItemByPID(96)->StatusIndex(), int(pstReadOnly));
        EXPECT_EQ(l->GetItemByPID(50)->StatusIndex(), int(pstReadOnly));
        for (int n : { 96, 50 })
            EXPECT_FALSE(l->GetItemByPID(n)->Checked()) << n;
        EXPECT_TRUE(editor.ApplyAllButton()->isEnabled());
        editor.ApplyAllButton()->click();
        for (int n : { 96, 50 })
            Item(n)->SetChecked(true);
        EXPECT_TRUE(editor.DownloadButton()->isEnabled());
        editor.DownloadButton()->click();
        downloadStarted = models.ActivityInProgress();
        return QDialog::Accepted;
    };
    EXPECT_EQ(editor.LoadFromFile(true, path), QDialog::Accepted);
    ASSERT_TRUE(downloadStarted) << service.AskedTexts().toStdString();
    ASSERT_TRUE(WaitDownload(ends));
    EXPECT_NEAR(Sim(6), 20, 1e-4);
    EXPECT_NEAR(Sim(7), 3, 1e-4);
    EXPECT_EQ(Sim(96), p96);
    EXPECT_EQ(Sim(50), p50);
    for (int n : { 96, 50 }) {
        EXPECT_FALSE(Item(n)->Checked()) << n;
        EXPECT_FALSE(Item(n)->Status().isEmpty()) << n; // says why it was not sent
    }
}

TEST_F(ParameterEditorLine, MakersGenericDeviceTakesAFile)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::ZorOther));
    ASSERT_NE(dynamic_cast<TDev_HartZorGeneric*>(node), nullptr);
    const QString path = Write(QStringLiteral("generic.csv"), QStringLiteral("csv"), { QStringLiteral("6=0:7.25") });
    const size_t ends = runEnds.size();
    TDeviceParameterEditorForm editor(nullptr, node);
    EXPECT_EQ(editor.LoadFromFile(true, path), 1) << service.AskedTexts().toStdString();
    ASSERT_TRUE(WaitDownload(ends));
    EXPECT_NEAR(Sim(6), 7.25, 1e-4);
}

// A parameter file cut off in the middle of a row, or with a line longer than
// any parameter line, is refused with a message that names the file, the line
// and why; nothing reaches the device and the device's table keeps its values.
TEST_F(ParameterEditorLine, ADamagedFileIsRefusedAndNothingIsSent)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    const QString whole = Write(QStringLiteral("whole.csv"), QStringLiteral("csv"),
                                { QStringLiteral("6=0:12.5"), QStringLiteral("5=0:1.5") });
    const QByteArray csv = filestest::FileBytes(whole);
    const QString text = Write(QStringLiteral("whole.txt"), QStringLiteral("txt"),
                               { QStringLiteral("6=0:12.5"), QStringLiteral("5=0:1.5") });
    const QByteArray txt = filestest::FileBytes(text);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        // Cut before the last row's value: a row cut short (a whole row without its line end would load).
        { "cut.csv", csv.chopped(7), "line 3: the line has no line end" },
        { "cut.txt", txt.chopped(5), "line 7: the line has no line end" }, // P05_VALUE=
        { "long.csv", csv + "P07;0;" + QByteArray(100000, '1') + "\r\n", "line 4: the line is longer" },
    };
    const double p6 = Sim(6), p5 = Sim(5);
    const float item6 = Item(6)->Value();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        filestest::WriteBytes(path, c.bytes);
        service.Asked.clear();
        const size_t requests = line->Requests().size();
        TDeviceParameterEditorForm editor(nullptr, node);
        EXPECT_EQ(editor.LoadFromFile(true, path), 0);
        ASSERT_EQ(service.Asked.size(), 1u) << service.AskedTexts().toStdString();
        EXPECT_EQ(service.Asked[0].Kind, mk_Error);
        EXPECT_TRUE(service.Asked[0].Text.contains(QStringLiteral("\"%1\", ").arg(QLatin1String(c.name)) + QLatin1String(c.says)))
            << service.AskedTexts().toStdString();
        EXPECT_FALSE(models.ActivityInProgress());
        EXPECT_EQ(line->Requests().size(), requests);
        EXPECT_EQ(Sim(6), p6);
        EXPECT_EQ(Sim(5), p5);
        EXPECT_EQ(Item(6)->Value(), item6);
    }
}

// A file that gives P04 (the device's metres) in feet or centimetres: the
// editor converts it into metres at full precision, says so with both numbers
// where the device's single or its three decimals change it, and the device
// gets 3.2004390 and 1.23456, never 10.5 or a value rounded to the decimals
// (1.235). One that gives it as a volume is refused for that value, with the
// reason beside it, and no P04 reaches the device; a unit text and code
// naming two units refuse the file and nothing is sent.
TEST_F(ParameterEditorLine, AValueInAnotherUnitGoesInTheDevicesUnitOrNotAtAll)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    ASSERT_EQ(Item(4)->ValueUnitDimCode(), 45);
    const QString sep = SystemDecimalSeparator();
    const struct {
        const char* name;
        const char* p04;
        double sent;      // P04 on the device afterwards (10: none sent)
        const char* says; // in what the editor told the user ('#' for the decimal mark)
    } cases[] = {
        { "feet.par", "4=0:10.5:ft:44", double(float(3.2004389172)),
          "P04: the file gives 10#5 ft, which is 3#2004389172 m; the device holds it as 3#200439 m, in its unit. The "
          "device shows it to 3 decimals: 3#200 m." },
        { "centimetres.par", "4=0:123.456:cm:48", double(1.23456f),
          "P04: the file gives 123#456 cm; taken as 1#23456 m, in the device's unit. The device shows it to 3 "
          "decimals: 1#235 m." },
        { "volume.par", "4=0:10.5:CuMtr:43", 10, "Error checking of the parameters!" },
        { "disagree.par", "4=0:10.5:ft:45", 10, "the unit of parameter 4 cannot be told" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(device->SetParam(4, 10.0));
        const QString path = Write(QString::fromLatin1(c.name), QStringLiteral("xml"),
                                   { QString::fromLatin1(c.p04), QStringLiteral("6=0:12.5") });
        service.Asked.clear();
        const size_t ends = runEnds.size(), from = line->Requests().size();
        TDeviceParameterEditorForm editor(nullptr, node);
        const int result = editor.LoadFromFile(true, path);
        if (c.sent != 10) {
            EXPECT_EQ(result, 1) << service.AskedTexts().toStdString();
            ASSERT_TRUE(WaitDownload(ends));
        } else {
            EXPECT_EQ(result, 0);
            QApplication::processEvents();
            EXPECT_FALSE(models.ActivityInProgress());
        }
        EXPECT_TRUE(service.AskedTexts().contains(QString::fromLatin1(c.says).replace(QLatin1Char('#'), sep)))
            << service.AskedTexts().toStdString();
        const QStringList writes = ParamWritesFrom(line->Requests(), from).filter(QStringLiteral("P04="));
        EXPECT_NEAR(Sim(4), c.sent, 1e-4);
        const QStringList expected = c.sent != 10 ? QStringList { QStringLiteral("P04=%1").arg(c.sent) } : QStringList();
        EXPECT_EQ(writes, expected);
    }
    // The volume's reason stands beside the refused value in the editor's list.
    const QString path = Write(QStringLiteral("volume2.par"), QStringLiteral("xml"), { QStringLiteral("4=0:10.5:CuMtr:43") });
    TDeviceParameterEditorForm editor(nullptr, node);
    service.FormRunner = [&editor](QObject*) {
        const TParameterRowsModel* rows = editor.ParameterListFrame()->Rows();
        const int row = rows->RowOfNumber(4);
        EXPECT_GE(row, 0);
        EXPECT_EQ(row >= 0 ? rows->Row(row).Status : QString(), QStringLiteral("The file gives the value in CuMtr (unit code 43), the device "
                                                            "holds it in m (unit code 45), and CuMtr does not convert "
                                                            "into m."));
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(editor.LoadFromFile(true, path), 0);
    service.FormRunner = nullptr;
}

// The offline viewer and the programming window's editor take one file
// alike: a value no conversion brings into its parameter's unit (P04 as a
// volume; P06 beside the reserved code 250 with a 5,000-character HTML unit)
// is marked in both with the same reason and taken by neither; the rest of
// the file is the same in both. The primary value's assignment (P10), whose
// unit P01 chooses, in a unit of no quantity P01 can choose (seconds, the
// reserved code 250) is marked in both alike too.
TEST_F(ParameterEditorLine, TheViewerMarksWhatTheWindowRefusesWithTheSameReason)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    const QString html = QStringLiteral("&lt;b&gt;") + QString(5000, QLatin1Char('u')) + QStringLiteral("&lt;/b&gt;");
    const QString path = Write(QStringLiteral("side.par"), QStringLiteral("xml"),
                               { QStringLiteral("4=0:10.5:CuMtr:43"), QStringLiteral("6=0:12:%1:250").arg(html),
                                 QStringLiteral("5=0:0.5:m:45"), QStringLiteral("10=0:12:s:51"),
                                 QStringLiteral("11=0:3:%1:250").arg(html) });
    // What each list shows of P04, P05, P06, P10 and P11 when the load ends: its unit and status.
    const auto rowsOf = [](TDeviceParameterEditorForm& form) {
        QStringList shown;
        const TParameterRowsModel* rows = form.ParameterListFrame()->Rows();
        for (const int number : { 4, 5, 6, 10, 11 }) {
            const int row = rows->RowOfNumber(number);
            shown << (row < 0 ? QStringLiteral("(none)")
                              : QStringLiteral("P%1 %2 [%3] %4 %5")
                                    .arg(number)
                                    .arg(rows->Row(row).Value, rows->Row(row).Unit, rows->Row(row).Status)
                                    .arg(rows->Row(row).Checked ? QStringLiteral("ticked") : QStringLiteral("not ticked")));
        }
        return shown;
    };
    QStringList inWindow, inViewer;
    TDeviceParameterEditorForm editor(nullptr, node);
    service.FormRunner = [&](QObject*) {
        inWindow = rowsOf(editor);
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(editor.LoadFromFile(true, path), 0);
    service.FormRunner = nullptr;
    TDeviceParameterEditorViewerForm viewer;
    ASSERT_EQ(viewer.LoadFromFile(false, path), 1) << service.AskedTexts().toStdString();
    inViewer = rowsOf(viewer);
    const QString sep = SystemDecimalSeparator();
    EXPECT_EQ(inWindow, inViewer);
    ASSERT_EQ(inViewer.size(), 5);
    for (const QString& row : inViewer.mid(3)) {
        EXPECT_TRUE(row.contains(QStringLiteral("does not convert into")) && row.endsWith(QStringLiteral(" not ticked")))
            << row.toStdString();
    }
    EXPECT_EQ(inViewer.mid(0, 3),
              (QStringList {
                  QStringLiteral("P4 10") + sep
                      + QStringLiteral("500 [CuMtr] The file gives the value in CuMtr (unit code 43), the device "
                                       "holds it in m (unit code 45), and CuMtr does not convert into m. not ticked"),
                  QStringLiteral("P5 0") + sep + QStringLiteral("500 [m] Ok ticked"),
                  QStringLiteral("P6 12") + sep
                      + QStringLiteral("000 [] The file gives the value in ? (unit code 250), the device holds it in s "
                                       "(unit code 51), and ? does not convert into s. not ticked") }));
}

// ---------------------------------------------------------------- viewer

class ParameterViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        service.Answerer = [](const TMessageRequest& r) { return (r.Buttons & mb_Yes) ? mb_Yes : mb_Ok; };
    }
    QString Write(const QString& name, int factory, int type, const QString& item = QStringLiteral("6=0:5"))
    {
        return Write(name, factory, type, QStringList {item});
    }
    QString Write(const QString& name, int factory, int type, const QStringList& items)
    {
        const QString path = dir.filePath(name);
        TMyLocalSettingsInfo ls;
        ls.InitDefaultLocalSettings();
        const auto r = testsupport::RunPython(QString::fromLatin1(kWriter),
                                              QStringList { path, QStringLiteral("xml"), QString(ls.DecimalSeparator()),
                                                            QString(ls.ListItemSeparator()), QString::number(factory),
                                                            QString::number(type) }
                                                  + items);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return path;
    }
    TScriptedMessageService service;
    TMessageServiceScope scope { service };
    QTemporaryDir dir;
};

TEST_F(ParameterViewer, EveryModelChoiceShowsItsFile)
{
    TDeviceParameterEditorViewerForm viewer;
    QComboBox* models = viewer.DeviceTypeComboBox();
    ASSERT_EQ(models->itemData(0).toInt(), -1);
    ASSERT_GE(models->count(), 22);
    viewer.SetUserSelectDeviceTypeEnabled(true);
    for (int i = 0; i < models->count(); ++i) {
        const int type = models->itemData(i).toInt();
        models->setCurrentIndex(i);
        viewer.ApplyModelChoice();
        const int fileType = type < 0 ? hartcodes::kDevTypeP350 : type;
        const QString path = Write(QStringLiteral("m%1.par").arg(i), hartcodes::kMakerManufacturerCode, fileType);
        service.Asked.clear();
        EXPECT_EQ(viewer.LoadFromFile(false, path), 1) << models->itemText(i).toStdString();
        ASSERT_NE(viewer.MyDevice(), nullptr) << i;
        // A model's file opens in its family's node, any other in the maker's generic one.
        const QString cls = viewer.MyDevice()->GetClassName();
        if (const TZorDeviceModel* model = ZorDeviceModelByType(fileType))
            EXPECT_EQ(cls, model->CreateNode(nullptr, 0, 1, false)->GetClassName()) << i;
        else
            EXPECT_EQ(cls, QStringLiteral("ZorGeneric_Device")) << i;
        EXPECT_EQ(viewer.AutomaticSelection(), type < 0) << i;
        TParameterItem* p6 = viewer.MyDevice()->DeviceParameterHolder()->Parameters()->GetItemByPID(6);
        ASSERT_NE(p6, nullptr) << i;
        EXPECT_FLOAT_EQ(p6->Value(), 5.f) << i << " " << service.AskedTexts().toStdString();
        EXPECT_GT(viewer.ParameterListFrame()->AktParameterNum(), 0) << i;
        EXPECT_FALSE(viewer.DownloadButton()->isVisibleTo(&viewer));
    }
    viewer.SetUserSelectDeviceTypeEnabled(false);
    EXPECT_TRUE(viewer.AutomaticSelection());
    EXPECT_EQ(viewer.MyDevice(), nullptr);
}

// As it opens, the viewer shows its model choice whole, and after a load
// every caption, value and unit of its list whole too.
TEST_F(ParameterViewer, ChoicesAndColumnsShowWhole)
{
    TDeviceParameterEditorViewerForm viewer;
    viewer.show();
    QApplication::processEvents();
    QComboBox* models = viewer.DeviceTypeComboBox();
    EXPECT_EQ(models->currentText(), QStringLiteral("Automatic device model selection"));
    EXPECT_GE(models->width(), models->sizeHint().width()) << "the choice is cut";
    const QString path = Write(QStringLiteral("w.par"), hartcodes::kMakerManufacturerCode, hartcodes::kDevTypeKR610);
    ASSERT_EQ(viewer.LoadFromFile(false, path), 1) << service.AskedTexts().toStdString();
    QApplication::processEvents();
    auto* view = viewer.findChild<TParameterRowsView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(CutParameterCells(view).isEmpty()) << CutParameterCells(view).join(QStringLiteral(" | ")).toStdString();
}

// At the reference screen (1366 x 768) a file the viewer opens shows every
// column of its list in sight: caption, value and unit whole and the status
// beside them, with the window inside its screen.
TEST_F(ParameterViewer, EveryColumnIsInSightOnceAFileIsOpen)
{
    for (const int type : {hartcodes::kDevTypeP350, hartcodes::kDevTypeKR610}) {
        SCOPED_TRACE(type);
        TDeviceParameterEditorViewerForm viewer;
        viewer.show();
        QApplication::processEvents();
        const QString path = Write(QStringLiteral("s%1.par").arg(type), hartcodes::kMakerManufacturerCode, type);
        ASSERT_EQ(viewer.LoadFromFile(false, path), 1) << service.AskedTexts().toStdString();
        auto* view = viewer.findChild<TParameterRowsView*>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(RunUntil([&] { return view->header()->sectionViewportPosition(TParameterRowsModel::colStatus)
                                           + view->fontMetrics().averageCharWidth() * 12
                                       <= view->viewport()->width(); }, 5000))
            << "status at " << view->header()->sectionViewportPosition(TParameterRowsModel::colStatus) << " of "
            << view->viewport()->width();
        for (int c : {TParameterRowsModel::colCaption, TParameterRowsModel::colValue, TParameterRowsModel::colUnit})
            EXPECT_LE(view->header()->sectionViewportPosition(c) + view->header()->sectionSize(c), view->viewport()->width()) << c;
        EXPECT_TRUE(viewer.screen()->availableGeometry().contains(viewer.frameGeometry()));
        EXPECT_TRUE(CutParameterCells(view).isEmpty()) << CutParameterCells(view).join(QStringLiteral(" | ")).toStdString();
    }
}

// The damping has tenths of a second: a file's 17.5 must not show as 18 in
// any of the built-in lists.
TEST_F(ParameterViewer, DampingShowsTheFilesTenths)
{
    const int types[] = { hartcodes::kDevTypeP350, hartcodes::kDevTypePQ450, hartcodes::kDevTypeKR610,
                          hartcodes::kDevTypeZF610 };
    for (const int type : types) {
        SCOPED_TRACE(type);
        TDeviceParameterEditorViewerForm viewer;
        const QString path = Write(QStringLiteral("d%1.par").arg(type), hartcodes::kMakerManufacturerCode, type,
                                   QStringLiteral("6=0:17.5"));
        ASSERT_EQ(viewer.LoadFromFile(false, path), 1) << service.AskedTexts().toStdString();
        ASSERT_NE(viewer.MyDevice(), nullptr);
        TParameterItem* damping = viewer.MyDevice()->DeviceParameterHolder()->Parameters()->GetItemByPID(6);
        ASSERT_NE(damping, nullptr);
        EXPECT_FLOAT_EQ(damping->Value(), 17.5f);
        const TParameterRowsModel* rows = viewer.ParameterListFrame()->Rows();
        const int row = rows->RowOfNumber(6);
        ASSERT_GE(row, 0);
        EXPECT_EQ(rows->Row(row).Value, QStringLiteral("17") + SystemDecimalSeparator() + QStringLiteral("5"));
        EXPECT_EQ(rows->data(rows->index(rows->ModelRowOf(row), TParameterRowsModel::colValue), Qt::DisplayRole).toString(),
                  rows->Row(row).Value);
    }
}

// A file saved with P01 = Volume carries the units its device gave P10 and
// P11 (CuMtr): the viewer shows them, as the device's window showed them. A
// file that carries no units, opened next in the same viewer, shows its
// model's units, nothing of the file before.
TEST_F(ParameterViewer, TheFilesUnitsShowAndNoneIsLeftFromTheFileBefore)
{
    TDeviceParameterEditorViewerForm viewer;
    const QString volume = Write(QStringLiteral("vol.par"), hartcodes::kMakerManufacturerCode, hartcodes::kDevTypeP350,
                                 QStringList {QStringLiteral("1=1:2"), QStringLiteral("4=0:10:m:45"),
                                              QStringLiteral("10=0:0:CuMtr:43"), QStringLiteral("11=0:10:CuMtr:43")});
    ASSERT_EQ(viewer.LoadFromFile(false, volume), 1) << service.AskedTexts().toStdString();
    const TParameterRowsModel* rows = viewer.ParameterListFrame()->Rows();
    const auto unitOf = [rows](int number) {
        const int row = rows->RowOfNumber(number);
        return row >= 0 ? rows->Row(row).Unit : QStringLiteral("(no row)");
    };
    EXPECT_EQ(unitOf(10), QStringLiteral("CuMtr"));
    EXPECT_EQ(unitOf(11), QStringLiteral("CuMtr"));
    EXPECT_EQ(unitOf(4), QStringLiteral("m"));
    ASSERT_NE(viewer.MyDevice(), nullptr);
    EXPECT_EQ(viewer.MyDevice()->DeviceParameterHolder()->Parameters()->GetItemByPID(11)->ValueUnitDimCode(), 43);
    EXPECT_EQ(rows->Row(rows->RowOfNumber(11)).Value, QStringLiteral("10") + SystemDecimalSeparator() + QStringLiteral("00"));

    const QString plain = Write(QStringLiteral("plain.par"), hartcodes::kMakerManufacturerCode, hartcodes::kDevTypeP350,
                                QStringList {QStringLiteral("1=1:1"), QStringLiteral("11=0:8")});
    ASSERT_EQ(viewer.LoadFromFile(false, plain), 1) << service.AskedTexts().toStdString();
    EXPECT_EQ(unitOf(11), QStringLiteral("m")) << "the model's unit, not the earlier file's";
    EXPECT_EQ(unitOf(10), QStringLiteral("m"));
}

// A file whose units differ from the model's: the viewer shows each value in
// the unit the window would take it in (P04 in feet converted into metres,
// said), keeps the unit of the primary value's assignment, which P01 chooses
// and no list says (P11 in CuMtr), and
// shows only the unit a code names, never the file's text, saying which text
// it did not take ("zz", a right-to-left override).
TEST_F(ParameterViewer, AFilesUnitsShowAsTheirCodesNameThemAndConversionsAreSaid)
{
    TDeviceParameterEditorViewerForm viewer;
    const QString path = Write(QStringLiteral("ft.par"), hartcodes::kMakerManufacturerCode, hartcodes::kDevTypeP350,
                               QStringList { QStringLiteral("4=0:10.5:ft:44"), QStringLiteral("11=0:10:zz:43"),
                                             QStringLiteral("10=0:250:\u202Ecm:48") });
    service.Asked.clear();
    ASSERT_EQ(viewer.LoadFromFile(false, path), 1) << service.AskedTexts().toStdString();
    const QString sep = SystemDecimalSeparator();
    const QString said = service.AskedTexts();
    for (const QString& remark :
         { QStringLiteral("P04: the file gives 10%1 ft, which is 3%2 m; the device holds it as 3%3 m, in its unit. The "
                          "device shows it to 3 decimals: 3%4 m.")
               .arg(sep + QLatin1Char('5'), sep + QStringLiteral("2004389172"), sep + QStringLiteral("200439"),
                    sep + QStringLiteral("200")),
           QStringLiteral("P11: the file's unit text \"zz\" is no unit the program knows; its unit code 43 (CuMtr) is taken."),
           QStringLiteral("P10: the file's unit text \"\\u202ecm\" is no unit the program knows; its unit code 48 (cm) is taken."),
           QStringLiteral("P10: the file gives 250 cm; taken as 2%1 m, in the device's unit.").arg(sep + QStringLiteral("5")) })
        EXPECT_TRUE(said.contains(remark)) << remark.toStdString() << "\n" << said.toStdString();
    const TParameterRowsModel* rows = viewer.ParameterListFrame()->Rows();
    const struct {
        int number;
        QString value, unit;
    } shown[] = { { 4, QStringLiteral("3%1").arg(sep + QStringLiteral("200")), QStringLiteral("m") },
                  { 11, QStringLiteral("10%1").arg(sep + QStringLiteral("00")), QStringLiteral("CuMtr") },
                  { 10, QStringLiteral("2%1").arg(sep + QStringLiteral("50")), QStringLiteral("m") } };
    for (const auto& c : shown) {
        const int row = rows->RowOfNumber(c.number);
        ASSERT_GE(row, 0) << c.number;
        EXPECT_EQ(rows->Row(row).Value, c.value) << c.number;
        EXPECT_EQ(rows->Row(row).Unit, c.unit) << c.number;
    }
}

// A value the model's pages name shows by its names, as the programming
// window shows it (P01's first digit, the operating mode); a digit the model
// does not name, or a device type without a model, keeps the number.
TEST_F(ParameterViewer, AValueTheModelNamesShowsByItsNames)
{
    const struct {
        int type;
        QString item, shown;
    } cases[] = {
        { hartcodes::kDevTypeP350, QStringLiteral("1=1:2"), QStringLiteral("Volume") },
        { hartcodes::kDevTypeP350, QStringLiteral("1=1:12"), QStringLiteral("0012") },
        { hartcodes::kDevTypeP350, QStringLiteral("1=1:9"), QStringLiteral("0009") },
        { hartcodes::kDevTypeKR610, QStringLiteral("1=1:1"), QStringLiteral("Level") },
        { hartcodes::kDevTypeZF610, QStringLiteral("1=1:2"), QStringLiteral("0002") },
    };
    for (const auto& c : cases) {
        TDeviceParameterEditorViewerForm viewer;
        const QString path = Write(QStringLiteral("p01.par"), hartcodes::kMakerManufacturerCode, c.type, c.item);
        ASSERT_EQ(viewer.LoadFromFile(false, path), 1) << service.AskedTexts().toStdString();
        const TParameterRowsModel* rows = viewer.ParameterListFrame()->Rows();
        const int row = rows->RowOfNumber(1);
        ASSERT_GE(row, 0) << c.type;
        RecordProperty(QStringLiteral("P01 %1 of type %2").arg(c.item).arg(c.type).toStdString(), rows->Row(row).Value.toStdString());
        EXPECT_EQ(rows->Row(row).Value, c.shown) << c.type << " " << c.item.toStdString();
        EXPECT_EQ(rows->data(rows->index(rows->ModelRowOf(row), TParameterRowsModel::colValue), Qt::DisplayRole).toString(),
                  c.shown);
    }
}

TEST_F(ParameterViewer, OtherManufacturersFileLeavesNoDeviceAndAsks)
{
    TDeviceParameterEditorViewerForm viewer;
    const QString p350 = Write(QStringLiteral("a.par"), hartcodes::kMakerManufacturerCode, hartcodes::kDevTypePL350);
    EXPECT_EQ(viewer.LoadFromFile(false, p350), 1);
    ASSERT_NE(viewer.MyDevice(), nullptr);
    EXPECT_EQ(viewer.MyDevice()->GetClassName(), QStringLiteral("ZorP350_Device"));
    service.Asked.clear();
    const QString other = Write(QStringLiteral("b.par"), 0x26, 0x05);
    viewer.LoadFromFile(false, other);
    EXPECT_EQ(viewer.MyDevice(), nullptr);
    ASSERT_FALSE(service.Asked.empty());
    EXPECT_TRUE(service.Asked[0].Text.startsWith(QStringLiteral("Error when checking the device type!\r\nUnknown type!")))
        << service.AskedTexts().toStdString();
    EXPECT_TRUE(viewer.LoadedDeviceTypeText()->text().startsWith(QStringLiteral("Unknown (")));
}

TEST_F(ParameterViewer, FailedLoadSaysWhyOnceAndNeverComplete)
{
    TDeviceParameterEditorViewerForm viewer;
    const QString path = dir.filePath(QStringLiteral("broken.par"));
    filestest::WriteBytes(path, "<Parameter_Settings_File><Header>");
    EXPECT_EQ(viewer.LoadFromFile(false, path), 0);
    ASSERT_EQ(service.Asked.size(), 1u) << service.AskedTexts().toStdString();
    EXPECT_EQ(service.Asked[0].Kind, mk_Error);
    EXPECT_TRUE(service.Asked[0].Text.startsWith(QStringLiteral("File load error (-2)!")));
    EXPECT_FALSE(service.AskedTexts().contains(QStringLiteral("complete")));
}

// A refused file, cut short or one of another maker whose loading the user
// declines, leaves the viewer as it was: its device object, the list with its
// values and marks, the buttons and the loaded device type.
TEST_F(ParameterViewer, ARefusedFileLeavesTheViewerAsItWas)
{
    TDeviceParameterEditorViewerForm viewer;
    const QString good = Write(QStringLiteral("good.par"), hartcodes::kMakerManufacturerCode, hartcodes::kDevTypeP350,
                               QStringLiteral("6=0:12.5"));
    ASSERT_EQ(viewer.LoadFromFile(false, good), 1) << service.AskedTexts().toStdString();
    const auto state = [&viewer] {
        QStringList s;
        s << QStringLiteral("device %1").arg(viewer.MyDevice() ? viewer.MyDevice()->GetClassName() : QStringLiteral("none"));
        s << QStringLiteral("type %1").arg(viewer.LoadedDeviceTypeText()->text());
        s << QStringLiteral("apply %1, download %2").arg(viewer.ApplyAllButton()->isEnabled()).arg(viewer.DownloadButton()->isEnabled());
        const TParameterRowsModel* rows = viewer.ParameterListFrame()->Rows();
        for (int i = 0; i < rows->Count(); ++i)
            s << QStringLiteral("%1=%2 %3%4").arg(rows->Row(i).Number).arg(rows->Row(i).Value, rows->Row(i).Status, rows->Row(i).Changed);
        return s;
    };
    const QStringList before = state();
    const TDev_HartGeneric* device = viewer.MyDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_GT(viewer.ParameterListFrame()->Rows()->Count(), 1);

    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString cut = dir.filePath(QStringLiteral("cut.par"));
    filestest::WriteBytes(cut, whole.readAll().chopped(int(whole.size() / 2)));
    service.Asked.clear();
    EXPECT_EQ(viewer.LoadFromFile(false, cut), 0);
    EXPECT_EQ(service.Asked.size(), 1u) << "the refusal is said";
    EXPECT_EQ(state().join('\n').toStdString(), before.join('\n').toStdString());
    EXPECT_EQ(viewer.MyDevice(), device);

    service.Answerer = [](const TMessageRequest& r) { return (r.Buttons & mb_No) ? mb_No : mb_Ok; };
    service.Asked.clear();
    const QString other = Write(QStringLiteral("other.par"), 0x26, 0x05);
    EXPECT_EQ(viewer.LoadFromFile(false, other), 0);
    ASSERT_FALSE(service.Asked.empty());
    EXPECT_TRUE(service.Asked[0].Text.contains(QStringLiteral("Unknown type!")));
    EXPECT_EQ(state().join('\n').toStdString(), before.join('\n').toStdString());
    EXPECT_EQ(viewer.MyDevice(), device);
}

// A file whose values the device's list does not take leaves them for the
// user to choose and Apply; a file refused for a damaged value after it
// empties that list: Apply goes, never offering the empty list.
TEST_F(ParameterViewer, ARefusedFileLeavesNoApplyOverAnEmptyList)
{
    TDeviceParameterEditorViewerForm viewer;
    const QString odd = Write(QStringLiteral("odd.par"), hartcodes::kMakerManufacturerCode, hartcodes::kDevTypeP350,
                              QStringLiteral("6=0:5000"));
    viewer.LoadFromFile(false, odd);
    ASSERT_TRUE(viewer.ApplyAllButton()->isEnabled()) << service.AskedTexts().toStdString();
    ASSERT_GT(viewer.ParameterListFrame()->AktParameterNum(), 0);
    const QString garbled = Write(QStringLiteral("garbled.par"), hartcodes::kMakerManufacturerCode,
                                  hartcodes::kDevTypeP350, QStringLiteral("6=0:1x"));
    service.Asked.clear();
    EXPECT_EQ(viewer.LoadFromFile(false, garbled), 0);
    ASSERT_EQ(service.Asked.size(), 1u) << service.AskedTexts().toStdString();
    EXPECT_EQ(viewer.ParameterListFrame()->AktParameterNum(), 0);
    EXPECT_FALSE(viewer.ApplyAllButton()->isEnabled());
}

TEST_F(ParameterViewer, EntryPointShowsTheNamedFile)
{
    const QString path = Write(QStringLiteral("cmd.par"), hartcodes::kMakerManufacturerCode, hartcodes::kDevTypeP350);
    OpenParameterFileViewer(nullptr, path);
    TDeviceParameterEditorViewerForm* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<TDeviceParameterEditorViewerForm*>(w); v && v->isVisible())
            shown = v;
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->MyDevice(), nullptr);
    EXPECT_FLOAT_EQ(shown->MyDevice()->DeviceParameterHolder()->Parameters()->GetItemByPID(6)->Value(), 5.f);
    EXPECT_GT(shown->ParameterListFrame()->AktParameterNum(), 0);
    QPointer<TDeviceParameterEditorViewerForm> gone(shown);
    shown->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

} // namespace
