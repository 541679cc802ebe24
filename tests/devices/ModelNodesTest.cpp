// The model node classes without a line: their engines, parameter lists,
// form choices and that no window appears without a window library.
#include "core/HARTDeviceCodes.h"
#include "devices/DevZorTessamountKR610.h"
#include "devices/DevZorTessamountP350.h"
#include "devices/HARTZorKR610.h"
#include "devices/HARTZorP350.h"

#include <gtest/gtest.h>

namespace {

// Builds a node and runs its Setup, which the tests need before they ask for its engine or
// parameter list. A failed Setup is reported with the node's own error text, but the node is still
// returned, so later checks in the test run as well.
template <class TNode>
std::unique_ptr<TNode> MakeNode()
{
    auto node = std::make_unique<TNode>(nullptr, 0, 1);
    EXPECT_TRUE(node->Setup()) << node->LastSetupError().toStdString();
    return node;
}

TEST(ModelNodes, EachNodeHasItsEngineAndParameterList)
{
    const auto p350 = MakeNode<TDev_HARTZorP350>();
    const auto kr610 = MakeNode<TDev_HARTZorKR610>();
    EXPECT_NE(dynamic_cast<THART_ZorP350*>(p350->DeviceHARTEngine()), nullptr);
    EXPECT_NE(dynamic_cast<THART_ZorKR610*>(kr610->DeviceHARTEngine()), nullptr);
    EXPECT_EQ(p350->GetClassName(), QStringLiteral("ZorP350_Device"));
    EXPECT_EQ(kr610->GetClassName(), QStringLiteral("ZorKR610_Device"));
    EXPECT_GT(p350->DeviceParameterHolder()->Parameters()->Count(), 0);
    EXPECT_GT(kr610->DeviceParameterHolder()->Parameters()->Count(), 0);
    EXPECT_TRUE(kr610->IsDeviceHasEchoMapWindow());
    EXPECT_FALSE(kr610->IsDeviceHasFactoryCalWindow());
    // The echo map window counts as supported when the engine can read and write tables by page
    // and that mode is also switched on; either flag alone is not enough.
    EXPECT_EQ(kr610->IsDeviceSupportedEchoMapWindow(),
              kr610->ZorEngine()->IsFastTableByPageReadWriteModeSupported() && kr610->ZorEngine()->FastTableByPageReadWriteModeEnabled());
}

// The sub type is set after Setup, so ProgFormClass has to work out the form when it is called.
// Sub type 0 gives the PL350 form and 3 the P350 form, in the plain and the Tessamount variant
// alike.
TEST(ModelNodes, P350FamilyFormFollowsTheSubType)
{
    struct Case {
        bool Tessamount;
        uint16_t SubType;
        const char* Form;
    };
    for (const Case& c : { Case { false, 0, "THARTZorPL350PrgWForm" }, Case { false, 3, "THARTZorP350PrgWForm" },
                           Case { true, 0, "THARTZorPL350TessamountPrgWForm" }, Case { true, 3, "THARTZorP350TessamountPrgWForm" } }) {
        // The two branches yield pointers to different node classes, so the Tessamount one is
        // converted to the base pointer first to give the conditional one common type.
        const std::unique_ptr<TDev_HARTZorP350> node = c.Tessamount
            ? std::unique_ptr<TDev_HARTZorP350>(MakeNode<TDev_HARTZorTessamountP350>())
            : MakeNode<TDev_HARTZorP350>();
        node->DeviceHARTEngine()->DeviceIdentData()->SetSubTypeID(c.SubType);
        EXPECT_EQ(node->ProgFormClass(), QString::fromLatin1(c.Form)) << c.Tessamount << " " << c.SubType;
    }
    const auto pq = MakeNode<TDev_HARTZorTessamountP350>();
    // The sub code picks the PQ450 form here, with no sub type set by the test.
    dynamic_cast<THART_ZorP350*>(pq->DeviceHARTEngine())->FactoryIDTables()->SetFWFeatureSubCode(0x0126);
    EXPECT_EQ(pq->ProgFormClass(), QStringLiteral("THARTZorPQ450TessamountPrgWForm"));
    // The PQ450's row: bits 1 and 2 are ignored, bit 0 is not.
    const auto isPQ450 = [](uint16_t subCode) {
        return ZorOwnModel(hartcodes::kDevTypePQ450).IsFamilyMember({ 0, subCode });
    };
    // 0x0126 is 0x0120 with bits 1 and 2 set, and 0xF920 is 0x0120 with bits 11 to 15 set; both
    // still match. 0x0121 differs from 0x0120 in bit 0 alone and is refused.
    EXPECT_TRUE(isPQ450(0x0126));
    EXPECT_TRUE(isPQ450(0xF920));
    EXPECT_FALSE(isPQ450(0x0121));
    EXPECT_FALSE(isPQ450(0));
    EXPECT_EQ(MakeNode<TDev_HARTZorKR610>()->ProgFormClass(), QStringLiteral("THARTZorKR610PrgWForm"));
    EXPECT_EQ(MakeNode<TDev_HARTZorTessamountKR610>()->ProgFormClass(), QStringLiteral("THARTZorTessamountKR610PrgWForm"));
}

TEST(ModelNodes, WithoutWindowLibraryNothingIsCreatedAndNothingStarts)
{
    const auto node = MakeNode<TDev_HARTZorTessamountKR610>();
    EXPECT_EQ(node->ShowDevProgWin(), mrNone);
    EXPECT_EQ(node->ShowDevMeasWin(0, 0, 100, 100), nullptr);
    EXPECT_EQ(node->ShowDevTrendWin(), nullptr);
    EXPECT_FALSE(node->ShowDevEchoMapWin());
    // No network: the echo window's operations have nowhere to run.
    EXPECT_FALSE(node->WriteEchoInfoParamsToDevice());
    EXPECT_FALSE(node->ResetThresholdSettingsFromDevice());
    // The refused operations must not leave commands queued on the engine.
    EXPECT_TRUE(node->DeviceHARTEngine()->IsBatchListEmpty());
}

} // namespace
