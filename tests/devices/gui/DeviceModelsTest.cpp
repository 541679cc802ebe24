// The device-model table walked row by row: each model is found by its codes
// and name, its node factory (alone and through the network) makes a node of
// its family with its parameter list and echo pages, its programming-window
// kinds open windows of the right class, model and picture offscreen, and the
// pictures and the echo viewer follow the row. A new row is checked here
// without a line of its own.
#include "controls/ProgramPictures.h"
#include "core/HARTDeviceCodes.h"
#include "core/ParameterHolderV3.h"
#include "devices/DevZorModelNode.h"
#include "devices/DeviceModels.h"
#include "devices/HARTZorModelPrgWindowForm.h"
#include "devices/ZorDeviceWindows.h"
#include "devices/ZorHARTNetwork.h"
#include "devices/ZorModelPrgRules.h"
#include "echomap/ListMapViewerRules.h"
#include "windows/DeviceInfoBoxFrame.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using hartcodes::kKestromManufacturerCode;
using hartcodes::kMakerManufacturerCode;
using hartcodes::kPartnerManufacturerCode;

// The network's own node choice, reachable from the test.
class ModelsNetwork : public TZorHARTNetwork {
public:
    using TZorHARTNetwork::TZorHARTNetwork;
    std::unique_ptr<TDev_HartGeneric> NodeFor(uint16_t factory, uint16_t type)
    {
        const TDevice record { true, 0, 1, factory, type, 1, 7 };
        return CreateDeviceNode(record, 0);
    }
};

// The programming windows a node of this model's family may ask for.
std::set<TZorProgWindowKind> FamilyWindows(const TZorDeviceModel& model, bool tessamount)
{
    std::set<TZorProgWindowKind> kinds;
    for (const TZorDeviceModel& m : ZorDeviceModels())
        if (m.CreateNode == model.CreateNode)
            kinds.insert(m.ProgWindowFor(tessamount));
    return kinds;
}

TEST(DeviceModels, EachRowIsFoundByItsModelCodeAndName)
{
    ASSERT_FALSE(ZorDeviceModels().empty());
    QSet<QString> names;
    std::set<int> codes;
    for (const TZorDeviceModel& m : ZorDeviceModels()) {
        SCOPED_TRACE(m.Name);
        names.insert(QString::fromLatin1(m.Name));
        codes.insert(m.DevTypeID);
        EXPECT_EQ(&ZorDeviceModel(m.Model), &m) << "by its programming-window model";
        EXPECT_EQ(ZorDeviceModelByType(m.DevTypeID), &m);
        EXPECT_EQ(ZorDeviceModelOf(kMakerManufacturerCode, m.DevTypeID), &m);
        EXPECT_EQ(ZorDeviceModelOf(kPartnerManufacturerCode, m.DevTypeID), &m);
        EXPECT_EQ(ZorDeviceModelOf(kKestromManufacturerCode, m.DevTypeID), nullptr);
        EXPECT_EQ(ZorDeviceModelOf(0x26, m.DevTypeID), nullptr);
        TParameterHolderV3 builtIn;
        EXPECT_GT(builtIn.LoadBuiltInModel(QString::fromLatin1(m.Name)), 0) << "its built-in model";
    }
    EXPECT_EQ(names.size(), int(ZorDeviceModels().size()));
    EXPECT_EQ(codes.size(), ZorDeviceModels().size());
    // Every model of the programming windows has its row.
    for (int model = 0; model <= int(TZorPrgModel::KR610); ++model)
        EXPECT_EQ(int(ZorDeviceModel(TZorPrgModel(model)).Model), model);
    EXPECT_EQ(ZorDeviceModelByType(hartcodes::kDevTypeZB710), nullptr) << "a maker's device without a model";
}

TEST(DeviceModels, EveryProgrammingWindowKindBelongsToOneModelAndLabel)
{
    std::map<TZorProgWindowKind, int> uses;
    QSet<QString> classes;
    for (const TZorDeviceModel& m : ZorDeviceModels())
        for (bool tessamount : { false, true })
            ++uses[m.ProgWindowFor(tessamount)];
    for (int k = 0; k < kZorProgWindowKindCount; ++k) {
        const auto kind = TZorProgWindowKind(k);
        SCOPED_TRACE(k);
        EXPECT_EQ(uses[kind], 1);
        EXPECT_FALSE(ZorProgWindowClassName(kind).isEmpty());
        classes.insert(ZorProgWindowClassName(kind));
    }
    EXPECT_EQ(classes.size(), kZorProgWindowKindCount);
}

TEST(DeviceModels, NodesWindowsPicturesAndEchoRulesFollowTheRow)
{
    ModelsNetwork network(nullptr, 4);
    for (const TZorDeviceModel& m : ZorDeviceModels()) {
        for (bool tessamount : { false, true }) {
            SCOPED_TRACE(std::string(m.Name) + (tessamount ? " Tessamount" : ""));
            std::unique_ptr<TDev_HartZorModelNode> node = m.CreateNode(nullptr, 0, 1, tessamount);
            ASSERT_NE(node, nullptr);
            ASSERT_TRUE(node->Setup()) << node->LastSetupError().toStdString();
            EXPECT_EQ(node->TessamountLabel(), tessamount);
            EXPECT_EQ(node->GetParameterResourceName().toStdString(), m.ParameterList);
            EXPECT_GT(node->DeviceParameterHolder()->Parameters()->Count(), 0);
            THART_ZorModelEngine* engine = node->ZorEngine();
            ASSERT_NE(engine, nullptr);
            EXPECT_EQ(int(engine->EchoModel()), int(m.EchoModel));
            const TZorDeviceModel* engineModel = ZorDeviceModelByType(engine->DeviceIdentData()->TypeID());
            ASSERT_NE(engineModel, nullptr) << "the engine's own type code is a model's";
            EXPECT_EQ(engineModel->CreateNode, m.CreateNode) << "of the same family";
            EXPECT_TRUE(FamilyWindows(m, tessamount).count(node->ProgWindowKind()));
            EXPECT_EQ(node->ProgFormClass().toStdString(),
                      ZorProgWindowClassName(node->ProgWindowKind()).toStdString());

            const TZorProgWindowKind kind = m.ProgWindowFor(tessamount);
            std::unique_ptr<THARTZorModelPrgWForm> w =
                TZorDeviceWindows::CreateModelProgWindow(kind, engine, nullptr, node->DeviceParameterHolder());
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->metaObject()->className(), ZorProgWindowClassName(kind).toStdString());
            EXPECT_EQ(int(w->Model()), int(m.Model));
            EXPECT_GT(w->ParameterHolderV3()->Parameters()->Count(), 0) << "its built-in model loaded";
            EXPECT_EQ(w->fDeviceInfoBox->DevicePictureKind(), m.PictureFor(tessamount));
            w->show();
            EXPECT_TRUE(w->isVisible());
            w->close();

            EXPECT_EQ(DevicePictureKindFor(kMakerManufacturerCode, m.DevTypeID, tessamount), m.PictureFor(tessamount));
            EXPECT_TRUE(QFile::exists(DevicePicturePath(m.PictureFor(tessamount))));
        }
        SCOPED_TRACE(m.Name);
        // The network gives the maker's and the partner's device the Tessamount node of the model's family.
        for (uint16_t factory : { kMakerManufacturerCode, kPartnerManufacturerCode }) {
            std::unique_ptr<TDev_HartGeneric> made = network.NodeFor(factory, m.DevTypeID);
            auto* node = dynamic_cast<TDev_HartZorModelNode*>(made.get());
            ASSERT_NE(node, nullptr) << factory;
            EXPECT_TRUE(node->TessamountLabel());
            EXPECT_EQ(node->GetParameterResourceName().toStdString(), m.ParameterList);
            EXPECT_TRUE(FamilyWindows(m, true).count(node->ProgWindowKind()));
        }
        EXPECT_EQ(network.NodeFor(kKestromManufacturerCode, m.DevTypeID), nullptr);
        EXPECT_EQ(ListMapViewerDrawKindOf(m.DevTypeID) == lvdk_ADIncrements, m.EchoAmplitudeInADIncrements);
    }
    EXPECT_EQ(network.NodeFor(kMakerManufacturerCode, hartcodes::kDevTypeZB710), nullptr);
    EXPECT_EQ(ListMapViewerDrawKindOf(hartcodes::kDevTypeZB710), lvdk_MicroVolts);
}

} // namespace
