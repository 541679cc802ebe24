/*
 * Checks a holder for a 32-bit error mask at each of its levels: whole mask, four bytes, single
 * bits, named bit items and a bound parameter. Bits are numbered byte * 8 + bit, with byte 0 least
 * significant, and the settings object at the end uses the same numbering. A bound parameter and
 * the mask drive each other, but a text that is no whole number within 32 bits leaves the mask as
 * it was. A saved mask is kept beside the current one, and storing or restoring it clears the
 * marks for changed bits. Links and callbacks report the changes, and several tests count them.
 */
#include "core/ParamLimitItem.h"
#include "core/ParameterHolderV3.h"
#include "windows/CompErrorMasksSettings.h"
#include "windows/DevErrorMasksHolder.h"

#include <gtest/gtest.h>

namespace {

// Rebuilds the mask through the byte getter, independently of ErrorMasksValue. Bytes 5, 1, 0, 0
// give 5 + 1 * 256 = 261.
uint32_t MaskFromBytes(TDevErrorMasksHolder& h)
{
    uint32_t m = 0;
    for (uint8_t i = 0; i < 4; ++i) {
        // A getter that returns true without filling b would leave this pattern in the result and
        // fail the comparison.
        uint8_t b = 0xEE;
        EXPECT_TRUE(h.GetValue(i, b));
        // The byte is widened before the shift; otherwise it would be promoted to a signed int,
        // and a byte 3 of 0x80 would be shifted into the sign bit.
        m |= uint32_t(b) << (8 * i);
    }
    return m;
}

struct TMaskBytesCase {
    uint32_t mask;
    uint8_t bytes[4]; // byte 0 first
};

// Setting the mask and reading bytes is tested on one holder, setting bytes and reading the mask
// on another, so an error in one direction cannot cancel the same error in the other. 0x80000001
// covers both outermost bits.
TEST(ErrorMaskBytes, MaskAndBytesBothWaysByteZeroLeastSignificant)
{
    const TMaskBytesCase cases[] = {
        {0u, {0, 0, 0, 0}},
        {261u, {5, 1, 0, 0}},
        {0x12345678u, {0x78, 0x56, 0x34, 0x12}},
        {0x80000001u, {0x01, 0, 0, 0x80}},
        {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const TMaskBytesCase& c : cases) {
        TDevErrorMasksHolder read;
        read.SetErrorMasksValue(c.mask);
        for (uint8_t i = 0; i < 4; ++i) {
            uint8_t b = 0;
            ASSERT_TRUE(read.GetValue(i, b));
            EXPECT_EQ(b, c.bytes[i]) << "mask " << c.mask << " byte " << int(i);
        }
        TDevErrorMasksHolder written;
        for (uint8_t i = 0; i < 4; ++i)
            ASSERT_TRUE(written.SetValue(i, c.bytes[i]));
        EXPECT_EQ(written.ErrorMasksValue(), c.mask);
        EXPECT_EQ(MaskFromBytes(written), c.mask);
    }
}

// Valid indexes are 0 to 3 for bytes and 0 to 7 for bits. A refused write must leave both masks
// alone; the saved one is still 0 because setting the current mask does not touch it.
TEST(ErrorMaskBytes, IndexesOutOfRangeAreRefusedWithoutChange)
{
    TDevErrorMasksHolder h;
    h.SetErrorMasksValue(261);
    uint8_t b = 7;
    bool bit = true;
    EXPECT_FALSE(h.GetValue(4, b));
    EXPECT_FALSE(h.GetValue(0, 8, bit));
    EXPECT_FALSE(h.SetValue(4, 0xFF));
    EXPECT_FALSE(h.SetValue(0, 8, true));
    EXPECT_FALSE(h.SetSavedValue(4, 1));
    EXPECT_EQ(h.ErrorMasksValue(), 261u);
    EXPECT_EQ(h.SavedErrorMasksValue(), 0u);
}

// 261 is 256 + 4 + 1, so bits 0 and 2 of byte 0 and bit 0 of byte 1 are set. Bit 7 of byte 1 has
// number 1 * 8 + 7 = 15, and both lookups must return the same item.
TEST(ErrorMaskBits, BitsOf261AndBitNumbers)
{
    TZx710ProDevErrorMasksHolder h;
    h.SetErrorMasksValue(261);
    TErrorMasksBitsItems* bits = h.ErrorMasksBits();
    EXPECT_TRUE(bits->FoundItemByByteAndBitIndex(0, 0)->Value());
    EXPECT_FALSE(bits->FoundItemByByteAndBitIndex(0, 1)->Value());
    EXPECT_TRUE(bits->FoundItemByByteAndBitIndex(0, 2)->Value());
    EXPECT_TRUE(bits->FoundItemByByteAndBitIndex(1, 0)->Value());
    EXPECT_FALSE(bits->FoundItemByByteAndBitIndex(1, 1)->Value());
    EXPECT_EQ(bits->FoundItemByByteAndBitIndex(1, 7)->ByteBitID(), 15);
    EXPECT_EQ(bits->FoundItemByByteBitID(15), bits->FoundItemByByteAndBitIndex(1, 7));
    EXPECT_EQ(bits->FoundItemByByteAndBitIndex(1, 0)->ValueInStr(), QStringLiteral("true"));
    EXPECT_EQ(bits->FoundItemByByteAndBitIndex(1, 1)->ValueInStr(), QStringLiteral("false"));
}

// The holder reports through its own callback and through registered links. Setting bit 3 gives 8
// and one notice on each path; setting it again succeeds without a further one.
TEST(ErrorMaskBits, SettingABitNotifiesOnceAndOnlyOnChange)
{
    TDevErrorMasksHolder h;
    int valueNotices = 0;
    int linkNotices = 0;
    h.OnValueChanged = [&](TObject*) { ++valueNotices; };
    TBaseDevErrorMasksEventLink link;
    link.OnValueChanged = [&](TObject*) { ++linkNotices; };
    h.RegisterLink(&link);
    ASSERT_TRUE(h.SetValue(0, 3, true));
    EXPECT_EQ(h.ErrorMasksValue(), 8u);
    EXPECT_EQ(valueNotices, 1);
    EXPECT_EQ(linkNotices, 1);
    ASSERT_TRUE(h.SetValue(0, 3, true));
    EXPECT_EQ(valueNotices, 1);
    TDevErrorMasksHolder other;
    ASSERT_TRUE(other.SetValue(1, 3, true));
    // Byte 1, bit 3 is bit number 11, hence 2048.
    EXPECT_EQ(other.ErrorMasksValue(), 2048u);
    // The link was declared after the holder and is destroyed first, so it is taken off while both
    // still exist.
    h.UnRegisterLink(&link);
}

TEST(ErrorMaskBits, StoreToSavedClearsModifiedAndChangedState)
{
    TZx710ProDevErrorMasksHolder h;
    TErrorMasksBitsItem* a = h.ErrorMasksBits()->FoundItemByByteBitID(3);
    TErrorMasksBitsItem* b = h.ErrorMasksBits()->FoundItemByByteBitID(12);
    a->SetValue(true);
    b->SetValue(true);
    EXPECT_TRUE(a->Modified());
    EXPECT_TRUE(b->Modified());
    EXPECT_TRUE(h.ValueChanged());
    EXPECT_TRUE(h.IsAnyByteModified());
    EXPECT_EQ(h.ErrorMasksValue(), 8u + 4096u);
    // Takes the current mask over as the saved one: bits 3 and 12 give 8 + 4096 = 4104. The bit
    // items lose their marks through this call on the holder, without being touched themselves.
    h.SetValueOkSavedAndDownloadedOk();
    EXPECT_FALSE(a->Modified());
    EXPECT_FALSE(b->Modified());
    EXPECT_FALSE(h.ValueChanged());
    EXPECT_TRUE(h.IsAllByteDownlowdedOk());
    EXPECT_EQ(h.SavedErrorMasksValue(), 4104u);
    EXPECT_TRUE(b->SavedValue());
    // Back to the default and to the saved value.
    h.SetDefaultErrorMasksValue(1);
    // The default 1 differs from the saved 4104, so the mask counts as changed and no longer as
    // downloaded. Going back to the saved value clears the change again.
    h.SetValueToDefault();
    EXPECT_EQ(h.ErrorMasksValue(), 1u);
    EXPECT_TRUE(h.ValueChanged());
    EXPECT_FALSE(h.DownloadedOk());
    h.SetValueToSaved();
    EXPECT_EQ(h.ErrorMasksValue(), 4104u);
    EXPECT_FALSE(h.ValueChanged());
}

struct TMaskTextCase {
    const char* text;
    bool accepted;
    uint32_t mask;
};

// What counts is the number, not its spelling: surrounding spaces and a zero fraction as in
// "255.0" are accepted, while "1.5" is refused and not rounded. The upper end is 4294967295, all
// 32 bits set; one more is refused.
TEST(ErrorMaskText, OnlyWholeNumbersInThirtyTwoBitsAreMasks)
{
    const TMaskTextCase cases[] = {
        {"0", true, 0},
        {"255", true, 255},
        {" 65535 ", true, 65535},
        {"255.0", true, 255},
        {"4294967295", true, 0xFFFFFFFFu},
        {"4294967296", false, 0},
        {"-1", false, 0},
        {"1.5", false, 0},
        {"300.7", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"nan", false, 0},
        {"1e30", false, 0},
    };
    for (const TMaskTextCase& c : cases) {
        // A start value that is no expected mask, so a refusal that wrote to the output anyway
        // would be noticed.
        uint32_t m = 12345;
        EXPECT_EQ(ErrorMaskFromText(QString::fromLatin1(c.text), QLatin1Char('.'), m), c.accepted) << c.text;
        EXPECT_EQ(m, c.accepted ? c.mask : 12345u) << c.text;
    }
    uint32_t m = 0;
    // The separator comes from the caller: with a comma, "7,0" is the whole number 7.
    EXPECT_TRUE(ErrorMaskFromText(QStringLiteral("7,0"), QLatin1Char(','), m));
    EXPECT_EQ(m, 7u);
}

class ErrorMaskBinding : public ::testing::Test {
protected:
    // The model starts without parameters, so each test adds its own. The first argument is the
    // item's id and the last the parameter number; masks bind by the number, so a holder set to 39
    // finds the item added with id 1 and number 39.
    TBaseParamItem* AddItem(int32_t id, TRParamType type, int32_t number)
    {
        TBaseParamItem* item = model.Parameters()->Add(id, type, pst_NotSegmented, number);
        item->SetUsed(true);
        item->SetSecurityLevel(0xC0FF);
        return item;
    }

    TParameterHolderV3 model;
};

TEST_F(ErrorMaskBinding, ParameterValueAndMaskFollowEachOther)
{
    auto* param = static_cast<TIntegerParamItem*>(AddItem(1, ptype_Integer, 39));
    param->SetLeadingZeroNum(0);
    param->SetValueInStr(QStringLiteral("255"));
    TZx710ProDevErrorMasksHolder h;
    h.SetErrorMasksParamID(39);
    // Binding reads the parameter at once: the text "255" sets all eight bits of byte 0 and none
    // of byte 1.
    h.SetParameterHolder(&model);
    ASSERT_EQ(h.ErrorMasksParamItem(), param);
    EXPECT_EQ(h.ErrorMasksValue(), 255u);
    for (uint8_t bit = 0; bit < 8; ++bit) {
        EXPECT_TRUE(h.ErrorMasksBits()->FoundItemByByteAndBitIndex(0, bit)->Value()) << int(bit);
        EXPECT_FALSE(h.ErrorMasksBits()->FoundItemByByteAndBitIndex(1, bit)->Value()) << int(bit);
    }
    // The other direction: clearing bit 0 of 255 writes 254 back into the parameter's text.
    h.ErrorMasksBits()->FoundItemByByteAndBitIndex(0, 0)->SetValue(false);
    EXPECT_EQ(param->ValueInStr(), QStringLiteral("254"));

    // A change of the parameter reaches the holder and its notices.
    int notices = 0;
    // Attached only now, so the count covers the one change that follows and not the earlier ones.
    h.OnValueChanged = [&](TObject*) { ++notices; };
    param->SetValueInStr(QStringLiteral("2048"));
    EXPECT_EQ(h.ErrorMasksValue(), 2048u);
    EXPECT_TRUE(h.ErrorMasksBits()->FoundItemByByteBitID(11)->Value());
    EXPECT_EQ(notices, 1);

    // Unbinding keeps the last value as the holder's own.
    h.SetParameterHolder(nullptr);
    EXPECT_EQ(h.ErrorMasksParamItem(), nullptr);
    EXPECT_EQ(h.ErrorMasksValue(), 2048u);
}

// A value the parameter's limits refuse is no mask; the device's value taken
// as saved clears the changed bits.
TEST_F(ErrorMaskBinding, ARefusedValueLeavesTheBitsAndASavedValueClearsTheirMarks)
{
    auto* param = static_cast<TIntegerParamItem*>(AddItem(1, ptype_Integer, 39));
    param->SetLeadingZeroNum(0);
    // The cast relies on the limit at index 1 being the numeric min/max kind. Setting the bounds
    // is not enough; each has its own switch below.
    auto* range = static_cast<TNumTypeMaxMinLimitItem*>(param->ValueLimits()->Items(1));
    range->SetMinValueInFloat(0);
    range->SetMaxValueInFloat(65535);
    range->SetMinValueCheckOn(true);
    range->SetMaxValueCheckOn(true);
    // 65527 is 65535 - 8, so of the low sixteen bits just bit 3 is clear. That leaves one bit to
    // set later while staying within the limit.
    param->SetValueInStr(QStringLiteral("65527"));
    param->SetValueOkSaved();
    TZx710ProDevErrorMasksHolder h;
    h.SetErrorMasksParamID(39);
    h.SetParameterHolder(&model);
    ASSERT_EQ(h.ErrorMasksValue(), 65527u);

    // 70000 is above the limit of 65535. Cutting it to sixteen bits would give 70000 - 65536 =
    // 4464, a mask nobody entered.
    param->SetValueInStr(QStringLiteral("70000"));
    ASSERT_FALSE(param->ValueValid());
    EXPECT_EQ(h.ErrorMasksValue(), 65527u) << "not 70000's low sixteen bits";
    EXPECT_FALSE(h.ErrorMasksBits()->FoundItemByByteBitID(3)->Value());

    // Returns to the saved value first, so that the mark on bit 3 comes from the edit below alone:
    // 65527 + 8 = 65535.
    param->SetValueInStr(QStringLiteral("65527"));
    TErrorMasksBitsItem* bit3 = h.ErrorMasksBits()->FoundItemByByteBitID(3);
    bit3->SetValue(true);
    EXPECT_TRUE(bit3->Modified());
    EXPECT_EQ(param->ValueInStr(), QStringLiteral("65535"));
    // The saving is done on the parameter, not on the holder; the holder must take it over and
    // clear its own marks.
    param->SetValueOkSaved();
    EXPECT_FALSE(bit3->Modified()) << "sent or read: the bit is the device's";
    EXPECT_FALSE(h.ValueChanged());
}

// A string parameter can contain anything, so the holder keeps its last good mask until a usable
// text arrives. Bit 7 is checked as well as the whole mask, since it is set in 255 and must still
// be set after each bad text.
TEST_F(ErrorMaskBinding, TextThatIsNotAMaskKeepsTheStoredValue)
{
    TBaseParamItem* text = AddItem(1, ptype_String, 39);
    text->SetValueInStr(QStringLiteral("255"));
    auto* real = static_cast<TFloatParamItem*>(AddItem(2, ptype_Float, 38));
    real->SetDecimalSeparator(QLatin1Char('.'));
    real->SetDecimalNum(3);
    real->SetValueInStr(QStringLiteral("1"));

    TDevErrorMasksHolder h;
    h.SetErrorMasksParamID(39);
    h.SetParameterHolder(&model);
    EXPECT_EQ(h.ErrorMasksValue(), 255u);
    for (const char* bad : {"oops", "", "-1", "4294967296", "12.5"}) {
        text->SetValueInStr(QString::fromLatin1(bad));
        EXPECT_EQ(h.ErrorMasksValue(), 255u) << bad;
        bool bit = false;
        EXPECT_TRUE(h.GetValue(0, 7, bit));
        EXPECT_TRUE(bit) << bad;
    }
    text->SetValueInStr(QStringLiteral("4294967295"));
    EXPECT_EQ(h.ErrorMasksValue(), 0xFFFFFFFFu);

    // A fraction in a real parameter is refused, never cut.
    TDevErrorMasksHolder r;
    r.SetErrorMasksParamID(38);
    r.SetParameterHolder(&model);
    // A real parameter is accepted as long as its value is whole. "300.7" leaves the mask at 1,
    // where cutting the fraction would have given 300.
    EXPECT_EQ(r.ErrorMasksValue(), 1u);
    real->SetValueInStr(QStringLiteral("300.7"));
    EXPECT_EQ(r.ErrorMasksValue(), 1u);
    real->SetValueInStr(QStringLiteral("300"));
    EXPECT_EQ(r.ErrorMasksValue(), 300u);
}

// While the mode is on, the holder is enabled exactly when parameter 5 matches the on-value 1.5,
// and SetEnabled(true) cannot override a mismatch. Once the mode is off, the holder's own setting
// applies again.
TEST_F(ErrorMaskBinding, EnabledFollowsTheDecidingParameterWhileTheModeIsOn)
{
    auto* deciding = static_cast<TFloatParamItem*>(AddItem(1, ptype_Float, 5));
    deciding->SetDecimalSeparator(QLatin1Char('.'));
    deciding->SetDecimalNum(2);
    deciding->SetValueInStr(QStringLiteral("1.5"));
    TDevErrorMasksHolder h;
    TCompPHSEnabledUsedMode* mode = h.EnabledUsedModeSettings();
    mode->SetParameterNumberID(5);
    mode->SetParamOnValue(QStringLiteral("1.5"));
    mode->SetUsedMode(tcpeUMode_UsedParamOnOffValueState);
    h.SetParameterHolder(&model);
    EXPECT_TRUE(h.Enabled());
    deciding->SetValueInStr(QStringLiteral("2"));
    EXPECT_FALSE(h.Enabled());
    h.SetEnabled(true);
    EXPECT_FALSE(h.Enabled());
    mode->SetUsedMode(tcpeUMode_Off);
    h.SetEnabled(true);
    EXPECT_TRUE(h.Enabled());
}

TEST(ErrorMaskItems, BuiltInSixteenBitsDuplicatesAndLimits)
{
    TZx710ProDevErrorMasksHolder h;
    TErrorMasksBitsItems* bits = h.ErrorMasksBits();
    ASSERT_EQ(bits->Count(), 16);
    EXPECT_EQ(bits->MaxItemCount(), 16);
    EXPECT_FALSE(bits->ItemAddingEnabled());
    EXPECT_EQ(bits->FoundItemByByteBitID(1)->CaptionName(), QStringLiteral("EEPROM comm. error (HW error)"));
    EXPECT_EQ(bits->FoundItemByByteBitID(15)->ErrorClassID(), 2);
    EXPECT_EQ(bits->FoundItemByByteBitID(7)->ErrorClassID(), 1);
    EXPECT_EQ(bits->FoundItemByByteBitID(16), nullptr);
    // Refused although bit 16 is not in the list, because adding is locked. The unlock below lifts
    // that, and the limit of 16 items then refuses the next one.
    EXPECT_EQ(bits->AddNewItem(2, 0, true, true, QStringLiteral("x"), QString(), 1), nullptr);
    bits->UnLockAddingNewItem();
    EXPECT_EQ(bits->Add(), nullptr) << "a 16-item collection refuses a 17th";
    EXPECT_EQ(bits->AddNewItem(0, 0, true, true, QStringLiteral("again"), QString(), 1), nullptr);

    TDevErrorMasksHolder plain;
    TErrorMasksBitsItems* own = plain.ErrorMasksBits();
    int added = 0;
    own->OnItemAdd = [&](TObject*, TErrorMasksBitsItem*) { ++added; };
    ASSERT_NE(own->AddNewItem(0, 3, true, true, QStringLiteral("a"), QString(), 2), nullptr);
    // A bit can appear once in a collection. The same byte and bit are refused under another
    // caption, and so is a copy of an item already present.
    EXPECT_EQ(own->AddNewItem(0, 3, true, true, QStringLiteral("dup"), QString(), 2), nullptr);
    EXPECT_FALSE(own->AddFromOtherItem(own->FirstItem()));
    own->SetMaxItemCount(2);
    // Inserted at index 0 as byte 1, bit 1, so the first item now has number 9. This fills the
    // list to its limit of 2, and the next add fails.
    ASSERT_NE(own->InsertNewItem(0, 1, 1, true, false, QStringLiteral("b"), QString(), 1), nullptr);
    EXPECT_EQ(own->FirstItem()->ByteBitID(), 9);
    EXPECT_EQ(own->AddNewItem(2, 2, true, true, QStringLiteral("c"), QString(), 1), nullptr);
    // Two successful additions gave two notices; the refused ones gave none.
    EXPECT_EQ(added, 2);
    // Asking for 5 items does not exceed the maximum, so the count stays at 2.
    own->SetItemCountSize(5);
    EXPECT_EQ(own->Count(), 2);
    // At the minimum size both ways of deleting are refused.
    own->SetMinItemCount(2);
    EXPECT_TRUE(own->IsMinimalSize());
    EXPECT_FALSE(own->Delete(0));
    EXPECT_FALSE(own->DelItem(1));
    // The minimum is lifted first, so that lowering the maximum to 1 can remove an item.
    own->SetMinItemCount(-1);
    own->SetMaxItemCount(1);
    EXPECT_EQ(own->Count(), 1);
    // With a maximum of 0 the list counts as full; DelAllItems then leaves it empty.
    own->SetMaxItemCount(0);
    EXPECT_TRUE(own->IsFull());
    own->DelAllItems();
    EXPECT_TRUE(own->IsReallyEmpty());
}

// Assign copies the items, not just the mask: the plain holder ends up with all 16 bits, and they
// refer to their new holder. The mask 9 is bits 0 and 3.
TEST(ErrorMaskItems, AssignCopiesItemsAndKR610Captions)
{
    TZx710ProDevErrorMasksHolder zx;
    zx.SetErrorMasksValue(9);
    TDevErrorMasksHolder copy;
    copy.Assign(&zx);
    EXPECT_EQ(copy.ErrorMasksValue(), 9u);
    ASSERT_EQ(copy.ErrorMasksBits()->Count(), 16);
    EXPECT_EQ(copy.ErrorMasksBits()->MaxItemCount(), 16);
    EXPECT_TRUE(copy.ErrorMasksBits()->FoundItemByByteBitID(3)->Value());
    EXPECT_EQ(copy.ErrorMasksBits()->FoundItemByByteBitID(3)->ErrorMasksHolderObj(), &copy);

    // Relabels the copy's bits 3 to 6. The source keeps its captions and bit 2 reads the same in
    // both, which shows that items are not shared and that the change is limited.
    UseKR610ErrorMaskCaptions(copy.ErrorMasksBits());
    for (int id = 3; id <= 6; ++id) {
        EXPECT_TRUE(copy.ErrorMasksBits()->FoundItemByByteBitID(id)->CaptionName().startsWith(
            QStringLiteral("OC Table: ")))
            << id;
        EXPECT_TRUE(zx.ErrorMasksBits()->FoundItemByByteBitID(id)->CaptionName().startsWith(
            QStringLiteral("VM Table: ")))
            << id;
    }
    EXPECT_EQ(copy.ErrorMasksBits()->FoundItemByByteBitID(2)->CaptionName(),
              zx.ErrorMasksBits()->FoundItemByByteBitID(2)->CaptionName());
}

TEST(ErrorMaskItems, ValueTextsAndItemNotices)
{
    TZx710ProDevErrorMasksHolder h;
    TErrorMasksBitsItem* item = h.ErrorMasksBits()->FoundItemByByteBitID(4);
    TErrorMasksBitsItemEventLink link;
    int changed = 0, valueChanged = 0, destroyed = 0;
    link.OnChanged = [&](TObject*) { ++changed; };
    link.OnValueChanged = [&](TObject*) { ++valueChanged; };
    link.OnBeforeDestroy = [&](TObject*) { ++destroyed; };
    item->RegisterLink(&link);
    // A text that names neither state is ignored, so the mask stays 0 and no value notice is sent.
    // "true" then sets bit 4, which is 16.
    item->SetValueInStr(QStringLiteral("maybe"));
    EXPECT_EQ(h.ErrorMasksValue(), 0u);
    item->SetValueInStr(QStringLiteral("true"));
    EXPECT_EQ(h.ErrorMasksValue(), 16u);
    EXPECT_EQ(valueChanged, 1);
    EXPECT_GE(changed, 1);
    item->SetSavedValueInStr(QStringLiteral("true"));
    EXPECT_EQ(h.SavedErrorMasksValue(), 16u);
    // Shrinking to 4 items drops this one, the fifth, and its link hears of it before it is
    // destroyed. The item pointer must not be used after this line.
    h.ErrorMasksBits()->SetMaxItemCount(4);
    EXPECT_EQ(destroyed, 1);
}

TEST(ErrorMaskSettings, ByteAndBitOfTheBitNumber)
{
    TCompErrorMasksSettingsWOnlyBitsItem s;
    EXPECT_EQ(s.objectName(), QStringLiteral("CompErrorMasksSettings"));
    EXPECT_EQ(s.ByteIndexID(), -1);
    EXPECT_EQ(s.BitIndexIDAtByte(), -1);
    // The byte is still unset at -1 here, yet the result is 5: a bit given alone counts as one of
    // byte 0.
    s.SetBitIndexIDAtByte(5);
    EXPECT_EQ(s.BitID(), 5);

    int notices = 0;
    TCompErrorMasksSettingsEventLink link;
    link.OnChanged = [&](TObject*) { ++notices; };
    s.RegisterLink(&link);
    // Bit number and byte/bit pair are two views of one setting: 9 splits into byte 1, bit 1.
    // Changing the byte to 3 keeps the bit, giving 3 * 8 + 1 = 25, and bit 7 then gives 31.
    s.SetBitID(9);
    EXPECT_EQ(s.ByteIndexID(), 1);
    EXPECT_EQ(s.BitIndexIDAtByte(), 1);
    s.SetByteIndexID(3);
    EXPECT_EQ(s.BitID(), 25);
    s.SetBitIndexIDAtByte(7);
    EXPECT_EQ(s.BitID(), 31);
    // Byte 4 and bit 8 are out of range and ignored, and byte 3 is already set. None of the three
    // sends a notice, so the count stays at the three real changes: 9, 25 and 31.
    s.SetByteIndexID(4);
    s.SetBitIndexIDAtByte(8);
    s.SetByteIndexID(3);
    EXPECT_EQ(s.BitID(), 31);
    EXPECT_EQ(notices, 3);

    s.SetSavedValueModeOn(true);
    s.SetImmediatelyRefreshFromEdit(false);
    TCompErrorMasksSettingsWOnlyBitsItem t;
    t.Assign(&s);
    EXPECT_EQ(t.BitID(), 31);
    EXPECT_TRUE(t.SavedValueModeOn());
    // Assign does not copy this option: the source has it off, while the target keeps its own
    // value.
    EXPECT_TRUE(t.ImmediatelyRefreshFromEdit());
    s.UnRegisterLink(&link);
}

} // namespace
