// The device-model table walked row by row: each model is found by its codes
// and name, its node factory (alone and through the network) makes a node of
// its family with its parameter list and echo pages, its programming-window
// kinds open windows of the right class, model and picture offscreen, and the
// pictures and the echo viewer follow the row; each row's programming window
// shows the row's own title, device page and info name, and the identity
// record names its type code as the row does. A made-up family member, a row
// not in the table, shows its own names and is the member its answers name.
// A new row is checked here without a line of its own.
#include "controls/ProgramPictures.h"
#include "core/HARTDeviceCodes.h"
#include "core/ParameterHolderV3.h"
#include "devices/DevZorModelNode.h"
#include "devices/DeviceModels.h"
#include "devices/HARTZorModelPrgWindowForm.h"
#include "devices/HARTZorP350PrgWindowForm.h"
#include "devices/ZorDeviceWindows.h"
#include "devices/ZorHARTNetwork.h"
#include "devices/ZorModelPrgRules.h"
#include "echomap/ListMapViewerRules.h"
#include "hart/DeviceIdentData.h"
#include "windows/DeviceInfoBoxFrame.h"

#include <QFile>
#include <QTreeWidget>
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
    for (int k = 0; k < ZorProgWindowKindCount(); ++k) {
        const auto kind = TZorProgWindowKind(k);
        SCOPED_TRACE(k);
        EXPECT_EQ(uses[kind], 1);
        EXPECT_FALSE(ZorProgWindowClassName(kind).isEmpty());
        classes.insert(ZorProgWindowClassName(kind));
    }
    EXPECT_EQ(classes.size(), ZorProgWindowKindCount());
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

// What a programming window shows of its model.
struct TShownNames {
    QString Title;
    QString DevicePage;
    QString InfoName;
    QString FactoryName;
};

TShownNames ShownNames(const THARTZorModelPrgWForm& w)
{
    TShownNames shown { w.windowTitle(), {}, w.fDeviceInfoBox->DeviceName(), w.fDeviceInfoBox->DeviceFactoryName() };
    const QList<QTreeWidgetItem*> pages = w.DevicePrgTreeView->findItems(
        QStringLiteral("Device ("), Qt::MatchStartsWith | Qt::MatchRecursive);
    if (pages.size() == 1)
        shown.DevicePage = pages.front()->text(0);
    return shown;
}

void ExpectShowsItsRow(const THARTZorModelPrgWForm& w, const TZorDeviceModel& m, bool tessamount)
{
    const TShownNames shown = ShownNames(w);
    EXPECT_EQ(shown.Title.toStdString(), m.ProgWindowTitleFor(tessamount));
    EXPECT_EQ(shown.DevicePage.toStdString(), std::string("Device (") + m.DevicePageNameFor(tessamount) + ")");
    EXPECT_EQ(shown.InfoName.toStdString(), m.InfoNameFor(tessamount));
    EXPECT_EQ(shown.FactoryName, tessamount ? QStringLiteral("Tessamount") : QStringLiteral("Zorvane"));
    EXPECT_EQ(w.fDeviceInfoBox->DevicePictureKind(), m.PictureFor(tessamount));
}

// The names each existing model has always shown: title, device page, info name.
struct TKnownNames {
    TZorPrgModel Model;
    bool Tessamount;
    const char* Title;
    const char* DevicePage;
    const char* InfoName;
};
const TKnownNames kKnownNames[] = {
    { TZorPrgModel::P350, false, "Zorvane - RX527 Dunmeri", "Device (RX527 - Dunmeri)", "RX-527" },
    { TZorPrgModel::PL350, false, "Zorvane - PL350 Dunmeri", "Device (PL350 - Dunmeri)", "PL-350" },
    { TZorPrgModel::PQ450, false, "Zorvane - RZ538 Dunmeri", "Device (RZ538 - Dunmeri)", "RZ-538" },
    { TZorPrgModel::KR610, false, "Zorvane - KR610 Kelvaro", "Device (KR610 - Kelvaro)", "KR610 - Kelvaro" },
    { TZorPrgModel::P350, true, "Tessamount - Y45 Non-Contact Radar", "Device (Y45 - Non-Contact Radar)", "Y45" },
    { TZorPrgModel::PL350, true, "Tessamount - Y45 Non-Contact Radar", "Device (Y45 - Non-Contact Radar)", "Y45" },
    { TZorPrgModel::PQ450, true, "Tessamount - Y45 Non-Contact Radar", "Device (Y45 - Non-Contact Radar)", "Y45" },
    { TZorPrgModel::KR610, true, "Tessamount - KR610 Kelvaro", "Device (KR610 - Kelvaro)", "KR610 - Kelvaro" },
};

TEST(DeviceModels, EachRowsProgrammingWindowShowsTheRowsNamesAndTheIdentityNamesItsCode)
{
    QSet<QString> titles;
    QSet<QString> infoNames;
    std::set<TZorProgWindowKind> kinds;
    for (const TZorDeviceModel& m : ZorDeviceModels()) {
        SCOPED_TRACE(m.Name);
        // The identity record (one layer below) names the row's type code as the row does.
        EXPECT_EQ(GetDeviceTypeStrByIDLabeling(m.DevTypeID, kMakerManufacturerCode).toStdString(), m.IdentityName);
        titles.insert(QString::fromLatin1(m.ProgWindowTitle));
        infoNames.insert(QString::fromLatin1(m.InfoName));
        for (bool tessamount : { false, true }) {
            SCOPED_TRACE(tessamount ? "Tessamount" : "Zorvane");
            const TZorProgWindowKind kind = m.ProgWindowFor(tessamount);
            EXPECT_LT(int(kind), ZorProgWindowKindCount());
            EXPECT_TRUE(kinds.insert(kind).second) << "a kind of its own";
            std::unique_ptr<THARTZorModelPrgWForm> w
                = TZorDeviceWindows::CreateModelProgWindow(kind, nullptr, nullptr, nullptr);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(int(w->Model()), int(m.Model));
            ExpectShowsItsRow(*w, m, tessamount);
        }
    }
    EXPECT_EQ(titles.size(), int(ZorDeviceModels().size())) << "no model shows another's title";
    EXPECT_EQ(infoNames.size(), int(ZorDeviceModels().size())) << "nor another's info name";
    EXPECT_EQ(int(kinds.size()), ZorProgWindowKindCount());
    EXPECT_EQ(ZorProgWindowKindCount(), 2 * int(ZorDeviceModels().size()));

    // The names the existing models have always shown stay.
    for (const TKnownNames& k : kKnownNames) {
        SCOPED_TRACE(k.Title);
        const TZorDeviceModel& m = ZorDeviceModel(k.Model);
        std::unique_ptr<THARTZorModelPrgWForm> w
            = TZorDeviceWindows::CreateModelProgWindow(m.ProgWindowFor(k.Tessamount), nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        const TShownNames shown = ShownNames(*w);
        EXPECT_EQ(shown.Title.toStdString(), k.Title);
        EXPECT_EQ(shown.DevicePage.toStdString(), k.DevicePage);
        EXPECT_EQ(shown.InfoName.toStdString(), k.InfoName);
    }
}

// A made-up member of the P350 family, not in the table: it borrows the
// PL350's built-in model and windows, and has names, identity and answers of
// its own (the maker's ZB710 type code, whose identity name is "ZB710").
bool IsMadeUpMember(const TZorFamilyAnswers& a)
{
    return a.SubTypeID != 0 && a.FeatureSubCode == 0x0500;
}

TZorDeviceModel MadeUpMemberRow()
{
    TZorDeviceModel m = ZorDeviceModel(TZorPrgModel::PL350);
    m.DevTypeID = hartcodes::kDevTypeZB710;
    m.ProgWindowTitle = "Zorvane - ZB710 Testrad";
    m.TessamountProgWindowTitle = "Tessamount - T71 Testrad";
    m.DevicePageName = "ZB710 - Testrad";
    m.TessamountDevicePageName = "T71 - Testrad";
    m.InfoName = "ZB-710";
    m.TessamountInfoName = "T71";
    m.IdentityName = "ZB710";
    m.IsFamilyMember = IsMadeUpMember;
    return m;
}

// Its window, made from its row as the family's windows are.
class MadeUpMemberWindow : public THARTZorP350PrgWForm {
public:
    MadeUpMemberWindow(const TZorDeviceModel& row, bool tessamount)
        : THARTZorP350PrgWForm(row, tessamount, nullptr, nullptr, nullptr, nullptr)
    {
    }
};

TEST(DeviceModels, AMadeUpFamilyMemberShowsItsOwnNamesAndIsTheMemberItsAnswersName)
{
    static const TZorDeviceModel madeUp = MadeUpMemberRow();
    EXPECT_EQ(GetDeviceTypeStrByIDLabeling(madeUp.DevTypeID, kMakerManufacturerCode).toStdString(), madeUp.IdentityName);
    for (bool tessamount : { false, true }) {
        SCOPED_TRACE(tessamount ? "Tessamount" : "Zorvane");
        MadeUpMemberWindow w(madeUp, tessamount);
        ExpectShowsItsRow(w, madeUp, tessamount);
    }

    // The family's node asks for the member the device's answers name, out of
    // a table with the made-up row ahead of the others.
    std::vector<TZorDeviceModel> rows { madeUp };
    rows.insert(rows.end(), ZorDeviceModels().begin(), ZorDeviceModels().end());
    const TZorDeviceModel& family = ZorDeviceModel(TZorPrgModel::P350);
    EXPECT_EQ(ZorFamilyMember(rows, family, { 1, 0x0500 }).ProgWindowTitle, madeUp.ProgWindowTitle);
    EXPECT_EQ(ZorFamilyMember(rows, family, { 1, 0 }).Model, TZorPrgModel::P350);
    EXPECT_EQ(ZorFamilyMember(rows, family, { 0, 0x0500 }).Model, TZorPrgModel::PL350);
    EXPECT_EQ(ZorFamilyMember(rows, family, { 1, 0x0120 }).Model, TZorPrgModel::PQ450);
    EXPECT_EQ(ZorFamilyMember(rows, ZorDeviceModel(TZorPrgModel::KR610), { 1, 0x0500 }).Model, TZorPrgModel::KR610);
}

TEST(DeviceModels, EveryAnswerOfAFamilyNamesExactlyOneOfItsMembers)
{
    for (const TZorDeviceModel& family : ZorDeviceModels()) {
        SCOPED_TRACE(family.Name);
        std::set<const TZorDeviceModel*> named;
        for (uint16_t subType : { 0, 1, 2, 0xFF, 0x100 })
            for (uint32_t feature = 0; feature <= 0xFFFF; ++feature) {
                const TZorFamilyAnswers answers { subType, uint16_t(feature) };
                int members = 0;
                for (const TZorDeviceModel& m : ZorDeviceModels())
                    if (m.CreateNode == family.CreateNode && m.IsFamilyMember && m.IsFamilyMember(answers))
                        ++members;
                if (family.IsFamilyMember) {
                    ASSERT_EQ(members, 1) << subType << " " << feature;
                }
                named.insert(&ZorFamilyMember(ZorDeviceModels(), family, answers));
            }
        // Each member is some device's.
        for (const TZorDeviceModel& m : ZorDeviceModels()) {
            if (m.CreateNode == family.CreateNode) {
                EXPECT_TRUE(named.count(&m)) << m.Name;
            }
        }
    }
}

} // namespace
