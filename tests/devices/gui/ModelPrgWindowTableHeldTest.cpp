// The OC-Table page knows what the device's table holds, on the simulator's
// KR610 and P350: the window's opening read names the units of the device's
// table (a cubic-metre table under a level as the primary value takes a CuMt
// file and calculates right after opening, before any Get), and a Send that
// shortens the table leaves every row saying the device holds it.
#include "ModelPrgWindowLine.h"
#include "controls/VMTableListView.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "tables/VMTContainerV3.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <iostream>

namespace {

class ModelTableHeld : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
        // The device runs on its cubic-metre table; its primary value is the level (P10 in m).
        device->SetParam(40, double(int(device->Param(40).value) % 1000 + 1000));
        device->SetLinearisationUnits(45, 43);
        ASSERT_EQ(int(device->Param(1).value), 1) << "the level is the primary value";
    }
    QString Said() const { return asked.join(QStringLiteral(" | ")); }
    QTemporaryDir dir;
};

TEST_P(ModelTableHeld, TheOpeningReadNamesTheTablesUnits)
{
    device->SetLinearisation({{1.0f, 0.5f}, {5.0f, 1.0f}, {9.0f, 1.8f}});
    const QString csv = dir.filePath(QStringLiteral("cumt.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Source [m];Output [CuMt]\r\n1;1\r\n2;3\r\n");
    }
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        const TVMTableItems_V3* t = f->VMT_Holders()->VMTable();
        std::cout << "after opening: device table units " << VMTUnitLabel(t->DeviceTableUnit(false)).toStdString() << " / "
                  << VMTUnitLabel(t->DeviceTableUnit(true)).toStdString() << ", rows " << TableCount(w) << "\n";
        EXPECT_EQ(t->DeviceTableUnit(true).Code, 43);
        EXPECT_EQ(TableCount(w), 0) << "the list fills with Get";

        // A CuMt file, right after opening.
        FileAnswer = csv;
        asked.clear();
        f->LoadButton()->click();
        std::cout << "CuMt file right after opening: " << TableCount(w) << " rows; said: " << Said().toStdString() << "\n";
        ASSERT_EQ(TableCount(w), 2) << Said().toStdString();
        EXPECT_EQ(TablePoint(w, 1).out, 3.0);

        // Points typed in the user's units calculate, right after opening.
        f->VMT_Holders()->VMTable()->DelAllItems();
        editSource = 2;
        editOutput = 0.75;
        ASSERT_TRUE(AddTablePoint(w));
        asked.clear();
        ASSERT_TRUE(CalcTableValues(w));
        std::cout << "Calc right after opening: " << Said().toStdString() << "\n";
        EXPECT_TRUE(Said().contains(QStringLiteral("completed successfully"))) << Said().toStdString();
        EXPECT_EQ(TablePoint(w, 0).out, 0.75);
    });
}

// The device holds 32 points; a table file of 31 is loaded and sent: the
// device holds 31, and every row says so (downloaded, with the device's
// answer); a Get then asks nothing.
TEST_P(ModelTableHeld, ASendThatShortensTheTableLeavesEveryRowHeld)
{
    std::vector<sim::LinPoint> held;
    for (int n = 1; n <= 32; ++n)
        held.push_back({float(n), float(n * 10)});
    device->SetLinearisation(held);
    const QString csv = dir.filePath(QStringLiteral("points31.csv"));
    {
        QByteArray bytes = "Source [m];Output [CuMt]\r\n";
        for (int n = 1; n <= 31; ++n)
            bytes += QByteArray::number(n) + ';' + QByteArray::number(n * 20) + "\r\n";
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    service.Answerer = [this](const TMessageRequest& r) {
        asked << r.Text;
        if (r.Text.startsWith(QStringLiteral("Are you sure upload new settings")) || r.Text.startsWith(ZorTableChangedQuestionText()))
            return mb_Yes;
        return SafeAnswer(r.Buttons);
    };
    Run([&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(TableCount(w), 32);
        FileAnswer = csv;
        f->LoadButton()->click();
        ASSERT_EQ(TableCount(w), 31) << Said().toStdString();
        asked.clear();
        f->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(device->Linearisation().size(), 31u) << Said().toStdString();
        int held = 0;
        QStringList statuses;
        for (int row = 0; row < TableCount(w); ++row) {
            held += TablePointDownloaded(w, row) ? 1 : 0;
            statuses << TablePointStatus(w, row);
        }
        statuses.removeDuplicates();
        std::cout << "32 held, 31 sent: rows held " << held << " of " << TableCount(w) << ", statuses ["
                  << Shown(statuses) << "]\n";
        EXPECT_EQ(held, 31);
        EXPECT_EQ(Shown(statuses), "OK!");
        asked.clear();
        const size_t from = line->Requests().size();
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        std::cout << "Get then: said [" << Said().toStdString() << "], reads " << SentSince(from, 144) + SentSince(from, 133)
                  << "\n";
        EXPECT_TRUE(asked.isEmpty()) << Said().toStdString();
        EXPECT_EQ(TableCount(w), 31);
    });
}

INSTANTIATE_TEST_SUITE_P(Family, ModelTableHeld, ::testing::Values(sim::DeviceKind::KR610, sim::DeviceKind::P350),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
