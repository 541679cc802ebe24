// The button panel of both table generations' frames follows the same rules:
// the same cases run over the first- and the second-generation frame.
#include "core/HARTDeviceCodes.h"
#include "core/MessageService.h"
#include "files/VMTListFrame.h"
#include "files/VMTListV3Frame.h"
#include "hart/DeviceIdentData.h"

#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Lets one set of typed tests run over two table frames by hiding their differences behind two
// structs, each naming a frame and a holder type and offering the same static operations. The
// fixture owns one holder and one frame and folds the enabled states of the five buttons into a
// string the tests compare. The frame has no table until SetVMT_Holders gives it one, and a null
// holder takes the table away again. Points are added to the holder directly, so the button checks
// also show that the frame follows changes it did not make itself.
struct FirstGenFrame {
    using TFrame = TVMT_Frame;
    using THolder = TVMTHolder;
    static void AddPoint(THolder& h, double input, double output)
    {
        h.AddNewItem(float(input), float(output), QString());
    }
    static std::vector<QPushButton*> Buttons(TFrame& f)
    {
        // The order is a contract: Enabled() builds its string from it, and the tests click index
        // 2 to delete, 3 to load and 4 to save.
        return { f.VMT_LekerGomb, f.VMT_ElkuldGomb, f.VMT_DelAllGomb, f.VMT_BetoltGomb, f.VMT_MentesGomb };
    }
    static std::vector<double> Inputs(const THolder& h)
    {
        std::vector<double> v;
        for (int i = 0; i < h.Count(); ++i)
            v.push_back(h.Items(i)->InputValue());
        return v;
    }
    static void Clear(THolder& h) { h.DelAllItems(); }
    static void SetUnits(THolder& h) { h.SetInputAndOutputDimUnit(QStringLiteral("m"), 45, QStringLiteral("liter"), 41); }
};

struct SecondGenFrame {
    using TFrame = TVMT_FrameV3;
    using THolder = TVMTableHolder_V3;
    static void AddPoint(THolder& h, double input, double output) { h.VMTable()->AddNewItem(input, output, QString()); }
    static std::vector<QPushButton*> Buttons(TFrame& f)
    {
        // Must list the buttons in the same order as FirstGenFrame, or the shared cases would
        // click and compare different buttons.
        return { f.GetButton(), f.SendButton(), f.DelAllButton(), f.LoadButton(), f.SaveButton() };
    }
    static std::vector<double> Inputs(const THolder& h)
    {
        std::vector<double> v;
        for (int i = 0; i < h.VMTable()->Count(); ++i)
            v.push_back(h.VMTable()->Items(i)->InputValue());
        return v;
    }
    static void Clear(THolder& h) { h.VMTable()->DelAllItems(); }
    static void SetUnits(THolder& h)
    {
        h.VMTable()->SetInputAndOutputValueUnit(QStringLiteral("m"), 45, QStringLiteral("liter"), 41);
    }
};

template <class TGen>
class VMTFrameButtons : public ::testing::Test {
protected:
    // Get, Send, Del All, Load, Save, as "1" enabled and "0" disabled.
    std::string Enabled()
    {
        std::string s;
        // A null button counts as disabled. With points in the table but delete not allowed, the
        // string is "11011": the third place is Del All.
        for (QPushButton* b : TGen::Buttons(frame))
            s += b && b->isEnabled() ? '1' : '0';
        return s;
    }

    // Declared before the frame, so it is destroyed after the frame that was given its address.
    typename TGen::THolder holder;
    typename TGen::TFrame frame;
};

using FrameGenerations = ::testing::Types<FirstGenFrame, SecondGenFrame>;
TYPED_TEST_SUITE(VMTFrameButtons, FrameGenerations);

TYPED_TEST(VMTFrameButtons, ButtonsFollowTheTableItsPointsAndTheDeleteSetting)
{
    // The base class depends on the type parameter, so its members must be reached through this->.
    auto& frame = this->frame;
    EXPECT_EQ(this->Enabled(), "00000") << "no table";
    EXPECT_FALSE(frame.ButtonsEnabledState());
    frame.SetVMT_Holders(&this->holder);
    EXPECT_EQ(this->Enabled(), "10010") << "an empty table: read or load";
    EXPECT_TRUE(frame.ButtonsEnabledState());
    TypeParam::AddPoint(this->holder, 1, 10);
    TypeParam::AddPoint(this->holder, 2, 20);
    EXPECT_EQ(this->Enabled(), "11011") << "points to send and save";
    frame.SetDelAllGombEnabled(true);
    EXPECT_TRUE(frame.DelAllGombEnabled());
    EXPECT_EQ(this->Enabled(), "11111");
    frame.SetDelAllGombEnabled(false);
    EXPECT_EQ(this->Enabled(), "11011");
    frame.SetVMT_Holders(nullptr);
    EXPECT_EQ(this->Enabled(), "00000");
    EXPECT_FALSE(frame.ButtonsEnabledState());
}

TYPED_TEST(VMTFrameButtons, ADeleteAskedForALostTableIsForgotten)
{
    auto& frame = this->frame;
    frame.SetVMT_Holders(&this->holder);
    TypeParam::AddPoint(this->holder, 1, 10);
    frame.SetDelAllGombEnabled(true);
    int asked = 0;
    // A call with a wrong sender would add 100, so a total of 1 proves both a single call and the
    // right sender. The bool is left as the frame passed it.
    frame.OnVMTDelAllButton = [&](TObject* sender, bool&) { asked += sender == &frame ? 1 : 100; };
    TypeParam::Buttons(frame)[2]->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(frame.DeleteAllPending());
    typename TypeParam::THolder other;
    frame.SetVMT_Holders(&other);
    EXPECT_FALSE(frame.DeleteAllPending());
    frame.DeleteAllVMTFromDeviceEnded(true);
    TypeParam::AddPoint(other, 3, 30);
    // The third place is still 1 although the delete setting was made while the first table was
    // shown: it belongs to the frame, not to the table.
    EXPECT_EQ(this->Enabled(), "11111") << "the new table keeps its point";
}

TYPED_TEST(VMTFrameButtons, AFileOfAnotherDeviceTypeLoadsOnlyWhenTheUserAgrees)
{
    auto& frame = this->frame;
    TScriptedMessageService service;
    TMessageServiceScope scope { service };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lin = dir.filePath(QStringLiteral("table.lin"));
    // Stands in for the user in the file dialog. Save and Load both pass through it and get the
    // same filter and file.
    service.FormRunner = [&](QObject* form) {
        auto* d = qobject_cast<QFileDialog*>(form);
        if (!d)
            return int(QDialog::Rejected);
        d->selectNameFilter(d->nameFilters().at(0));
        d->selectFile(lin);
        return int(QDialog::Accepted);
    };
    TDeviceIdentData theirs, ours;
    // Both devices share the maker code, so only the type can cause the mismatch question.
    for (TDeviceIdentData* d : { &theirs, &ours })
        d->SetFactoryID(hartcodes::kMakerManufacturerCode);
    theirs.SetTypeID(hartcodes::kDevTypeP350);
    ours.SetTypeID(hartcodes::kDevTypeKR610);
    frame.SetVMT_Holders(&this->holder);
    frame.SetVMT_DeviceInfo(&theirs);
    TypeParam::SetUnits(this->holder); // a point of no unit refuses the file
    TypeParam::AddPoint(this->holder, 1, 10);
    TypeParam::AddPoint(this->holder, 2, 20);
    TypeParam::Buttons(frame)[4]->click();
    ASSERT_TRUE(QFileInfo::exists(lin));

    frame.SetVMT_DeviceInfo(&ours);
    TypeParam::Clear(this->holder);
    // A value the file does not hold, so { 9 } means the load was refused and { 1, 2 } that it
    // went through.
    TypeParam::AddPoint(this->holder, 9, 90);
    int changes = 0;
    frame.OnVMTItemChange = [&](TObject*) { ++changes; };
    // Drops whatever the save reported, so the size check counts only what the load asks.
    service.Asked.clear();
    service.Answers = { mb_No };
    TypeParam::Buttons(frame)[3]->click();
    ASSERT_EQ(service.Asked.size(), 1u) << service.AskedTexts().toStdString();
    EXPECT_TRUE(service.Asked[0].Text.contains(QLatin1String("does not match")));
    EXPECT_EQ(TypeParam::Inputs(this->holder), (std::vector<double> { 9 }));
    EXPECT_EQ(changes, 0);

    service.Answers = { mb_Yes };
    TypeParam::Buttons(frame)[3]->click();
    EXPECT_EQ(TypeParam::Inputs(this->holder), (std::vector<double> { 1, 2 }));
    EXPECT_GE(changes, 1);
}

} // namespace
