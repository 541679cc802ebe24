#pragma once
// One descriptor per model of the maker that this program serves: what differs
// between models (type code, names and captions, identity name, built-in
// parameter list and definitions file, pictures, programming-window classes,
// family-member rule, node factory, echo rules, what its windows do
// differently). The row is the model's key: everything that depends on the
// model reads it (the network's node choice, the family node's member, the
// window factory, the programming windows, the offline parameter viewer, the
// device pictures, the echo windows, the identity names below this layer).
// A new member of a family is a row here plus its two windows. Kept light:
// the pictures' header includes it.
#include <QString>

#include <cstdint>
#include <memory>
#include <span>

class TBaseHARTNetwork;
class TDev_HartZorModelNode;
enum class TZorEchoModel;

// The program's device pictures (info boxes); their files are the pictures' business.
enum TDevicePictureKind {
    dpk_None,
    dpk_ZorGeneric,
    dpk_P350,
    dpk_PL350,
    dpk_PQ450,
    dpk_KR610,
    dpk_TessamountY45,
    dpk_TessamountKR610,
    dpk_GenericHART
};

// What a device of a family answers that tells its member.
struct TZorFamilyAnswers {
    // The identity's device sub-type (0 while no engine has read it).
    uint16_t SubTypeID = 0;
    // The firmware feature sub-code of the factory identity tables (0 while unread).
    uint16_t FeatureSubCode = 0;
};

// What a model's windows do differently; the KR610's ways are flags here,
// never a compare with its name.
struct TZorModelFlags {
    // The old-generation table's values follow its unit changes from the start.
    bool AutoVMTConvertAtStart = false;
    // The V3 change and the old-to-V3 mirroring wait while a file load runs.
    bool LoadFileGuard = false;
    bool HasFlowMeasurementPage = false;
    bool HasTotalizer = false;
    bool HasSecondMeasConfigPage = false;
    bool HasSecondOutputsPage = false;
    bool HasFactoryIdentityControls = false;
    // The regional calculation systems beside metric and imperial.
    bool RegionalCalculationSystems = false;
    // The relay box also shows for hardware-code digit 7.
    bool RelayDigit7 = false;
    // The KR610's frames: outputs, tank/silo (with its message label), echo
    // list and map, error-mask captions.
    bool KR610Frames = false;
    // The interface threshold offset (P35) on the optimisation page.
    bool InterfaceThreshold = false;
    // The user unit 249 is tied to metres by parameter 7 (else the P350
    // family's m/h and ft/h pair).
    bool UserUnitPerMeter = false;
    // The simulation group follows the user level and the device's simulation
    // state; without it the overall-time line shows.
    bool SimulationGroupByLevel = false;
    // The device-reset group of the special page.
    bool DeviceResetGroup = false;
    // The factory-reset button sends the factory reset, not the selected command.
    bool FactoryResetOnly = false;
};

struct TZorDeviceModel {
    // The HART device-type code (hartcodes::kDevType…); one row per code.
    uint8_t DevTypeID;
    // The model's name.
    const char* Name;
    // Its built-in V3 model, resources/models/<DefinitionsFile>.xml
    // (TParameterHolderV3::LoadBuiltInModel); members whose definitions are
    // alike share one file.
    const char* DefinitionsFile;
    // The built-in flat parameter list of its node (a resource name).
    const char* ParameterList;
    // The echo pages of its family.
    TZorEchoModel EchoModel;
    // The echo viewer shows its amplitudes in AD increments, not microvolts.
    bool EchoAmplitudeInADIncrements;
    // The most points its linearisation table holds (a table of that many
    // goes without its closing point; more are not sent).
    int LinearisationPoints;
    // A parameter file of the partner's device of this type fits the maker's list and back.
    bool PartnerFilesFit;
    TDevicePictureKind Picture;
    TDevicePictureKind TessamountPicture;
    // The classes of its programming window under the maker's and Tessamount's
    // label, as the log names them; the window factory makes them from the
    // family's window table (devices_ui) by this row.
    const char* ProgWindowClass;
    const char* TessamountProgWindowClass;
    // The programming window's title, the device page's name ("Device (…)")
    // and the info box's device name, under the maker's and Tessamount's
    // label (the texts are translated in the window's context).
    const char* ProgWindowTitle;
    const char* TessamountProgWindowTitle;
    const char* DevicePageName;
    const char* TessamountDevicePageName;
    const char* InfoName;
    const char* TessamountInfoName;
    // The name the identity record gives its type code once identified; empty
    // where it names none. The identity record (hart/) learns it from the
    // rows (ZorRegisterModelTypes), it keeps no name of a model.
    const char* IdentityName;
    // Whether a device of the family answering so is this member; null in a
    // family of one. A rule names only its own member's answers: of the rules
    // that take a device, the one of the highest precedence names its member
    // (a member told by its firmware feature over those told by sub-type).
    bool (*IsFamilyMember)(const TZorFamilyAnswers& answers);
    int MemberRulePrecedence;
    // A "busy" answer means the device's local menu holds the remote mode
    // (the network tells the user so); the HART layer reads it through
    // ZorRegisterModelTypes.
    bool BusyMeansMenuLock;
    TZorModelFlags Flags;
    // The node of its family, not set up yet; the Tessamount label is the one
    // the network's nodes carry.
    std::unique_ptr<TDev_HartZorModelNode> (*CreateNode)(TBaseHARTNetwork* owner, int devID, int nodeID,
                                                         bool tessamount);

    TDevicePictureKind PictureFor(bool tessamount) const { return tessamount ? TessamountPicture : Picture; }
    const char* ProgWindowClassFor(bool tessamount) const { return tessamount ? TessamountProgWindowClass : ProgWindowClass; }
    const char* ProgWindowTitleFor(bool tessamount) const { return tessamount ? TessamountProgWindowTitle : ProgWindowTitle; }
    const char* DevicePageNameFor(bool tessamount) const { return tessamount ? TessamountDevicePageName : DevicePageName; }
    const char* InfoNameFor(bool tessamount) const { return tessamount ? TessamountInfoName : InfoName; }
};

// Every model, in the order the viewer offers them.
std::span<const TZorDeviceModel> ZorDeviceModels();
// By type code alone; null when no model has it.
const TZorDeviceModel* ZorDeviceModelByType(int devTypeID);
// The row of a code the program's own windows and nodes are made for. Such a
// code without a row is a fault of the program, never of a device: it stops
// there (the models test walks every window and node).
const TZorDeviceModel& ZorOwnModel(uint8_t devTypeID);
// The model a detected device calls for: the maker's or the partner's device
// of a model's type code; null for anything else.
const TZorDeviceModel* ZorDeviceModelOf(uint16_t factoryID, uint16_t devTypeID);
// The member of the row's family (rows with its node factory) a device
// answering so is, out of these rows: of the rules that take the answers, the
// one of the highest precedence (the first of those in the rows); the row
// itself in a family of one or when no rule takes them.
const TZorDeviceModel& ZorFamilyMember(std::span<const TZorDeviceModel> rows, const TZorDeviceModel& family,
                                       const TZorFamilyAnswers& answers);
// The row a device of the family is, out of these rows: the member its
// answers name, whatever type code of the family it gave (the codes are the
// family's, not a member's). Once it has answered (its factory tables read),
// CodesRow is the row of its type code where that is another member of the
// family: a remark for the log, never the window.
struct TZorCheckedMember {
    const TZorDeviceModel* Row = nullptr;
    const TZorDeviceModel* CodesRow = nullptr;
};
TZorCheckedMember ZorCheckedFamilyMember(std::span<const TZorDeviceModel> rows, const TZorDeviceModel& family,
                                         int typeCode, const TZorFamilyAnswers& answers, bool answered);
// Tells the HART layer the rows' identity names and busy rules
// (SetMakerModelTypeLookup). Done as the model layer's rows are linked in,
// and again by main() before anything is read; calling it twice does no harm.
void ZorRegisterModelTypes();
