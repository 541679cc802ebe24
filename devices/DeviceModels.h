#pragma once
// One descriptor per model of the maker that this program serves (type code,
// name, built-in parameter list and model, pictures, programming windows,
// node factory, echo rules). Everything that depends on the model reads it:
// the network's node choice, the window factory, the offline parameter
// viewer, the device pictures and the echo viewer. A new model is a row here
// plus its windows. Kept light: the pictures' header includes it.
#include <QString>

#include <cstdint>
#include <memory>
#include <span>

class TBaseHARTNetwork;
class TDev_HartZorModelNode;
enum class TZorPrgModel : uint8_t;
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

// The model programming windows, one per model and label. The window factory
// maps each to its window class.
enum class TZorProgWindowKind : uint8_t {
    P350,
    PL350,
    PQ450,
    P350Tessamount,
    PL350Tessamount,
    PQ450Tessamount,
    KR610,
    KR610Tessamount
};
constexpr int kZorProgWindowKindCount = int(TZorProgWindowKind::KR610Tessamount) + 1;

struct TZorDeviceModel {
    TZorPrgModel Model;
    // The HART device-type code (hartcodes::kDevType…).
    uint8_t DevTypeID;
    // The model's name; also its built-in V3 model (TParameterHolderV3::LoadBuiltInModel).
    const char* Name;
    // The built-in flat parameter list of its node (a resource name).
    const char* ParameterList;
    // The echo pages of its family.
    TZorEchoModel EchoModel;
    // The echo viewer shows its amplitudes in AD increments, not microvolts.
    bool EchoAmplitudeInADIncrements;
    // A parameter file of the partner's device of this type fits the maker's list and back.
    bool PartnerFilesFit;
    TDevicePictureKind Picture;
    TDevicePictureKind TessamountPicture;
    TZorProgWindowKind ProgWindow;
    TZorProgWindowKind TessamountProgWindow;
    // The node of its family, not set up yet; the Tessamount label is the one
    // the network's nodes carry.
    std::unique_ptr<TDev_HartZorModelNode> (*CreateNode)(TBaseHARTNetwork* owner, int devID, int nodeID,
                                                         bool tessamount);

    TDevicePictureKind PictureFor(bool tessamount) const { return tessamount ? TessamountPicture : Picture; }
    TZorProgWindowKind ProgWindowFor(bool tessamount) const { return tessamount ? TessamountProgWindow : ProgWindow; }
};

// Every model, in the order the viewer offers them.
std::span<const TZorDeviceModel> ZorDeviceModels();
const TZorDeviceModel& ZorDeviceModel(TZorPrgModel model);
// By type code alone; null when no model has it.
const TZorDeviceModel* ZorDeviceModelByType(int devTypeID);
// The model a detected device calls for: the maker's or the partner's device
// of a model's type code; null for anything else.
const TZorDeviceModel* ZorDeviceModelOf(uint16_t factoryID, uint16_t devTypeID);
// The window class a kind stands for, as the log and the node name it.
QString ZorProgWindowClassName(TZorProgWindowKind kind);
