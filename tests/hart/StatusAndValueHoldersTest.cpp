/*
 * Exercises the objects that hold what a device reported, without a transport or reply frames:
 * additional status bytes, the block of measured values, slot items and the engine's counters.
 * Values go in through setters or an XML node and are read back through getters, while lambdas
 * count the notifications raised on the way. Copying with Assign is checked for status bytes and
 * slot items, and for the measured values the marks that tell which read pass delivered them.
 */
#include "hart/AdditionalStatusHolders.h"
#include "hart/DevSlotItems.h"
#include "hart/HARTGeneric.h"
#include "hart/HARTGenericMeasBlock.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(AdditionalStatus, NamedViewsAndAssign)
{
    TAdditionalTransmitterStatusAndError h5;
    // Bytes 8, 9 and 10 get 1, 2 and 3. The combined value takes byte 8 as the lowest: 1 + (2 <<
    // 8) + (3 << 16) = 0x030201.
    for (int i = 0; i < 11; ++i)
        h5.SetValueAndIncUsedByteNum(i, uint8_t(i == 8 ? 1 : i == 9 ? 2 : i == 10 ? 3 : 0));
    EXPECT_EQ(h5.AnalogOutputSaturated(), 0x030201u);
    // Status index 6 reads byte 14. Counted on from there, index 17 would be byte 25, which
    // SetValue refuses, and the getter answers 0 for it.
    h5.SetValue(14, 0x5A);
    EXPECT_EQ(h5.GetStatusByteIndex(6), 0x5A);
    EXPECT_EQ(h5.GetStatusByteIndex(17), 0);
    EXPECT_FALSE(h5.SetValue(25, 1));
    bool bit = false;
    // Byte 9 holds 2, so bit 1 is set. Bit 8 lies outside a byte, which the return value reports
    // and not the output argument.
    EXPECT_TRUE(h5.GetValue(9, 1, bit));
    EXPECT_TRUE(bit);
    EXPECT_FALSE(h5.GetValue(9, 8, bit));

    TAdditionalDevStatusAndErrorHV7 h7;
    // 0x11 sets bits 0 and 4, which is why two flags are true from one byte.
    h7.SetValue(11, 0x11);
    EXPECT_EQ(h7.GetDevStandardizedStatusByteIndex(2), 0x11);
    EXPECT_TRUE(h7.StandardizedStatus2().SubDeviceListChanged());
    EXPECT_TRUE(h7.StandardizedStatus2().StaleDataNotice());

    TAdditionalTransmitterStatusAndError src, dst;
    for (int i = 0; i < 3; ++i)
        src.SetValueAndIncUsedByteNum(i, uint8_t(10 + i));
    src.SetValidState(true);
    src.SetUsedOn(true);
    ASSERT_TRUE(dst.Assign(&src));
    EXPECT_EQ(dst.UsedByteNum(), 3);
    EXPECT_EQ(dst.GetByteValue(2), 12);
    EXPECT_TRUE(dst.Valid());
    EXPECT_TRUE(dst.UsedOn());
}

TEST(MeasBlock, NotificationsAndBracket)
{
    THART_GenericMeasBlock mb;
    int changed = 0, ended = 0;
    mb.OnChanged = [&](TObject*) { ++changed; };
    mb.OnEndUpdate = [&](TObject*) { ++ended; };
    // The first value differs from the initial one and notifies. The equal value inside the
    // bracket adds nothing, so the count is 1 after EndUpdate.
    mb.SetPV(1.0f);
    mb.BeginUpdate();
    mb.SetPV(1.0f);
    mb.EndUpdate();
    EXPECT_EQ(changed, 1);
    // NaN never compares equal to itself, so the second NaN counts as a change too: 1 + 2 = 3.
    mb.SetPV(NAN);
    mb.SetPV(NAN);
    EXPECT_EQ(changed, 3);
    // No BeginUpdate is open here. The call still raises OnEndUpdate, and the block must not be
    // left looking as if an update were in progress.
    mb.EndUpdate();
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(mb.IsUpdatingProgress());
    EXPECT_GT(mb.LastUpdateTime(), 0.0);
}

// A value belongs to the read pass whose reply set it, changed or not; a pass
// that lost the reply leaves it out, whatever the block still holds.
TEST(MeasBlock, ValuesBelongToThePassThatReadThem)
{
    THART_GenericMeasBlock block;
    block.SetPV(1.5f);
    EXPECT_FALSE(block.ReadInPass(THART_GenericMeasBlock::mv_PV)) << "no pass yet";
    EXPECT_TRUE(block.EverRead(THART_GenericMeasBlock::mv_PV));
    block.BeginReadPass();
    block.SetPV(1.5f); // the same value again is still a read
    block.SetCurrent(12.0f);
    EXPECT_TRUE(block.ReadInPass(THART_GenericMeasBlock::mv_PV));
    EXPECT_TRUE(block.ReadInPass(THART_GenericMeasBlock::mv_Current));
    EXPECT_FALSE(block.ReadInPass(THART_GenericMeasBlock::mv_SV));
    // A new pass forgets what the last one read, so PV has to be set again to count, while its
    // value stays.
    block.BeginReadPass();
    block.SetCurrent(12.5f); // the PV's reply was lost
    EXPECT_FALSE(block.ReadInPass(THART_GenericMeasBlock::mv_PV));
    EXPECT_TRUE(block.ReadInPass(THART_GenericMeasBlock::mv_Current));
    EXPECT_EQ(block.PV(), 1.5f) << "the block keeps its value; the pass did not read it";
    // Clearing removes the marks of the open pass as well as the lasting ones.
    block.ClearValues();
    EXPECT_FALSE(block.EverRead(THART_GenericMeasBlock::mv_Current));
    EXPECT_FALSE(block.ReadInPass(THART_GenericMeasBlock::mv_Current));
}

TEST(MeasBlock, XmlRoundTripAndPartialLoad)
{
    THART_GenericMeasBlock mb;
    mb.SetPV(1.25f);
    mb.SetPVUnitANDUnitCode(QStringLiteral("m"), 45);
    mb.SetPVClass(7);
    mb.SetSV(-3.5f);
    mb.SetCurrent(12.5f);
    pugi::xml_document doc;
    ASSERT_TRUE(mb.GetMeasValuesInXmlNode(doc.append_child("M")));
    EXPECT_STREQ(doc.child("M").child("Current").attribute("Unit").value(), "mA");
    // No class was set for SV, so the attribute is left out instead of being written as 0.
    EXPECT_FALSE(doc.child("M").child("SV").attribute("ClassCode"));
    EXPECT_STREQ(doc.child("M").child("PV").attribute("Value").value(), "1.25");
    EXPECT_STREQ(doc.child("M").child("SV").attribute("Value").value(), "-3.5");

    THART_GenericMeasBlock back;
    ASSERT_TRUE(back.LoadMeasValuesFromXmlNode(doc.child("M")));
    EXPECT_TRUE(back.Valid());
    EXPECT_EQ(back.PV(), 1.25f);
    EXPECT_EQ(back.PVClass(), 7);
    EXPECT_EQ(back.Current(), 12.5f);

    // A comma separator from another locale reads; a value beyond float range does not.
    doc.child("M").child("QV").attribute("Value").set_value("2,5");
    ASSERT_TRUE(back.LoadMeasValuesFromXmlNode(doc.child("M")));
    EXPECT_EQ(back.QV(), 2.5f);
    // The largest float is about 3.4E38, so 1E300 fails the load instead of becoming infinity.
    doc.child("M").child("QV").attribute("Value").set_value("1E300");
    EXPECT_FALSE(back.LoadMeasValuesFromXmlNode(doc.child("M")));

    // QV still holds 1E300, so the load now has two values it cannot take. The good ones are
    // stored all the same: SV becomes -3.5, the missing TV keeps its 8, and the false result and
    // Valid tell that the block is incomplete.
    doc.child("M").remove_child("TV");
    THART_GenericMeasBlock partial;
    partial.SetTV(8.0f);
    EXPECT_FALSE(partial.LoadMeasValuesFromXmlNode(doc.child("M")));
    EXPECT_EQ(partial.SV(), -3.5f);
    EXPECT_EQ(partial.TV(), 8.0f);
    EXPECT_FALSE(partial.Valid());
    EXPECT_FALSE(partial.LoadMeasValuesFromXmlNode(pugi::xml_node()));
}

TEST(SlotItems, SizeAndCopies)
{
    TDevSlotItemsHolder holder;
    TDevSlotItems& list = *holder.SlotItems();
    TDevSlotItemsEventLinks link;
    int added = 0, deleted = 0;
    link.OnItemAdd = [&](TDevSlotItems*, TDevSlotItem*) { ++added; };
    link.OnItemDel = [&](TDevSlotItems*, TDevSlotItem*) { ++deleted; };
    // Registered before the first resize so that every added item is counted.
    holder.RegisterLink(&link);
    list.SetItemsSize(5);
    list.GetItem(4)->SetVariableValue(2.0);
    // Items 3 and 4 go, which makes the two deletions; the negative size that follows is ignored
    // and neither adds nor deletes.
    list.SetItemsSize(3);
    list.SetItemsSize(-1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(added, 5);
    EXPECT_EQ(deleted, 2);
    list.GetItem(1)->SetVariableCode(9);
    TDevSlotItemsHolder copy;
    ASSERT_TRUE(copy.Assign(&holder));
    EXPECT_EQ(copy.SlotItems()->Count(), 3);
    EXPECT_EQ(copy.SlotItems()->GetItem(1)->VariableCode(), 9);
}

TEST(Statistics, OneNoticePerOperation)
{
    THART_Generic engine;
    int notices = 0;
    engine.OnStatisticCounterChanged = [&](TObject*) { ++notices; };
    engine.IncTxCount();
    engine.IncRxCount();
    engine.AddWrongCRCErrorRxCount(3);
    engine.IncDevBusyCount(2);
    EXPECT_EQ(engine.WrongCRCErrorRxCount(), 3);
    EXPECT_EQ(engine.BusyDevCount(), 2);
    // Reset so that only the clearing is counted: it empties several counters but must notify
    // once, not once for each.
    notices = 0;
    engine.ClearTxRxCounter();
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(engine.TxCount(), 0);
    engine.ClearLostRxCountAndWroncCRCErrorRxCount();
    EXPECT_EQ(engine.BusyDevCount(), 0);
}
