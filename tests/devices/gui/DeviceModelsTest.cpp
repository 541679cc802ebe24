// The device-model table walked row by row: each model is found by its codes
// and name, its definitions file loads and no two files are alike, its node
// factory (alone and through the network) makes a node of its family with its
// parameter list and echo pages, its family's window table opens windows of
// the row's classes, model and picture offscreen, and the pictures and the
// echo viewer follow the row; each row's programming window shows the row's
// own title, device page and info name, the identity record names its type
// code as the row does, and the simulator has one device of its code. A
// made-up family member, a row not in the table, shows its own names and is
// the member its answers name. A new row is checked here without a line of
// its own.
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
#include "sim/SimTypes.h"
#include "tables/VMTContainerV3.h"
#include "devices/SimulatedModelRows.h"
#include "windows/DeviceInfoBoxFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

namespace {

using hartcodes::kKestromManufacturerCode;
using modelrows::AnsweredNode;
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

// The programming-window classes a node of this model's family may ask for.
std::set<std::string> FamilyWindows(const TZorDeviceModel& model, bool tessamount)
{
    std::set<std::string> classes;
    for (const TZorDeviceModel& m : ZorDeviceModels())
        if (m.CreateNode == model.CreateNode)
            classes.insert(m.ProgWindowClassFor(tessamount));
    return classes;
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
        EXPECT_EQ(&ZorOwnModel(m.DevTypeID), &m) << "by its code, as its windows and node name it";
        EXPECT_EQ(ZorDeviceModelByType(m.DevTypeID), &m);
        EXPECT_EQ(ZorDeviceModelOf(kMakerManufacturerCode, m.DevTypeID), &m);
        EXPECT_EQ(ZorDeviceModelOf(kPartnerManufacturerCode, m.DevTypeID), &m);
        EXPECT_EQ(ZorDeviceModelOf(kKestromManufacturerCode, m.DevTypeID), nullptr);
        EXPECT_EQ(ZorDeviceModelOf(0x26, m.DevTypeID), nullptr);
        TParameterHolderV3 builtIn;
        EXPECT_GT(builtIn.LoadBuiltInModel(QString::fromLatin1(m.DefinitionsFile)), 0) << "its definitions file";
    }
    EXPECT_EQ(names.size(), int(ZorDeviceModels().size()));
    EXPECT_EQ(codes.size(), ZorDeviceModels().size());
    EXPECT_EQ(ZorDeviceModelByType(hartcodes::kDevTypeZB710), nullptr) << "a maker's device without a model";
}

TEST(DeviceModels, EveryRowHasASimulatedDeviceOfItsCode)
{
    for (const TZorDeviceModel& m : ZorDeviceModels()) {
        int simulated = 0;
        for (size_t k = 0; k < std::size(sim::kSimModels); ++k)
            if (sim::IsMakerKind(sim::DeviceKind(k)) && sim::kSimModels[k].typeCode == m.DevTypeID) {
                ++simulated;
                EXPECT_EQ(sim::DeviceKindFromName(sim::kSimModels[k].name), sim::DeviceKind(k));
            }
        EXPECT_EQ(simulated, 1) << m.Name << ": one row in sim::kSimModels";
    }
}

TEST(DeviceModels, EveryDefinitionsFileIsARowsAndNoTwoAreAlike)
{
    std::set<std::string> used;
    for (const TZorDeviceModel& m : ZorDeviceModels())
        used.insert(m.DefinitionsFile);
    const QDir dir(QFileInfo(TParameterHolderV3::BuiltInModelPath(QStringLiteral("x"))).path());
    const QStringList files = dir.entryList({ QStringLiteral("*.xml") }, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    std::map<QByteArray, QString> contents;
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_TRUE(used.count(QFileInfo(f).completeBaseName().toStdString())) << "a file no row uses";
        QFile file(dir.filePath(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto [at, added] = contents.emplace(file.readAll(), f);
        EXPECT_TRUE(added) << "the same as " << at->second.toStdString() << ": the rows share one file";
    }
}

TEST(DeviceModels, EveryProgrammingWindowClassBelongsToOneModelAndLabel)
{
    std::map<std::string, int> uses;
    for (const TZorDeviceModel& m : ZorDeviceModels())
        for (bool tessamount : { false, true }) {
            ASSERT_NE(m.ProgWindowClassFor(tessamount), nullptr) << m.Name;
            EXPECT_STRNE(m.ProgWindowClassFor(tessamount), "") << m.Name;
            ++uses[m.ProgWindowClassFor(tessamount)];
        }
    for (const auto& [cls, count] : uses)
        EXPECT_EQ(count, 1) << cls;
    EXPECT_EQ(uses.size(), 2 * ZorDeviceModels().size());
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
            // The table holds what the engine's model row says its device holds.
            EXPECT_GT(m.LinearisationPoints, 1);
            EXPECT_EQ(engine->NewVMT_Table()->VMTable()->TableMaxSize(), engineModel->LinearisationPoints);
            EXPECT_TRUE(FamilyWindows(m, tessamount).count(node->ProgFormClass().toStdString()));
            EXPECT_EQ(node->ProgFormClass().toStdString(), node->DeviceModel().ProgWindowClassFor(tessamount));

            std::unique_ptr<THARTZorModelPrgWForm> w =
                TZorDeviceWindows::CreateModelProgWindow(m, tessamount, engine, nullptr, node->DeviceParameterHolder());
            ASSERT_NE(w, nullptr) << "the family's window table has the row";
            EXPECT_STREQ(w->metaObject()->className(), m.ProgWindowClassFor(tessamount));
            EXPECT_EQ(&w->Model(), &m);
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
            EXPECT_TRUE(FamilyWindows(m, true).count(node->ProgFormClass().toStdString()));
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
    uint8_t DevTypeID;
    bool Tessamount;
    const char* Title;
    const char* DevicePage;
    const char* InfoName;
};
const TKnownNames kKnownNames[] = {
    { hartcodes::kDevTypeP350, false, "Zorvane - RX527 Dunmeri", "Device (RX527 - Dunmeri)", "RX-527" },
    { hartcodes::kDevTypePL350, false, "Zorvane - PL350 Dunmeri", "Device (PL350 - Dunmeri)", "PL-350" },
    { hartcodes::kDevTypePQ450, false, "Zorvane - RZ538 Dunmeri", "Device (RZ538 - Dunmeri)", "RZ-538" },
    { hartcodes::kDevTypeKR610, false, "Zorvane - KR610 Kelvaro", "Device (KR610 - Kelvaro)", "KR610 - Kelvaro" },
    { hartcodes::kDevTypeP350, true, "Tessamount - Y45 Non-Contact Radar", "Device (Y45 - Non-Contact Radar)", "Y45" },
    { hartcodes::kDevTypePL350, true, "Tessamount - Y45 Non-Contact Radar", "Device (Y45 - Non-Contact Radar)", "Y45" },
    { hartcodes::kDevTypePQ450, true, "Tessamount - Y45 Non-Contact Radar", "Device (Y45 - Non-Contact Radar)", "Y45" },
    { hartcodes::kDevTypeKR610, true, "Tessamount - KR610 Kelvaro", "Device (KR610 - Kelvaro)", "KR610 - Kelvaro" },
};

TEST(DeviceModels, EachRowsProgrammingWindowShowsTheRowsNamesAndTheIdentityNamesItsCode)
{
    QSet<QString> titles;
    QSet<QString> infoNames;
    std::set<std::string> classes;
    for (const TZorDeviceModel& m : ZorDeviceModels()) {
        SCOPED_TRACE(m.Name);
        // The identity record (one layer below) names the row's type code as the row does.
        EXPECT_EQ(GetDeviceTypeStrByIDLabeling(m.DevTypeID, kMakerManufacturerCode).toStdString(), m.IdentityName);
        titles.insert(QString::fromLatin1(m.ProgWindowTitle));
        infoNames.insert(QString::fromLatin1(m.InfoName));
        for (bool tessamount : { false, true }) {
            SCOPED_TRACE(tessamount ? "Tessamount" : "Zorvane");
            EXPECT_TRUE(classes.insert(m.ProgWindowClassFor(tessamount)).second) << "a class of its own";
            std::unique_ptr<THARTZorModelPrgWForm> w
                = TZorDeviceWindows::CreateModelProgWindow(m, tessamount, nullptr, nullptr, nullptr);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(&w->Model(), &m);
            ExpectShowsItsRow(*w, m, tessamount);
        }
    }
    EXPECT_EQ(titles.size(), int(ZorDeviceModels().size())) << "no model shows another's title";
    EXPECT_EQ(infoNames.size(), int(ZorDeviceModels().size())) << "nor another's info name";
    EXPECT_EQ(classes.size(), 2 * ZorDeviceModels().size());

    // The names the existing models have always shown stay.
    for (const TKnownNames& k : kKnownNames) {
        SCOPED_TRACE(k.Title);
        const TZorDeviceModel& m = ZorOwnModel(k.DevTypeID);
        std::unique_ptr<THARTZorModelPrgWForm> w
            = TZorDeviceWindows::CreateModelProgWindow(m, k.Tessamount, nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        const TShownNames shown = ShownNames(*w);
        EXPECT_EQ(shown.Title.toStdString(), k.Title);
        EXPECT_EQ(shown.DevicePage.toStdString(), k.DevicePage);
        EXPECT_EQ(shown.InfoName.toStdString(), k.InfoName);
    }
}

// A made-up member of the P350 family, not in the table: it borrows the
// PL350's definitions file and windows, and has names, identity and answers of
// its own (the maker's ZB710 type code, whose identity name is "ZB710"); its
// rule names only its own firmware feature, as the PQ450's does.
bool IsMadeUpMember(const TZorFamilyAnswers& a)
{
    return a.FeatureSubCode == 0x0500;
}

TZorDeviceModel MadeUpMemberRow()
{
    TZorDeviceModel m = ZorOwnModel(hartcodes::kDevTypePL350);
    m.DevTypeID = hartcodes::kDevTypeZB710;
    m.ProgWindowTitle = "Zorvane - ZB710 Testrad";
    m.TessamountProgWindowTitle = "Tessamount - T71 Testrad";
    m.DevicePageName = "ZB710 - Testrad";
    m.TessamountDevicePageName = "T71 - Testrad";
    m.InfoName = "ZB-710";
    m.TessamountInfoName = "T71";
    m.IdentityName = "ZB710";
    m.IsFamilyMember = IsMadeUpMember;
    m.MemberRulePrecedence = ZorOwnModel(hartcodes::kDevTypePQ450).MemberRulePrecedence;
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
    const TZorDeviceModel& family = ZorOwnModel(hartcodes::kDevTypeP350);
    EXPECT_EQ(ZorFamilyMember(rows, family, { 1, 0x0500 }).ProgWindowTitle, madeUp.ProgWindowTitle);
    EXPECT_EQ(ZorFamilyMember(rows, family, { 0, 0x0500 }).ProgWindowTitle, madeUp.ProgWindowTitle);
    EXPECT_EQ(ZorFamilyMember(rows, family, { 1, 0 }).DevTypeID, hartcodes::kDevTypeP350);
    EXPECT_EQ(ZorFamilyMember(rows, family, { 0, 0x0140 }).DevTypeID, hartcodes::kDevTypePL350);
    EXPECT_EQ(ZorFamilyMember(rows, family, { 1, 0x0120 }).DevTypeID, hartcodes::kDevTypePQ450);
    EXPECT_EQ(ZorFamilyMember(rows, ZorOwnModel(hartcodes::kDevTypeKR610), { 1, 0x0500 }).DevTypeID,
              hartcodes::kDevTypeKR610);
    // Behind the table's rows it is still the member its answers name: no rule of another member excludes it.
    std::vector<TZorDeviceModel> behind(ZorDeviceModels().begin(), ZorDeviceModels().end());
    behind.push_back(madeUp);
    EXPECT_EQ(ZorFamilyMember(behind, family, { 1, 0x0500 }).ProgWindowTitle, madeUp.ProgWindowTitle);
}

TEST(DeviceModels, TheAnswersAloneChooseTheMemberTheTypeCodeIsOnlyARemark)
{
    static const TZorDeviceModel madeUp = MadeUpMemberRow();
    std::vector<TZorDeviceModel> rows { madeUp };
    rows.insert(rows.end(), ZorDeviceModels().begin(), ZorDeviceModels().end());
    const TZorDeviceModel& family = rows[1];
    ASSERT_EQ(family.DevTypeID, hartcodes::kDevTypeP350);
    const TZorFamilyAnswers p350 { 1, 0x0121 };
    struct Case {
        const char* What;
        int TypeCode;
        TZorFamilyAnswers Answers;
        bool Answered;
        uint8_t Row;
        int CodesRow; // the type code's row where it is another member, else 0
    };
    const Case cases[] = {
        { "agreeing", hartcodes::kDevTypeP350, p350, true, hartcodes::kDevTypeP350, 0 },
        { "a made-up member's code answering as a P350", hartcodes::kDevTypeZB710, p350, true,
          hartcodes::kDevTypeP350, hartcodes::kDevTypeZB710 },
        { "the PQ450's code answering as a P350", hartcodes::kDevTypePQ450, p350, true, hartcodes::kDevTypeP350,
          hartcodes::kDevTypePQ450 },
        { "the P350's code answering as a PQ450", hartcodes::kDevTypeP350, { 1, 0x0126 }, true,
          hartcodes::kDevTypePQ450, hartcodes::kDevTypeP350 },
        { "the P350's code answering as a PL350", hartcodes::kDevTypeP350, { 0, 0x0140 }, true,
          hartcodes::kDevTypePL350, hartcodes::kDevTypeP350 },
        { "before the answers, no remark", hartcodes::kDevTypeP350, { 0, 0 }, false, hartcodes::kDevTypePL350, 0 },
        { "a code of another family", hartcodes::kDevTypeKR610, p350, true, hartcodes::kDevTypeP350, 0 },
        { "a code without a row", 0x26, p350, true, hartcodes::kDevTypeP350, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const TZorCheckedMember m = ZorCheckedFamilyMember(rows, family, c.TypeCode, c.Answers, c.Answered);
        ASSERT_NE(m.Row, nullptr);
        EXPECT_EQ(int(m.Row->DevTypeID), int(c.Row));
        EXPECT_EQ(m.CodesRow ? int(m.CodesRow->DevTypeID) : 0, c.CodesRow);
    }
}

// A node of the family as after its identity (type code, sub-type) and, where
// read, its basic factory table (the firmware feature sub-code, whose bit 0
// the engine takes as the sub-type).
std::unique_ptr<TDev_HartZorModelNode> FamilyNode(int typeCode, uint16_t subType, std::optional<uint16_t> subCode)
{
    std::unique_ptr<TDev_HartZorModelNode> node = ZorOwnModel(hartcodes::kDevTypeP350).CreateNode(nullptr, 0, 1, false);
    if (!node->Setup())
        return nullptr;
    THART_ZorModelEngine* engine = node->ZorEngine();
    engine->DeviceIdentData()->SetTypeID(uint16_t(typeCode));
    engine->DeviceIdentData()->SetSubTypeID(subType);
    if (subCode) {
        engine->FactoryIDTables()->SetFWFeatureSubCode(*subCode);
        engine->FactoryIDTables()->SetBasicRead(true);
        engine->FactoryIDTables()->SetValid(true);
        engine->UpdateDevIdentFromFactoryIDTables();
    }
    return node;
}

// Type code x sub-code x sub-type -> window: the sub-code masked with 0x7F9
// equal to 0x120 is the PQ450, else a sub-type not 0 the P350, else the PL350,
// for each of the family's three type codes alike. The code only adds a remark.
TEST(DeviceModels, TheFormFollowsSubCodeAndSubTypeForEveryTypeCodeOfTheFamily)
{
    struct Answers {
        const char* What;
        uint16_t SubType;
        std::optional<uint16_t> SubCode; // none: the factory tables unread
        uint8_t Member;
    };
    const Answers answers[] = {
        { "unread, sub-type 0", 0, std::nullopt, hartcodes::kDevTypePL350 },
        { "unread, sub-type 1", 1, std::nullopt, hartcodes::kDevTypeP350 },
        { "unread, sub-type 3", 3, std::nullopt, hartcodes::kDevTypeP350 },
        { "0x0120", 0, 0x0120, hartcodes::kDevTypePQ450 },
        { "0x0126: bits 1 and 2 ignored", 0, 0x0126, hartcodes::kDevTypePQ450 },
        { "0xF920: bits 11-15 ignored", 0, 0xF920, hartcodes::kDevTypePQ450 },
        { "0x0124", 0, 0x0124, hartcodes::kDevTypePQ450 },
        { "0x0121: bit 0 compared", 0, 0x0121, hartcodes::kDevTypeP350 },
        { "0x0140", 0, 0x0140, hartcodes::kDevTypePL350 },
        { "0x0141", 0, 0x0141, hartcodes::kDevTypeP350 },
        { "0x0000", 1, 0x0000, hartcodes::kDevTypePL350 },
        { "0x0001", 0, 0x0001, hartcodes::kDevTypeP350 },
    };
    for (uint8_t typeCode : { hartcodes::kDevTypeP350, hartcodes::kDevTypePL350, hartcodes::kDevTypePQ450 })
        for (const Answers& a : answers) {
            SCOPED_TRACE(std::string(ZorOwnModel(typeCode).Name) + " code, " + a.What);
            const std::unique_ptr<TDev_HartZorModelNode> node = FamilyNode(typeCode, a.SubType, a.SubCode);
            ASSERT_NE(node, nullptr);
            const TZorDeviceModel& member = ZorOwnModel(a.Member);
            EXPECT_EQ(node->ProgFormClass().toStdString(), member.ProgWindowClass);
            EXPECT_EQ(std::string_view(node->DeviceModel().Name), std::string_view(member.Name));
            const bool remark = a.SubCode && typeCode != a.Member;
            EXPECT_EQ(!node->IdentityRemark().isEmpty(), remark) << node->IdentityRemark().toStdString();
        }
}

TEST(DeviceModels, ANodeWhoseCodeIsAnotherMembersOpensTheAnswersMemberAndLogsARemark)
{
    const std::unique_ptr<TDev_HartZorModelNode> node
        = AnsweredNode(ZorOwnModel(hartcodes::kDevTypePQ450), hartcodes::kDevTypePQ450, 0x0121);
    EXPECT_EQ(node->ProgFormClass(), QStringLiteral("THARTZorP350TessamountPrgWForm"));
    EXPECT_EQ(node->IdentityRemark(),
              QStringLiteral("The device's type code 163 is the PQ450's, but it answers as a P350: the P350's "
                             "windows open."));
    const std::unique_ptr<TDev_HartZorModelNode> agreeing
        = AnsweredNode(ZorOwnModel(hartcodes::kDevTypePQ450), hartcodes::kDevTypePQ450, 0x0124);
    EXPECT_EQ(agreeing->ProgFormClass(), QStringLiteral("THARTZorPQ450TessamountPrgWForm"));
    EXPECT_EQ(agreeing->IdentityRemark(), QString());
}

TEST(DeviceModels, EveryAnswerOfAFamilyNamesExactlyOneOfItsMembers)
{
    for (const TZorDeviceModel& family : ZorDeviceModels()) {
        SCOPED_TRACE(family.Name);
        std::set<const TZorDeviceModel*> named;
        for (uint16_t subType : { 0, 1, 2, 0xFF, 0x100 })
            for (uint32_t feature = 0; feature <= 0xFFFF; ++feature) {
                const TZorFamilyAnswers answers { subType, uint16_t(feature) };
                // Of the rules that take the answers, one alone has the highest precedence.
                std::map<int, int> takenAt;
                for (const TZorDeviceModel& m : ZorDeviceModels())
                    if (m.CreateNode == family.CreateNode && m.IsFamilyMember && m.IsFamilyMember(answers))
                        ++takenAt[m.MemberRulePrecedence];
                if (family.IsFamilyMember) {
                    ASSERT_FALSE(takenAt.empty()) << subType << " " << feature;
                    ASSERT_EQ(takenAt.rbegin()->second, 1) << subType << " " << feature;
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
