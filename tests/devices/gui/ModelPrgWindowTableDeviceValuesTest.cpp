// Table points given as the device stores them, on the simulator's KR610 and
// P350 while their Operating mode (P01) is Level, where the table's user
// output (a volume) has no conversion into the device's output unit (m):
// points typed in "Device data edit mode" and points read from the device go
// to the device and into files as they are; only the user columns are
// converted, and where they cannot be they are unknown, never 0. A list marks
// a point as the device's only once it was read or written.
#include "ModelPrgWindowLine.h"
#include "common/UserNumberText.h"
#include "controls/ProgramPictures.h"
#include "controls/VMTableListView.h"
#include "files/VMTListWTPanelV3Frame.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstring>

namespace {

// One write of a table point (command 134) as it went on the line.
struct TTableWrite {
    int n = 0;
    float in = 0, out = 0;
};

float BigEndianFloat(const Bytes& b, size_t at)
{
    const uint32_t u = uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
    float f = 0;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

std::vector<TTableWrite> TableWritesSince(const std::vector<sim::LineRecord>& requests, size_t from)
{
    std::vector<TTableWrite> writes;
    for (size_t r = from; r < requests.size(); ++r) {
        const Bytes& b = requests[r].bytes;
        size_t i = 0;
        while (i < b.size() && b[i] == 0xFF)
            ++i;
        // Long frame: delimiter, five address bytes, command, byte count, data.
        if (i + 16 < b.size() && b[i] == 0x82 && b[i + 6] == 134)
            writes.push_back({b[i + 8], BigEndianFloat(b, i + 9), BigEndianFloat(b, i + 13)});
    }
    return writes;
}

std::string WritesText(const std::vector<TTableWrite>& writes)
{
    std::string s;
    for (const TTableWrite& w : writes)
        s += std::to_string(w.n) + ":" + QString::number(w.in).toStdString() + "/" + QString::number(w.out).toStdString()
             + " ";
    return s;
}

QByteArray FileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The state picture each row of a list shows.
QStringList RowMarks(TVMTList_FrameV3* f)
{
    QStringList marks;
    TVMTableListModel* m = f->VMTableListView->Model();
    for (int row = 0; row < m->rowCount(); ++row)
        marks << QFileInfo(ListStateImagePath(m->ImageIndex(row))).baseName();
    return marks;
}

// Where the user presses Send: the OC-Table page's, the advanced table page's, the window's.
enum class TSendFrom { OCTable, AdvancedPage, Window };

struct TDeviceValuesCase {
    sim::DeviceKind kind;
    TSendFrom from;
};

std::string DeviceValuesCaseName(const ::testing::TestParamInfo<TDeviceValuesCase>& info)
{
    static const char* const from[] = {"_OCTable", "_AdvancedPage", "_Window"};
    return std::string(sim::DeviceKindName(info.param.kind)) + from[int(info.param.from)];
}

class ModelTableDeviceValues : public ModelPrgWindowLine, public ::testing::WithParamInterface<TDeviceValuesCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(Start(GetParam().kind));
        device->SetLinearisation({});
        ASSERT_EQ(int(device->Param(1).value), 1) << "a fresh device measures the level";
    }
    QString Said() const { return asked.join(QStringLiteral(" | ")); }
    void SaveAs(TVMT_OnOffWitRPanelListWTP_FrameV3* f, const char* name)
    {
        FileAnswer = dir.filePath(QLatin1String(name));
        FilterAnswer = 1;
        asked.clear();
        f->SaveButton()->click();
    }
    QTemporaryDir dir;
};

// Typed as the device stores them: Send writes them as typed (from either
// page) and Save keeps them, with the user values they stand for (the
// device's table names its units at the window's opening: CuMt).
TEST_P(ModelTableDeviceValues, PointsTypedAsDeviceValuesAreSentAndSavedAsTyped)
{
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        editDeviceData = true;
        for (auto [level, output] : {std::pair{1.0, 0.5}, {5.0, 1.0}}) {
            editSource = level;
            editOutput = output;
            ASSERT_TRUE(AddTablePoint(w));
        }
        ASSERT_EQ(TableCount(w), 2);
        EXPECT_EQ(TablePoint(w, 1).in, 5.0);
        EXPECT_EQ(TablePoint(w, 1).out, 1.0);
        // Shown in the user's volume at once: the device's table holds CuMt.
        TVMTableListModel* list = f->VMTableListView->Model();
        EXPECT_EQ(list->CellText(1, vmtTag_UserOutput), UserTyped("1.000"));

        SaveAs(f, "typed.lin");
        EXPECT_TRUE(Said().startsWith(QStringLiteral("The table has been saved (2 points)"))) << Said().toStdString();
        const QByteArray bytes = FileBytes(FileAnswer);
        EXPECT_TRUE(bytes.contains("<Item ID=\"2\" InputValue=\"5\" InputUnit=\"m\" InputUnitCode=\"45\" OutputValue=\"1\""))
            << bytes.toStdString();
        EXPECT_TRUE(bytes.contains("UserOutputValue=\"1\" UserOutputUnit=\"CuMt\"")) << bytes.toStdString();

        const size_t before = line->Requests().size();
        asked.clear();
        QPushButton* send = GetParam().from == TSendFrom::OCTable        ? f->SendButton()
                            : GetParam().from == TSendFrom::AdvancedPage ? w.VMT_FrmV3->SendButton()
                                                                         : w.MentesGomb;
        ASSERT_TRUE(send->isEnabled());
        send->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_FALSE(Said().contains(QStringLiteral("not sent"))) << Said().toStdString();
        EXPECT_EQ(WritesText(TableWritesSince(line->Requests(), before)), "1:1/0.5 2:5/1 3:0/0 ") << Said().toStdString();
        const std::vector<sim::LinPoint> held = device->Linearisation();
        ASSERT_EQ(held.size(), 2u);
        EXPECT_EQ(held[1].in, 5.0f);
        EXPECT_EQ(held[1].out, 1.0f);
        // The device answered the point in CuMt: the user columns show it.
        EXPECT_EQ(list->CellText(1, vmtTag_UserOutput), UserTyped("1.000"));
    });
}

// Read from the device while P01 is Level (the device names the output in
// CuMt, P10's unit under Level is m): the OC-Table page keeps the unit the
// device named through the parameters read after it and saves the points as
// read (one page is enough for a read).
class ModelTableReadSave : public ModelTableDeviceValues {};

TEST_P(ModelTableReadSave, ATableReadIsSavedAsRead)
{
    device->SetLinearisation({{1.0f, 0.5f}, {5.0f, 1.0f}, {9.0f, 1.8f}});
    ASSERT_TRUE(device->SetParam(40, 1000)) << "the device's table is on";
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        w.DownloadDeviceSettingsFromDeviceGomb->click();
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(TableCount(w), 3);
        ASSERT_EQ(TableOutputUnitCode(w), 43) << "the device's unit, not P10's";
        SaveAs(f, "read.lin");
        EXPECT_TRUE(Said().startsWith(QStringLiteral("The table has been saved (3 points)"))) << Said().toStdString();
        const QByteArray bytes = FileBytes(FileAnswer);
        // The file writes numbers with the system's decimal separator (its header names it).
        EXPECT_TRUE(bytes.contains(QStringLiteral("<Item ID=\"3\" InputValue=\"9\" InputUnit=\"m\" InputUnitCode=\"45\" OutputValue=\"%1\" "
                                                  "OutputUnit=\"CuMt\" OutputUnitCode=\"43\"")
                                       .arg(SystemDecimalText("1.8"))
                                       .toUtf8()))
            << bytes.toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Family, ModelTableDeviceValues,
                         ::testing::Values(TDeviceValuesCase{sim::DeviceKind::KR610, TSendFrom::OCTable},
                                           TDeviceValuesCase{sim::DeviceKind::KR610, TSendFrom::AdvancedPage},
                                           TDeviceValuesCase{sim::DeviceKind::KR610, TSendFrom::Window},
                                           TDeviceValuesCase{sim::DeviceKind::P350, TSendFrom::OCTable},
                                           TDeviceValuesCase{sim::DeviceKind::P350, TSendFrom::AdvancedPage},
                                           TDeviceValuesCase{sim::DeviceKind::P350, TSendFrom::Window}),
                         DeviceValuesCaseName);

INSTANTIATE_TEST_SUITE_P(Family, ModelTableReadSave,
                         ::testing::Values(TDeviceValuesCase{sim::DeviceKind::KR610, TSendFrom::OCTable},
                                           TDeviceValuesCase{sim::DeviceKind::P350, TSendFrom::OCTable}),
                         DeviceValuesCaseName);

// Points typed and not sent, the window closed with "No" to the download
// question and opened again: the list does not mark them as the device's
// (the device's table is empty); once written they are.
class ModelTableMarks : public ModelPrgWindowLine {};

TEST_F(ModelTableMarks, PointsTypedAreMarkedTheDevicesOnlyOnceWritten)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::KR610));
    device->SetLinearisation({});
    service.Answerer = [this](const TMessageRequest& r) {
        asked << r.Text;
        if (r.Text.startsWith(QStringLiteral("The settings changed!")))
            return mb_No;
        return SafeAnswer(r.Buttons);
    };
    editDeviceData = true;
    Run([&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(UseTable(w));
        for (auto [level, output] : {std::pair{1.0, 0.5}, {5.0, 1.0}}) {
            editSource = level;
            editOutput = output;
            ASSERT_TRUE(AddTablePoint(w));
        }
        EXPECT_EQ(Shown(RowMarks(w.VMT_OnOffWitRPanelListWTP_Frm)), "list_changed | list_changed");
    });
    ASSERT_TRUE(asked.join(QLatin1Char(' ')).contains(QStringLiteral("Upload the new settings"))) << Shown(asked);
    EXPECT_TRUE(device->Linearisation().empty());
    Run([&](THARTZorModelPrgWForm& w) {
        ASSERT_EQ(TableCount(w), 2);
        EXPECT_EQ(Shown(RowMarks(w.VMT_OnOffWitRPanelListWTP_Frm)), "list_changed | list_changed");
        EXPECT_EQ(Shown(RowMarks(w.VMT_FrmV3)), "list_changed | list_changed");
        ASSERT_TRUE(UseTable(w));
        w.VMT_OnOffWitRPanelListWTP_Frm->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(device->Linearisation().size(), 2u) << Shown(asked);
        EXPECT_EQ(Shown(RowMarks(w.VMT_OnOffWitRPanelListWTP_Frm)), "list_downloaded | list_downloaded");
    });
}

} // namespace
