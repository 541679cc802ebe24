// A table longer than the device holds, on the simulator's P350 and KR610: a
// table file of 40 points loads, the rows beyond the device's 32 say so, Send
// refuses with the count and writes nothing until the user deletes the rows
// beyond; then the 32 go without a closing item. Ctrl+Ins on a full list says
// why it adds nothing. What the device received is read from the line.
#include "ModelPrgWindowLine.h"
#include "ParamWriteFrames.h"
#include "controls/VMTableListView.h"
#include "devices/DeviceModels.h"
#include "echomap/gui/PressKey.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "files/VMTTableCheck.h"
#include "tables/VMTContainerV3.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <iostream>

namespace {

class ModelTableBeyondDevice : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
        device->SetLinearisation({});
        ASSERT_TRUE(device->SetParam(1, 2)); // a volume as the primary value
        service.Answerer = [this](const TMessageRequest& r) {
            asked << r.Text;
            if (r.Text.startsWith(QStringLiteral("Are you sure upload new settings")) || r.Text.startsWith(ZorTableChangedQuestionText()))
                return mb_Yes;
            return SafeAnswer(r.Buttons);
        };
    }
    QString Said() const { return asked.join(QStringLiteral(" | ")); }
    // A CSV table file of n points: sources 1..n m, outputs 10 CuMt apart.
    QString WriteCsv(int n)
    {
        QByteArray bytes = "Source [m];Output [CuMt]\r\n";
        for (int i = 1; i <= n; ++i)
            bytes += QByteArray::number(i) + ';' + QByteArray::number(i * 10) + "\r\n";
        const QString path = dir.filePath(QStringLiteral("points%1.csv").arg(n));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The table's writes since the request index.
    std::string TableWritesSince(size_t from) const { return TableWriteFramesFrom(line->Requests(), from); }
    // The table's mode chosen and a CSV file of n points loaded, as the user
    // does on the page; the rows the list then holds.
    int LoadCsv(THARTZorModelPrgWForm& w, int n)
    {
        const QString file = WriteCsv(n);
        if (!UseTable(w))
            return -1;
        FileAnswer = file;
        asked.clear();
        w.VMT_OnOffWitRPanelListWTP_Frm->LoadButton()->click();
        return TableCount(w);
    }
    static QStringList StatusCells(THARTZorModelPrgWForm& w)
    {
        QStringList cells;
        for (const QString& row : TableListRows(w.VMT_OnOffWitRPanelListWTP_Frm, {kColTagNo, kColTagStatus}))
            cells << row;
        return cells;
    }
    QTemporaryDir dir;
};

TEST_P(ModelTableBeyondDevice, AFortyPointFileLoadsIsRefusedAtSendAndGoesOnceTrimmed)
{
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        const int loaded = LoadCsv(w, 40);
        std::cout << "40-point CSV loaded: " << loaded << " rows; said: " << Said().toStdString() << "\n";
        ASSERT_EQ(loaded, 40) << Said().toStdString();
        const QStringList rows = StatusCells(w);
        std::cout << "row 32: " << rows.value(31).toStdString() << "\nrow 33: " << rows.value(32).toStdString()
                  << "\nrow 40: " << rows.value(39).toStdString() << "\n";
        EXPECT_FALSE(rows.value(31).contains(QStringLiteral("32 points"))) << rows.value(31).toStdString();
        for (int row = 32; row < 40; ++row)
            EXPECT_TRUE(rows.value(row).contains(QStringLiteral("Beyond the 32 points the device holds"))) << rows.value(row).toStdString();

        // Send: refused with the count, nothing written.
        asked.clear();
        size_t from = line->Requests().size();
        f->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        std::cout << "Send with 40: [" << TableWritesSince(from) << "] " << Said().toStdString() << "\n";
        EXPECT_EQ(TableWritesSince(from), "");
        EXPECT_TRUE(Said().contains(QStringLiteral("The device holds at most 32 points; the table has 40."))) << Said().toStdString();
        EXPECT_TRUE(device->Linearisation().empty());

        // The user selects rows 33 to 40 and deletes them (Ctrl+Del).
        TVMTableListView* view = f->VMTableListView;
        QAbstractItemModel* m = view->model();
        view->setFocus();
        view->selectionModel()->clearSelection();
        view->selectionModel()->select(QItemSelection(m->index(32, 0), m->index(39, m->columnCount() - 1)),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->setCurrentIndex(m->index(39, 0), QItemSelectionModel::NoUpdate);
        PressKey(view, Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(TableCount(w), 32);
        const QStringList trimmed = StatusCells(w);
        EXPECT_EQ(trimmed.filter(QStringLiteral("Beyond")).size(), 0) << Shown(trimmed);

        asked.clear();
        from = line->Requests().size();
        f->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        const std::string sent = TableWritesSince(from);
        std::cout << "Send once trimmed: [" << sent << "] " << Said().toStdString() << "\n";
        std::string expected = "130:1 ";
        for (int n = 1; n <= 32; ++n)
            expected += "134#" + std::to_string(n) + " ";
        expected += "130:0 ";
        EXPECT_EQ(sent, expected);
        ASSERT_EQ(device->Linearisation().size(), 32u);
        EXPECT_EQ(device->Linearisation().back().out, 320.0f);
    });
}

// The list holds what the device holds at most: Ctrl+Ins says why it adds
// nothing; the device's limit is its model row's.
TEST_P(ModelTableBeyondDevice, CtrlInsOnAFullListSaysWhy)
{
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_EQ(LoadCsv(w, 32), 32);
        EXPECT_EQ(f->VMT_Holders()->VMTable()->TableMaxSize(),
                  ZorOwnModel(uint8_t(sim::SimModelOf(GetParam()).typeCode)).LinearisationPoints);
        asked.clear();
        editSource = 33;
        editOutput = 330;
        ASSERT_TRUE(AddTablePoint(w));
        std::cout << "Ctrl+Ins on 32 points: " << TableCount(w) << " rows; said: " << Said().toStdString() << "\n";
        EXPECT_EQ(TableCount(w), 32);
        EXPECT_TRUE(Said().startsWith(QStringLiteral("You can not add more items, reached the maximum number of items!")))
            << Said().toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Family, ModelTableBeyondDevice, ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
