/*
 * Checks how a list model turns the echoes of a storage holder into row texts, marks and edits.
 * The fixture fills a storage with three echoes and hands it to the model; each test then changes
 * the storage or the model's settings and reads the result back, mostly as cell texts. Adding and
 * editing run through callbacks that receive an echo and an answer flag, and the storage takes the
 * echo over only when the flag comes back true.
 */
#include "controls/EchoListListModel.h"

#include <gtest/gtest.h>

namespace {

struct EchoModelFixture : ::testing::Test {
    void SetUp() override
    {
        TEchoListItems* l = storage->EchoList();
        // The unit belongs to the list and is set before the echoes are added, because AddNewItem
        // is given none; the rows still show m.
        l->SetDistValueUnit(QStringLiteral("m"), 45);
        l->AddNewItem(1.25, 42.5, QString());
        l->AddNewItem(3.0, 18.0, QStringLiteral("obstacle"));
        l->AddNewItem(7.5, 55.25, QString());
        l->GetItem(2)->SetSelectedPeak(true);
        TFormatSettings fs;
        fs.DecimalSeparator = '.';
        model.SetFormatSettings(fs);
        model.SetEchoInfoStorageHolder(storage.get());
    }
    QString Cell(int row, int tag) const { return model.CellText(row, tag); }
    TEchoListItem* Echo(int row) const { return storage->EchoList()->GetItem(row); }

    // Held by pointer so that a test can free it while the model lives on. Declared before the
    // model, so at teardown the model is destroyed first.
    std::unique_ptr<TEchoInfoStorageHolder> storage = std::make_unique<TEchoInfoStorageHolder>();
    TEchoListListModel model;
};

TEST_F(EchoModelFixture, RowsShowNumberDistanceAmplitudeAndStatus)
{
    EXPECT_EQ(model.ColumnTags(), (std::vector<int>{1001, 1003, 1004, 1005, 1006}));
    EXPECT_EQ(model.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("[dB]"));
    EXPECT_TRUE(model.Columns().back().AutoSize);
    // Row 1 is the second echo and reads 02: the shown number counts from one and is padded to two
    // digits.
    EXPECT_EQ(model.RowTexts(1), (QStringList{"02", "3.00", "m", "18.00", "dB"}));
    model.SetStatusColumnOn(true);
    EXPECT_EQ(model.RowTexts(1), (QStringList{"02", "3.00", "m", "18.00", "dB", "obstacle"}));
    EXPECT_FALSE(model.Columns()[4].AutoSize) << "[dB] gives up the free width to the status";
    EXPECT_EQ(model.Columns()[4].Width, 35);
}

TEST_F(EchoModelFixture, SelectedPeakIsMarked)
{
    EXPECT_FALSE(model.data(model.index(0, 0), lmr_SelectedPeak).toBool());
    EXPECT_TRUE(model.data(model.index(2, 0), lmr_SelectedPeak).toBool());
}

TEST_F(EchoModelFixture, CommonDecimalsUnlessPerValueFormatsAreOn)
{
    model.SetDecimalNum(1);
    // 1.25 with one decimal gives 1.3: the half is rounded up, where rounding to even would give
    // 1.2.
    EXPECT_EQ(Cell(0, elTag_Distance), QStringLiteral("1.3"));
    EXPECT_EQ(Cell(0, elTag_Amplitude), QStringLiteral("42.5"));
    model.SetDifferentFormatSettings(true);
    model.SetDecimalNumAmplitude(3);
    EXPECT_EQ(Cell(0, elTag_Amplitude), QStringLiteral("42.500"));
    // The amplitude's own decimals leave the distance at the one decimal set before.
    EXPECT_EQ(Cell(0, elTag_Distance), QStringLiteral("1.3"));
}

TEST_F(EchoModelFixture, InvalidAmplitudeShowsTheReplacement)
{
    Echo(0)->SetAmplValueValid(false);
    EXPECT_EQ(Cell(0, elTag_Distance), QStringLiteral("1.25"));
    EXPECT_EQ(Cell(0, elTag_Amplitude), QStringLiteral("-"));
    EXPECT_EQ(Cell(0, elTag_AmplUnit), QStringLiteral("dB"));
    auto* s = model.EchoValueValidSettings();
    s->SetShowNotValidValue(true);
    EXPECT_EQ(Cell(0, elTag_Amplitude), QStringLiteral("-")) << "the amplitude's own flag is off";
    s->SetShowNotValidAmplitudeValue(true);
    EXPECT_EQ(Cell(0, elTag_Amplitude), QStringLiteral("42.50"));
}

TEST_F(EchoModelFixture, AddedEchoGetsTheListUnitsAndTheNextNumber)
{
    storage->EchoList()->SetDistValueUnit(QStringLiteral("mm"), 49);
    model.SetEditModeOn(true);
    bool answer = false;
    model.OnUserAddItem = [&](TObject*, TEchoListItem* e, bool& ok) {
        EXPECT_EQ(e->DistUnitStr(), QStringLiteral("mm"));
        EXPECT_EQ(e->DistUnitCode(), 49);
        EXPECT_EQ(e->AmplUnitCode(), 244);
        EXPECT_EQ(e->NoIndex(), 4);
        e->SetDistValue(900);
        ok = answer;
    };
    model.AddNewItem({});
    // The first answer was false, so the prepared echo is dropped and the count stays at three.
    EXPECT_EQ(model.rowCount(), 3);
    answer = true;
    model.AddNewItem({});
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(Cell(3, elTag_Distance), QStringLiteral("900.00"));
    EXPECT_EQ(Cell(3, elTag_DistUnit), QStringLiteral("mm"));
}

TEST_F(EchoModelFixture, EditTakesTheCopyBackOnlyOnSuccess)
{
    model.SetEditModeOn(true);
    bool answer = false;
    model.OnUserEditItem = [&](TObject*, TEchoListItem* e, bool& ok) {
        // The callback works on a copy. The 1.0 written into it is lost on a false answer, so the
        // echo keeps 18.0.
        EXPECT_NE(e, Echo(1));
        e->SetAmplValue(1.0);
        ok = answer;
    };
    model.EditItem({{1}, 1});
    EXPECT_EQ(Echo(1)->AmplValue(), 18.0);
    answer = true;
    model.EditItem({{1}, 1});
    EXPECT_EQ(Echo(1)->AmplValue(), 1.0);
}

TEST_F(EchoModelFixture, FreeingTheStorageEmptiesTheView)
{
    // The model still refers to this storage when it goes, so it has to notice the end of it;
    // otherwise the reads below would use freed memory.
    storage.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.EchoInfoStorageHolder(), nullptr);
    EXPECT_EQ(model.CellText(0, elTag_Distance), QString());
}

} // namespace
