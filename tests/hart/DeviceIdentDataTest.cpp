/*
 * Checks how a device's identity is packed, named, stored and read from replies to command 0. The
 * name tests compare two sets of lookups, the plain one and the one ending in Labeling, which
 * knows more names and also asks a replaceable model lookup. The setter tests work on a
 * TDeviceIdentData alone. The reply tests send a request from an engine, feed it a built frame and
 * read the identity back, so the request has to come before the reply.
 */
#include "HartTestFrames.h"
#include "hart/DeviceIdentData.h"
#include "core/HARTDeviceCodes.h"
#include "hart/HARTGeneric.h"

#include <gtest/gtest.h>

#include <vector>

using namespace harttest;

TEST(PackedASCII, BothWays)
{
    uint8_t out[24] = {};
    // Four characters of six bits fill three bytes, so ABC is padded with a space. A, B, C and
    // space are 1, 2, 3 and 32: 000001 000010 000011 100000 regroups to 04 20 E0, and reading it
    // back shows the added space.
    EXPECT_EQ(StrToPackedASCII(QStringLiteral("ABC"), out, 24), 3);
    EXPECT_EQ((Bytes(out, out + 3)), (Bytes { 0x04, 0x20, 0xE0 }));
    EXPECT_EQ(PackedASCIIToStr(out, 3), QStringLiteral("ABC "));

    // The whole set of 64 characters, which takes 64 * 6 / 8 = 48 bytes.
    const QString all = QStringLiteral("@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ !\"#$%&'()*+,-./0123456789:;<=>?");
    uint8_t packed[48];
    ASSERT_EQ(StrToPackedASCII(all, packed, 48), 48);
    EXPECT_EQ(PackedASCIIToStr(packed, 48), all);
    // 47 bytes hold 15 whole groups of three, giving 15 * 4 = 60 characters; the two bytes left
    // over are ignored.
    EXPECT_EQ(PackedASCIIToStr(packed, 47).size(), 60) << "a partial group is not read";
    // Ten bytes have room for three whole groups, so 9 are written and the tenth is left alone.
    EXPECT_EQ(StrToPackedASCII(all, packed, 10), 9) << "never past the given room";
    // Small letters are packed as capitals, so the text does not come back as it was entered.
    StrToPackedASCII(QStringLiteral("tag1"), out, 3);
    EXPECT_EQ(PackedASCIIToStr(out, 3), QStringLiteral("TAG1"));
}

TEST(PackedASCII, CharacterSet)
{
    // Empty text is allowed, and so are small letters because they have a capital in the set. The
    // tilde, the accented letter and the tab have no place in it.
    const std::pair<QString, bool> rows[] = { { QString(), true }, { QStringLiteral("tag,\"'?"), true },
        { QStringLiteral("A~B"), false }, { QStringLiteral("caf\u00e9"), false }, { QStringLiteral("a\tb"), false } };
    for (const auto& [text, ok] : rows)
        EXPECT_EQ(IsPackedASCIIStr(text), ok) << text.toStdString();
}

TEST(FactoryNames, LookupsAndFallback)
{
    const uint16_t maker = hartcodes::kMakerManufacturerCode;
    // A code without a name falls back to its decimal digits, with 0 written as 00. If the device
    // type is 0 as well, the result is empty instead of a number.
    EXPECT_EQ(GetFactoryStrByID(200, 3), QStringLiteral("200"));
    EXPECT_EQ(GetFactoryStrByID(0, 3), QStringLiteral("00"));
    EXPECT_EQ(GetFactoryStrByID(200, 0), QString());
    EXPECT_EQ(GetFactoryStrByID(maker, 0), QStringLiteral("ZORVANE"));
    EXPECT_EQ(GetFactoryStrByIDLabeling(maker, 0), QStringLiteral("Tessamount"));
    EXPECT_EQ(GetFactoryStrByIDLabeling(hartcodes::kPartnerManufacturerCode, 1), QStringLiteral("Ferrow"));
    // Only the Labeling lookup has a name for this code; the plain one gives the number.
    EXPECT_EQ(GetFactoryStrByID(hartcodes::kPartnerManufacturerCode, 1), QString::number(hartcodes::kPartnerManufacturerCode));

    // The partner's one model counts as the maker's.
    const uint16_t kr510 = GetDeviceTypeIDByStr(QStringLiteral("kr510"), maker);
    // 0 is the answer for an unknown name, so the checks below would mean nothing with it. The
    // name was given in small letters, so the lookup ignores case.
    ASSERT_NE(kr510, 0);
    // The same manufacturer code gives the maker's name with this type and its own name with
    // another type, so the type must be passed along. The reverse lookup follows the same rule and
    // returns the maker's code.
    EXPECT_EQ(GetFactoryStrByID(hartcodes::kKestromManufacturerCode, kr510), QStringLiteral("ZORVANE"));
    EXPECT_EQ(GetFactoryStrByID(hartcodes::kKestromManufacturerCode, 1), QStringLiteral("Kestrom"));
    EXPECT_EQ(GetFactoryIDByStr(QStringLiteral("KESTROM"), kr510), maker);
    EXPECT_EQ(GetFactoryIDByStr(QStringLiteral("zorvane"), 0), maker);
    EXPECT_EQ(GetFactoryIDByStr(QStringLiteral("Nobody"), 0), 0);
    EXPECT_EQ(GetDeviceTypeIDByStr(QStringLiteral("KR510"), hartcodes::kKestromManufacturerCode), kr510);
    EXPECT_TRUE(IsZorDeviceTypeID(kr510, hartcodes::kKestromManufacturerCode));

    // The second set knows one more of the maker's types, and the models' names.
    EXPECT_EQ(GetDeviceTypeStrByID(hartcodes::kDevTypeZDR710, maker), QString());
    EXPECT_EQ(GetDeviceTypeStrByIDLabeling(hartcodes::kDevTypeZDR710, maker), QStringLiteral("ZDR710"));
    EXPECT_FALSE(IsZorDeviceTypeID(hartcodes::kDevTypeZDR710, maker));
    EXPECT_TRUE(IsZorDeviceTypeIDLabeling(hartcodes::kDevTypeZDR710, maker));
    // Looking up a type by name uses the plain set, so a name known only to the Labeling set
    // yields 0.
    EXPECT_EQ(GetDeviceTypeIDByStr(QStringLiteral("ZDR710"), maker), 0);
    EXPECT_EQ(GetDeviceTypeStrByIDLabeling(hartcodes::kDevTypeZDR710, 0x26), QString()) << "only the maker's types";
    EXPECT_EQ(GetDeviceTypeStrByID(hartcodes::kDevTypeZB710, maker), QStringLiteral("ZB710"));
}

namespace {

// The model layer's lookup, as the rows of the devices layer answer: a model
// named by its identity and one without a name of its own.
std::optional<TMakerModelType> TwoModels(uint16_t type)
{
    if (type == hartcodes::kDevTypeKR610)
        return TMakerModelType { QStringLiteral("KR610"), true };
    // An entry that exists but has an empty name and the flag off. It differs from nullopt below,
    // which means the type is no model at all.
    if (type == hartcodes::kDevTypePL350)
        return TMakerModelType {};
    return std::nullopt;
}

// The lookup is shared by the whole program. Setting a new one returns the old one, which the
// destructor puts back, so a test cannot leave its table behind for the next. Nested scopes must
// end in reverse order, as block scope ensures.
struct ModelTypesScope {
    explicit ModelTypesScope(TMakerModelTypeLookup lookup) : previous(SetMakerModelTypeLookup(lookup)) {}
    ~ModelTypesScope() { SetMakerModelTypeLookup(previous); }
    TMakerModelTypeLookup previous;
};

} // namespace

TEST(DeviceIdentData, ModelsAreNamedByTheModelLayerOnly)
{
    const uint16_t maker = hartcodes::kMakerManufacturerCode;
    {
        // With no lookup installed the model has neither a name nor an entry. The inner block puts
        // the former lookup back before the next scope takes over.
        ModelTypesScope none(nullptr);
        EXPECT_EQ(GetDeviceTypeStrByIDLabeling(hartcodes::kDevTypeKR610, maker), QString()) << "no model's name here";
        EXPECT_FALSE(MakerModelTypeOf(hartcodes::kDevTypeKR610, maker));
    }
    ModelTypesScope models(TwoModels);
    EXPECT_EQ(GetDeviceTypeStrByID(hartcodes::kDevTypeKR610, maker), QString()) << "the second set's only";
    EXPECT_EQ(GetDeviceTypeStrByIDLabeling(hartcodes::kDevTypeKR610, maker), QStringLiteral("KR610"));
    EXPECT_FALSE(IsZorDeviceTypeID(hartcodes::kDevTypeKR610, maker));
    EXPECT_TRUE(IsZorDeviceTypeIDLabeling(hartcodes::kDevTypeKR610, maker));
    EXPECT_EQ(GetDeviceTypeStrByIDLabeling(hartcodes::kDevTypeKR610, 0x26), QString()) << "only the maker's models";
    // With this manufacturer code the model gets no name, yet MakerModelTypeOf below finds its
    // entry. Name and entry therefore follow different rules about which manufacturer codes count.
    EXPECT_EQ(GetDeviceTypeStrByIDLabeling(hartcodes::kDevTypeKR610, hartcodes::kPartnerManufacturerCode), QString());
    // An entry alone is not enough here; the type counts only if it has a name.
    EXPECT_FALSE(IsZorDeviceTypeIDLabeling(hartcodes::kDevTypePL350, maker)) << "a model without a name";
    ASSERT_TRUE(MakerModelTypeOf(hartcodes::kDevTypeKR610, hartcodes::kPartnerManufacturerCode));
    EXPECT_TRUE(MakerModelTypeOf(hartcodes::kDevTypeKR610, maker)->BusyMeansMenuLock);
    EXPECT_FALSE(MakerModelTypeOf(hartcodes::kDevTypePL350, maker)->BusyMeansMenuLock);
    EXPECT_FALSE(MakerModelTypeOf(hartcodes::kDevTypeKR610, 0x26));
}

TEST(DeviceIdentData, SettersWithRules)
{
    TDeviceIdentData id;
    int changes = 0;
    id.OnChanged = [&](TObject*) { ++changes; };
    // The revision sets the highest short address. At 7 an address of 40 is accepted; going down
    // to 5 lowers the limit to 15 and pulls the stored 40 down with it. A later 20 also leaves 15,
    // while from revision 6 on 20 is kept.
    id.SetDeviceHARTRev(7);
    id.SetShortAddress(40);
    EXPECT_EQ(id.ShortAddress(), 40);
    id.SetDeviceHARTRev(5);
    EXPECT_EQ(id.MaxPossibleDevShortAddress(), 15);
    EXPECT_EQ(id.ShortAddress(), 15);
    id.SetShortAddress(20);
    EXPECT_EQ(id.ShortAddress(), 15);
    id.SetDeviceHARTRev(6);
    id.SetShortAddress(20);
    EXPECT_EQ(id.ShortAddress(), 20);
    EXPECT_TRUE(id.Valid());

    id.SetDevID(0x010203);
    // The serial number follows the device ID as decimal text: 1 * 65536 + 2 * 256 + 3 = 66051.
    EXPECT_EQ(id.SerialNumber(), QStringLiteral("66051"));
    const int before = changes;
    // Refused while the serial number is tied to the device ID. The refusal is silent: the text
    // stays and no change event is raised.
    id.SetSerialNumber(QStringLiteral("X"));
    EXPECT_EQ(id.SerialNumber(), QStringLiteral("66051"));
    EXPECT_EQ(changes, before);
    id.SetDevSerialNumberEQDevID(false);
    id.SetSerialNumber(QStringLiteral("X"));
    EXPECT_EQ(id.SerialNumber(), QStringLiteral("X"));

    id.SetFactoryID(hartcodes::kMakerManufacturerCode);
    // The type name is filled in from the manufacturer and type codes.
    id.SetTypeID(hartcodes::kDevTypeZB710);
    EXPECT_EQ(id.TypeName(), QStringLiteral("ZB710"));
    id.SetTypeName(QStringLiteral("other")); // refused while completion is on
    EXPECT_EQ(id.TypeName(), QStringLiteral("ZB710"));

    TDeviceIdentData copy;
    // Turned off before Assign and still off after it, while the serial number and short address
    // do come across.
    copy.SetFactoryNameAutoComplementByFactoryID(false);
    ASSERT_TRUE(copy.Assign(&id));
    EXPECT_EQ(copy.SerialNumber(), QStringLiteral("X"));
    EXPECT_EQ(copy.ShortAddress(), 20);
    EXPECT_FALSE(copy.FactoryNameAutoComplementByFactoryID());
    id.ClearInit();
    EXPECT_FALSE(id.Valid());
}

namespace {
// The models are installed before the engine is built and removed after it is gone, so each reply
// is decoded with the lookup in place.
class IdentityReply : public ::testing::Test {
protected:
    ModelTypesScope models { TwoModels };
    THART_Generic engine;
};
} // namespace

TEST_F(IdentityReply, Revision5)
{
    ASSERT_TRUE(engine.RdUniqueID(3));
    // The address byte 0x83 is the master bit 0x80 plus short address 3, matching the request
    // above.
    ASSERT_EQ(engine.Process(Q(ShortReply(0x83, 0, Cmd0DataRev5(hartcodes::kMakerManufacturerCode, hartcodes::kDevTypeKR610, 0xABCDEF)))), cerr_OK);
    const TDeviceIdentData& id = *engine.DeviceIdentData();
    EXPECT_EQ(id.DeviceHARTRev(), 5);
    EXPECT_EQ(id.FactoryID(), hartcodes::kMakerManufacturerCode);
    // Without a private label both manufacturer codes are the same; the revision 7 test shows them
    // apart.
    EXPECT_EQ(id.OrigFactoryID(), hartcodes::kMakerManufacturerCode);
    EXPECT_EQ(id.TypeID(), hartcodes::kDevTypeKR610);
    EXPECT_EQ(id.DevID(), 0xABCDEFu);
    EXPECT_EQ(id.ShortAddress(), 3);
    EXPECT_EQ(id.FactoryName(), QStringLiteral("Tessamount"));
    // This name comes from TwoModels, not from a built-in table.
    EXPECT_EQ(id.TypeName(), QStringLiteral("KR610"));
    EXPECT_EQ(engine.DevSWRevisionLevel(), 3);
    EXPECT_EQ(engine.DevHWRevLevelOfElectronics(), 1);
    EXPECT_EQ(engine.DevPhysicalSignalingCode(), 1);
    // At revision 5 the long address is manufacturer, type and the three bytes of the device ID,
    // 0xABCDEF giving AB CD EF.
    EXPECT_EQ(engine.Laddress(), (THART_Laddress { { hartcodes::kMakerManufacturerCode, hartcodes::kDevTypeKR610, 0xAB, 0xCD, 0xEF } }));
    EXPECT_TRUE(engine.ReadCmd000SuccessfullOk());
    // The kind of status object depends on the revision in the reply: this class at 5, another one
    // at 7.
    EXPECT_NE(dynamic_cast<TAdditionalTransmitterStatusAndError*>(engine.AdditionalTransmitterStatusAndError()), nullptr);
}

TEST_F(IdentityReply, Revision7WithPrivateLabel)
{
    ASSERT_TRUE(engine.RdUniqueID(0));
    ASSERT_EQ(engine.Process(Q(ShortReply(0x80, 0, Cmd0DataRev7(0xE0A5, 0x010203, 0x1234, hartcodes::kMakerManufacturerCode)))), cerr_OK);
    const TDeviceIdentData& id = *engine.DeviceIdentData();
    EXPECT_EQ(id.DeviceHARTRev(), 7);
    EXPECT_EQ(id.TypeID(), 0xE0A5);
    EXPECT_EQ(id.OrigFactoryID(), 0x1234);
    // The private label code becomes the manufacturer in use, while the code the device itself
    // reports, 0x1234, is kept as the original.
    EXPECT_EQ(id.FactoryID(), hartcodes::kMakerManufacturerCode);
    EXPECT_EQ(id.PrivateLabelDistributorCode(), hartcodes::kMakerManufacturerCode);
    EXPECT_EQ(engine.DevConfigurationChangedCounter(), 0x1234);
    EXPECT_EQ(engine.DevProfileCode(), 0x40);
    EXPECT_EQ(engine.DevMaxVariablesNum(), 4);
    // At revision 7 the type has 16 bits and takes the first two bytes, E0 A5, so the manufacturer
    // is not part of the long address.
    EXPECT_EQ(engine.Laddress(), (THART_Laddress { { 0xE0, 0xA5, 0x01, 0x02, 0x03 } }));
    EXPECT_NE(dynamic_cast<TAdditionalDevStatusAndErrorHV7*>(engine.AdditionalTransmitterStatusAndError()), nullptr);
}

TEST_F(IdentityReply, Revision7TooShortIsRefusedWhole)
{
    ASSERT_TRUE(engine.RdUniqueID(0));
    Bytes data = Cmd0DataRev7(0xE0A5, 0x010203, 0x1234, 0);
    // One missing tail must not leave half an identity behind. The revision stays at the initial 5
    // and the device ID at 0, although the shortened data still holds bytes for both.
    data.resize(20);
    EXPECT_EQ(engine.Process(Q(ShortReply(0x80, 0, data))), cerr_SLAVEERROR);
    EXPECT_EQ(engine.DeviceIdentData()->DeviceHARTRev(), 5);
    EXPECT_EQ(engine.DeviceIdentData()->DevID(), 0u);
    EXPECT_FALSE(engine.ReadCmd000SuccessfullOk());
}

TEST_F(IdentityReply, DeviceIDDataBothWays)
{
    engine.SetDeviceIDData({ true, 2, 0x010203, 0x26, 0x0A, 0, 5 });
    EXPECT_EQ(engine.Laddress(), (THART_Laddress { { 0x26, 0x0A, 0x01, 0x02, 0x03 } }));
    THART_Generic other;
    other.SetDeviceIDData({ true, 4, 0x0A0B0C, hartcodes::kMakerManufacturerCode, 0xE0A5, 0, 7 });
    EXPECT_EQ(other.Laddress(), (THART_Laddress { { 0xE0, 0xA5, 0x0A, 0x0B, 0x0C } }));
    // Takes over identity and revision, and with the revision the kind of status object, as the
    // last check shows. The long address keeps its old device ID 0x010203, so a caller who wants
    // to address the other device has to set it separately.
    ASSERT_TRUE(engine.CopyUniqueIDDataFromOther(&other));
    TDevice dev;
    engine.GetDeviceIDData(dev);
    EXPECT_EQ(dev.DevID, 0x0A0B0Cu);
    EXPECT_EQ(dev.DevHARTType, 7);
    EXPECT_EQ(dev.Saddress, 4);
    EXPECT_EQ(engine.Laddress().DeviceID(), 0x010203u) << "the long address is not copied";
    // A null source is refused with false.
    EXPECT_FALSE(engine.CopyUniqueIDDataFromOther(nullptr));
    EXPECT_NE(dynamic_cast<TAdditionalDevStatusAndErrorHV7*>(engine.AdditionalTransmitterStatusAndError()), nullptr);
}

// The set is the 64 characters; small letters a-z are those capitals and no
// other letter turns into one of them (the dotless i, the sharp s).
TEST(PackedASCII, FormOutsideCharactersAndRefusal)
{
    // Letters become capitals; characters outside the set stay as they are instead of being
    // dropped or replaced, so the length does not change.
    EXPECT_EQ(PackedASCIIForm(QStringLiteral("ab~\u00e4{x}")), QStringLiteral("AB~\u00e4{X}"));
    // Each outside character is named once, in order of first appearance, though the tilde occurs
    // twice.
    EXPECT_EQ(PackedASCIIOutsideChars(QStringLiteral("ab~\u00e4{x}~")), QStringLiteral("~\u00e4{}"));
    EXPECT_FALSE(IsPackedASCIIStr(QStringLiteral("\u0131")));
    EXPECT_FALSE(IsPackedASCIIStr(QStringLiteral("\u00df")));
    // An empty reason means the text is accepted, so callers can test for that.
    EXPECT_TRUE(PackedASCIIRefusal(QStringLiteral("p350 @_")).isEmpty());
    const QString reason = PackedASCIIRefusal(QStringLiteral("ab~\u00e4{x}"));
    EXPECT_TRUE(reason.contains(QStringLiteral("~ \u00e4 { }"))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(PackedASCIIAllowedText()));
    // Packed one character for one.
    uint8_t a[6] = {}, b[6] = {};
    // Eight characters fill exactly 6 bytes. Had the sharp s grown to SS, the letters after it
    // would all shift by one place. Instead it takes one place and packs like the underscore: 0xDF
    // and 0x5F share the low six bits 0x1F.
    StrToPackedASCII(QStringLiteral("\u00dfabcdefg"), a, 6);
    StrToPackedASCII(QStringLiteral("_ABCDEFG"), b, 6);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 6), std::vector<uint8_t>(b, b + 6));
}
