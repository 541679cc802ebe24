/*
 * Ties check boxes to the single bits of an error mask and follows the value both ways. A click
 * travels from the box through its bits item into the holder's mask and on to the parameter's
 * decimal text; a new text or mask value travels back to the ticks. The fixture wires model,
 * holder and boxes afresh for each test, which then changes one end and reads the other. Further
 * cases are the saved-value mode, read-only, unused and disabled bits, a bit number without an
 * item, and a holder destroyed before its box.
 */
#include "windows/ErrorMaskCheckBoxView.h"

#include "core/ParameterHolderV3.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Sixteen boxes over a holder bound to parameter 39 of a V3 model.
class ErrorMaskCheckBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        param = static_cast<TIntegerParamItem*>(model.Parameters()->Add(1, ptype_Integer, pst_NotSegmented, 39));
        param->SetUsed(true);
        param->SetSecurityLevel(0xC0FF);
        param->SetLeadingZeroNum(0);
        param->SetValueInStr(QStringLiteral("0"));
        holder.SetErrorMasksParamID(39);
        holder.SetParameterHolder(&model);
        auto* layout = new QVBoxLayout(&owner);
        for (int id = 0; id < 16; ++id) {
            auto* box = new TMyErrorMasksCheckBox(&owner);
            box->CEMHSettings()->SetBitID(id);
            // The lookup result is used unchecked, which relies on the holder having an item for
            // each id from 0 to 15.
            box->setText(holder.ErrorMasksBits()->FoundItemByByteBitID(id)->CaptionName());
            box->SetDevErrorMasksHolder(&holder);
            layout->addWidget(box);
            boxes.push_back(box);
        }
        owner.show();
        QApplication::processEvents();
    }

    // click() does nothing on a disabled button; the event pass afterwards delivers whatever the
    // click left queued.
    void Click(TMyErrorMasksCheckBox* box)
    {
        box->click();
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so owner deletes its child boxes while the holder
    // and model they refer to still exist.
    TParameterHolderV3 model;
    TIntegerParamItem* param = nullptr;
    TZx710ProDevErrorMasksHolder holder;
    QWidget owner;
    // Non-owning, and indexed by the bit number given in SetUp.
    std::vector<TMyErrorMasksCheckBox*> boxes;
};

TEST_F(ErrorMaskCheckBoxes, TickingABitWritesTheMaskOnceAndMakesTheCaptionBold)
{
    TMyErrorMasksCheckBox* box = boxes[11]; // bit 1.3
    int clicks = 0, valueNotices = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    holder.OnValueChanged = [&](TObject*) { ++valueNotices; };
    EXPECT_FALSE(box->font().bold());
    Click(box);
    EXPECT_TRUE(box->isChecked());
    // Bit 11 alone is 1 << 11 = 2048, and the parameter carries the same number as text.
    EXPECT_EQ(holder.ErrorMasksValue(), 2048u);
    EXPECT_EQ(param->ValueInStr(), QStringLiteral("2048"));
    EXPECT_TRUE(box->GetBitsItem()->Modified());
    EXPECT_TRUE(box->font().bold());
    EXPECT_FALSE(boxes[10]->font().bold());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(valueNotices, 1);
    EXPECT_FALSE(box->GetEventLocked());

    // Bold marks a bit changed since the last save, so saving clears the bold but not the tick.
    holder.SetValueOkSaved();
    EXPECT_FALSE(box->font().bold());
    EXPECT_TRUE(box->isChecked());

    Click(box);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(holder.ErrorMasksValue(), 0u);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(valueNotices, 2);
}

TEST_F(ErrorMaskCheckBoxes, BoxesFollowTheParameter)
{
    // 261 = 256 + 4 + 1, that is bits 8, 2 and 0.
    param->SetValueInStr(QStringLiteral("261"));
    QApplication::processEvents();
    for (int id = 0; id < 16; ++id)
        EXPECT_EQ(boxes[id]->isChecked(), id == 0 || id == 2 || id == 8) << id;
    // Text that is no mask keeps what the boxes show.
    param->SetValueInStr(QStringLiteral("x"));
    EXPECT_TRUE(boxes[8]->isChecked());
}

TEST_F(ErrorMaskCheckBoxes, SavedValueModeShowsTheSavedBitAndIgnoresClicks)
{
    TMyErrorMasksCheckBox* box = boxes[0];
    box->CEMHSettings()->SetSavedValueModeOn(true);
    // The two masks differ in bit 0, so a ticked box can only be showing the saved one.
    holder.SetSavedErrorMasksValue(1);
    holder.SetErrorMasksValue(0);
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(boxes[0 + 1]->isChecked());
    Click(box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(holder.ErrorMasksValue(), 0u);
    EXPECT_EQ(holder.SavedErrorMasksValue(), 1u);
}

TEST_F(ErrorMaskCheckBoxes, ReadOnlyBitDoesNotToggle)
{
    TMyErrorMasksCheckBox* box = boxes[5];
    box->GetBitsItem()->SetReadOnly(true);
    Click(box);
    // Setting the state from code has to be refused just as the click is.
    box->SetChecked(true);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(holder.ErrorMasksValue(), 0u);
    // The bit still shows what the mask holds.
    holder.SetErrorMasksValue(32);
    EXPECT_TRUE(box->isChecked());
}

TEST_F(ErrorMaskCheckBoxes, UnusedOrDisabledItemsAndMissingBits)
{
    holder.ErrorMasksBits()->FoundItemByByteBitID(2)->SetUsedOn(false);
    holder.ErrorMasksBits()->FoundItemByByteBitID(3)->SetEnabled(false);
    EXPECT_TRUE(boxes[2]->isHidden());
    EXPECT_FALSE(boxes[3]->isEnabled());
    // With this check off, the box ignores that its item is unused and stays shown.
    boxes[4]->CEMHSettings()->SetCheckUsedState(false);
    holder.ErrorMasksBits()->FoundItemByByteBitID(4)->SetUsedOn(false);
    EXPECT_FALSE(boxes[4]->isHidden());

    // No item for bit 20: disabled, clicks do nothing.
    boxes[6]->CEMHSettings()->SetBitID(20);
    EXPECT_EQ(boxes[6]->GetBitsItem(), nullptr);
    EXPECT_FALSE(boxes[6]->isEnabled());
    boxes[6]->WriteStateToBitsItem();
    EXPECT_EQ(holder.ErrorMasksValue(), 0u);
    // Back on a real bit it follows that one.
    boxes[6]->CEMHSettings()->SetBitID(15);
    EXPECT_EQ(boxes[6]->GetBitsItem(), holder.ErrorMasksBits()->FoundItemByByteBitID(15));
    EXPECT_TRUE(boxes[6]->isEnabled());
}

TEST_F(ErrorMaskCheckBoxes, HolderGoingAwayLeavesTheBoxesSafe)
{
    {
        // The inner scope destroys this holder while the box is still bound to it; the box must
        // then drop both holder and item.
        TZx710ProDevErrorMasksHolder shortLived;
        boxes[0]->SetDevErrorMasksHolder(&shortLived);
        shortLived.SetErrorMasksValue(1);
        EXPECT_TRUE(boxes[0]->isChecked());
    }
    EXPECT_EQ(boxes[0]->DevErrorMasksHolder(), nullptr);
    EXPECT_EQ(boxes[0]->GetBitsItem(), nullptr);
    Click(boxes[0]);
    EXPECT_EQ(holder.ErrorMasksValue(), 0u);
}

// For a look under a real display: TARVO_SHOW_ERROR_MASKS=<seconds>.
TEST_F(ErrorMaskCheckBoxes, ShowForALook)
{
    // Gives 0 when the variable is unset or no number, so an ordinary run skips the test.
    const int seconds = qEnvironmentVariableIntValue("TARVO_SHOW_ERROR_MASKS");
    if (seconds <= 0)
        GTEST_SKIP() << "only with TARVO_SHOW_ERROR_MASKS";
    holder.ErrorMasksBits()->FoundItemByByteBitID(5)->SetReadOnly(true);
    boxes[7]->CEMHSettings()->SetSavedValueModeOn(true);
    holder.SetSavedErrorMasksValue(0x80);
    param->SetValueInStr(QStringLiteral("261"));
    Click(boxes[11]);
    holder.ErrorMasksBits()->FoundItemByByteBitID(14)->SetEnabled(false);
    owner.setWindowTitle(QStringLiteral("Error masks"));
    owner.resize(420, 560);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < seconds * 1000) {
        QApplication::processEvents();
        QThread::msleep(50);
    }
    // Bit 11 is not among the bits of 261, so ticking it adds exactly 2048.
    EXPECT_EQ(holder.ErrorMasksValue(), 261u + 2048u);
}

} // namespace
