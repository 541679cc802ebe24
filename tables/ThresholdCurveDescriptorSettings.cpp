/*
 * Holds a threshold-curve description made of device words and four settings sets, and turns it
 * into an XML file and back. Saving builds the document with its header, writes the selected sets,
 * optionally packs the data element into Base64 and computes the CRC last. Loading runs the other
 * way: parse, check the CRC on the still packed data, unpack, read into a scratch object, and
 * assign that to the target once everything was read. The layers of the load share FLastLoadError,
 * so the text passed up to the caller comes from the deepest layer that had one.
 */
#include "tables/ThresholdCurveDescriptorSettings.h"

#include "core/Base64.h"
#include "core/CRC32Generator.h"
#include "tables/EchoXmlCrc.h"
#include "core/SafeFileSave.h"
#include "core/SafeFileRead.h"
#include "core/XmlHelpers.h"
#include "tables/EchoFileText.h"

#include "tables/ThresholdXmlRead.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

bool StrToModuleVersion(const QString& aText, TTCDSHVersionType& aVersion)
{
    const QStringList parts = aText.trimmed().split(QLatin1Char('.'));
    if (parts.size() < 3)
        return false;
    int v[4] = { 0, 0, 0, 0 };
    for (int i = 0; i < 3; ++i)
        if (parts[i].isEmpty() || !TryTextToInt(parts[i], v[i]))
            return false;
    // The fourth part is optional: "1.2.3.x" is still accepted, with build 0.
    if (parts.size() > 3 && !TryTextToInt(parts[3], v[3]))
        v[3] = 0;
    aVersion = { uint16_t(v[0]), uint16_t(v[1]), uint16_t(v[2]), uint16_t(v[3]) };
    return true;
}

// The build number is left out, so the default version {1, 2, 0, 0} is written as "1.2.0".
// StrToModuleVersion accepts that form and sets the build to 0.
QString ModuleVersionText(const TTCDSHVersionType& v)
{
    return QStringLiteral("%1.%2.%3").arg(v.MajorVer).arg(v.MinorVer).arg(v.ReleaseVer);
}

// ---------------------------------------------------------------- shared file pieces

namespace echoxml {

namespace {

bool IsText(pugi::xml_node n)
{
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

} // namespace

// Packs the element in place: the attributes are put aside, the bare element is printed, the
// attributes are put back, and the children give way to the Base64 text. The printed XML includes
// the element's own tag, which is why decoding yields a root whose children are the items.
bool EncodeItemsDataNode(pugi::xml_node aElement)
{
    if (!aElement)
        return false;
    // The element's XML without its attributes: they step aside while it is
    // printed, instead of printing a copy of the whole subtree.
    std::vector<std::pair<std::string, std::string>> attributes;
    // Names and values are copied into strings because the pointers pugixml hands out do not
    // outlive the removal of the attributes.
    for (pugi::xml_attribute a = aElement.first_attribute(); a; a = a.next_attribute())
        attributes.emplace_back(a.name(), a.value());
    aElement.remove_attributes();
    QByteArray xml;
    echotext::TByteSink sink(xml);
    // The raw format adds no indentation or line breaks, so the packed XML gains no whitespace
    // that was not in the tree.
    aElement.print(sink, "", pugi::format_raw, pugi::encoding_utf8);
    for (const auto& [name, value] : attributes)
        aElement.append_attribute(name.c_str()).set_value(value.c_str());
    // Must follow the print above, which still needs the children. With them gone, the Base64 text
    // becomes the element's sole content.
    aElement.remove_children();
    aElement.text().set(Base64Encode(xml).constData());
    return true;
}

// The returned node is a handle into aInto, so the caller must keep that document alive for as
// long as the node is used.
pugi::xml_node DecodeItemsData(pugi::xml_node aElement, pugi::xml_document& aInto)
{
    if (!aElement)
        return {};
    const char* text = aElement.text().get();
    const size_t size = std::strlen(text);
    if (size == 0)
        return {};
    QByteArray xml;
    // fromRawData wraps the element's text without copying it. That holds here because aElement is
    // not changed while the bytes are being decoded.
    if (!Base64Decode(QByteArray::fromRawData(text, qsizetype(size)), xml) || !ParseXml(aInto, xml))
        return {};
    return aInto.document_element();
}

// Swaps the Base64 text for the decoded items. An element with empty text is returned untouched,
// but one whose text does not decode has been emptied by the time false comes back, so the caller
// should not go on using its contents.
bool DecodeItemsDataNode(pugi::xml_node aElement)
{
    if (!aElement || !*aElement.text().get())
        return false;
    pugi::xml_document inner;
    // Decoding has to come before the two removals, since the Base64 text lives in the children
    // they delete.
    const pugi::xml_node decoded = DecodeItemsData(aElement, inner);
    aElement.remove_children();
    aElement.remove_attributes();
    if (!decoded)
        return false;
    // The items are copied because they belong to the local document, which ends with this
    // function. Text nodes between them are left behind.
    for (pugi::xml_node n = decoded.first_child(); n; n = n.next_sibling())
        if (!IsText(n))
            aElement.append_copy(n);
    return true;
}

// The checksum is taken while the CRC element is empty, since it cannot cover its own value;
// LoadFromBytes empties the element again before comparing. An empty result means the written
// bytes did not parse back, and callers treat that as a failed save.
QByteArray FinishWithCrc(pugi::xml_document& doc, pugi::xml_node aCrcElement)
{
    aCrcElement.remove_children();
    // The CRC of what a reader will see: our Base64 texts carry CR LF, which
    // every XML parser returns as LF.
    QByteArray bytes = XmlToBytes(doc);
    pugi::xml_document readBack;
    if (!ParseXml(readBack, bytes))
        return {};
    const QByteArray crc = TCRC32Core::GetXmlCRC32InHex(readBack).toLatin1();
    // The value also goes into the tree, so that the fallback below, which writes the whole
    // document again, carries it too.
    aCrcElement.text().set(crc.constData());
    // The only empty CRC element written is this one (texts and attributes
    // carry '<' escaped): fill it in place rather than writing the whole
    // document again.
    static const QByteArray kEmpty = QByteArrayLiteral("<CRC />");
    const qsizetype at = bytes.indexOf(kEmpty);
    // The shortcut needs exactly one match. With none, or with a second one, it would be unclear
    // which place to fill, so the document is written out from the tree instead.
    if (at < 0 || bytes.indexOf(kEmpty, at + 1) >= 0)
        return XmlToBytes(doc);
    return bytes.replace(at, kEmpty.size(), "<CRC>" + crc + "</CRC>");
}

bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, QString* why)
{
    return SaveFileSafely(fileName, bytes, why);
}

// A device with random access is rewound and read from its start, whatever its position was; a
// sequential one can only be read from where it stands. A null or unreadable device gives false.
bool ReadWholeDevice(QIODevice* aStream, QByteArray& bytes)
{
    // 256 * 1024 * 1024 = 268435456 bytes. The refusal text in LoadFromStream names this limit, so
    // change both together.
    constexpr qint64 kMaxFileSize = 256LL * 1024 * 1024;
    if (!aStream || !aStream->isReadable())
        return false;
    if (!aStream->isSequential() && !aStream->seek(0))
        return false;
    return ReadDeviceUpTo(aStream, kMaxFileSize, bytes);
}

void WriteCreation(pugi::xml_node aCreation)
{
    // Date and time come from one reading of the clock; two readings could fall on either side of
    // midnight and disagree.
    const TDateTime now = NowDateTime();
    WriteAttr(aCreation, "Date", FormatDateTime(QStringLiteral("yyyy.mm.dd"), now));
    WriteAttr(aCreation, "Time", FormatDateTime(QStringLiteral("h:mm:ss"), now));
}

} // namespace echoxml

// ---------------------------------------------------------------- settings set

namespace {

// The first limit runs from 0 to 4095 with both ends switched on. The second has just its lower
// end switched on, at the default minimum, and the third keeps the defaults of TThresholdLimit.
void SetLimitsOfFixedPoint(TThresholdSettingsItems* list, int id)
{
    TThresholdLimit<uint16_t> adc;
    adc.Max = 4095;
    adc.MaxCheckOn = true;
    adc.Min = 0;
    adc.MinCheckOn = true;
    TThresholdLimit<uint16_t> coarse;
    coarse.MinCheckOn = true;
    list->SetTHItemMaxMinValues(id, adc, coarse, TThresholdLimit<double>());
}

} // namespace

// Builds three main points with IDs 1 to 3 in group 1 and four mask points with IDs 4 to 7 in
// group 2. AddFixedPoints reads FTHGroupID, so each group ID must be set before its call; the set
// itself is left with group 2. The modified mark is cleared last, after the steps that change the
// set.
TTHSettingsType::TTHSettingsType(QObject* owner)
    : TBasePropertyHolderObj(owner)
    , FMainThresholdSettings(std::make_unique<TThresholdSettings>())
    , FMaskThresholdSettings(std::make_unique<TThresholdSettings>())
{
    SetTHGroupID(1);
    AddFixedPoints(FMainThresholdSettings.get(), 1, 3,
                   { QStringLiteral("Main threshold - Start Point"), QStringLiteral("Main threshold - Mid Point"),
                     QStringLiteral("Main threshold - End Point") });
    SetTHGroupID(2);
    const QString mask = QStringLiteral("Threshold mask item");
    AddFixedPoints(FMaskThresholdSettings.get(), 4, 4, { mask, mask, mask, mask });
    WriteModified(false);
}

TTHSettingsType::~TTHSettingsType() = default;

// captions must hold at least count entries, as it is indexed without a check. IDs run on from
// firstID: 4 and a count of 4 give 4, 5, 6 and 7.
void TTHSettingsType::AddFixedPoints(TThresholdSettings* s, int firstID, int count, const QStringList& captions)
{
    TThresholdSettingsItems* list = s->ThresholdSettingsItems();
    for (int i = 0; i < count; ++i) {
        list->AddNewItem(firstID + i, true, captions[i], FTHGroupID);
        // The limits are addressed by ID, so the point has to exist first.
        SetLimitsOfFixedPoint(list, firstID + i);
    }
    // The cap and the lock come after the loop so that they apply to later additions and not to
    // the points being set up here.
    list->SetMaxItemCount(count);
    list->LockAddingNewItem();
}

// Copies the contents into the set's own object and takes no ownership of v. With null or the
// set's own object nothing is copied, yet a change is still reported.
void TTHSettingsType::SetMainThresholdSettings(const TThresholdSettings* v)
{
    if (v && v != FMainThresholdSettings.get())
        FMainThresholdSettings->Assign(v);
    DoChanged();
}

void TTHSettingsType::SetMaskThresholdSettings(const TThresholdSettings* v)
{
    if (v && v != FMaskThresholdSettings.get())
        FMaskThresholdSettings->Assign(v);
    DoChanged();
}

// Copies into the fields directly and reports one change at the end, where the setters would go
// through SetField for each value. The target keeps its own two settings objects and has their
// contents replaced, so pointers obtained from it earlier stay valid.
bool TTHSettingsType::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TTHSettingsType*>(dest);
    if (!d)
        return false;
    d->FCaptionName = FCaptionName;
    d->FTHGroupID = FTHGroupID;
    d->FEnabled = FEnabled;
    std::copy(std::begin(FGainMultipliers), std::end(FGainMultipliers), std::begin(d->FGainMultipliers));
    d->FAut_width_rel = FAut_width_rel;
    d->FAut_height_rel = FAut_height_rel;
    d->FAut_width_abs = FAut_width_abs;
    d->FAut_height_abs = FAut_height_abs;
    d->FMainThresholdSettings->Assign(FMainThresholdSettings.get());
    d->FMaskThresholdSettings->Assign(FMaskThresholdSettings.get());
    d->FValid = FValid;
    d->DoChanged();
    return true;
}

// ---------------------------------------------------------------- descriptor

TBaseThresholdCurveDescriptorSettings::TBaseThresholdCurveDescriptorSettings(QObject* owner)
    : TBasePropertyHolderObj(owner)
{
    // Indexed by TSetType, so the order must follow that enum. These captions are not the element
    // names used in the file; those stand in kSetElementName.
    static const char* const kCaptions[4] = { "CurrentActiveSet", "FactoryDefaultSet", "CalSet", "UserSet" };
    for (int i = 0; i < 4; ++i) {
        FSets[i] = std::make_unique<TTHSettingsType>();
        FSets[i]->SetCaptionName(QString::fromLatin1(kCaptions[i]));
        // Setting the caption counts as a change, so the mark is cleared after it.
        FSets[i]->SetModified(false);
    }
}

TBaseThresholdCurveDescriptorSettings::~TBaseThresholdCurveDescriptorSettings() = default;

double TBaseThresholdCurveDescriptorSettings::GainOf(const TTHSettingsType* s) const
{
    if (!s || FGain > 3)
        return 1.0;
    const double g = s->GainMultiplier(FGain);
    return g == 0.0 ? 1.0 : g;
}

// Copies the multipliers, the Aut_ values and both point lists. Valid, caption, group ID and the
// enabled flag of the target stay as they are, unlike with Assign, so a user set filled from the
// active one keeps its own caption.
bool TBaseThresholdCurveDescriptorSettings::CopySet(TTHSettingsType* from, TTHSettingsType* to)
{
    if (!from || !to)
        return false;
    to->BeginUpdate();
    for (int i = 0; i < 4; ++i)
        to->SetGainMultiplier(i, from->GainMultiplier(i));
    to->SetAut_width_rel(from->Aut_width_rel());
    to->SetAut_height_rel(from->Aut_height_rel());
    to->SetAut_width_abs(from->Aut_width_abs());
    to->SetAut_height_abs(from->Aut_height_abs());
    to->SetMainThresholdSettings(from->MainThresholdSettings());
    to->SetMaskThresholdSettings(from->MaskThresholdSettings());
    to->EndUpdate();
    DoChanged();
    return true;
}

// Copies the device words and all four sets. The results of the last load or save (counts,
// version, CRC flag, error texts) stay with each object, which is why LoadFromBytes carries the
// item count over by hand.
bool TBaseThresholdCurveDescriptorSettings::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TBaseThresholdCurveDescriptorSettings*>(dest);
    if (!d)
        return false;
    d->FDistanceUnitCode = FDistanceUnitCode;
    d->FInitedValue = FInitedValue;
    d->FTxPkAmplitude = FTxPkAmplitude;
    d->FGain = FGain;
    d->FFix = FFix;
    d->FThresholdOffsetValue = FThresholdOffsetValue;
    for (int i = 0; i < 4; ++i)
        d->FSets[i]->Assign(FSets[i].get());
    d->FValid = FValid;
    d->DoChanged();
    return true;
}

namespace {

// Writing and reading order: calibration, user, factory default, current active.
constexpr TSetType kSetOrder[4] = { tSType_CalSet, tSType_UserSet, tSType_FactDefSet, tSType_CActiveSet };
// Indexed by TSetType and not by the position in kSetOrder: the first pass over kSetOrder has
// tSType_CalSet, value 2, and so picks "CalSettingsSet".
const char* const kSetElementName[4] = { "CurrentActiveSet", "FactoryDefaultSettingsSet", "CalSettingsSet",
                                         "UserSettingsSet" };

// Counts the lowest four bits and ignores those above: 0x0D is 1101 in binary and gives 3.
int CountSets(TSetTypes s)
{
    int n = 0;
    for (int i = 0; i < 4; ++i)
        n += (s >> i) & 1;
    return n;
}

// Gives free functions, static methods and lambdas one common translation context.
QString TrThresholdCurveDescriptorSettings(const char* s)
{
    return QCoreApplication::translate("ThresholdCurveDescriptorSettings", s);
}

} // namespace

// Both point blocks are appended to e as they are written. When the main block fails, the mask
// block is not started and e keeps what it has received so far, so false means the element is
// incomplete.
bool TBaseThresholdCurveDescriptorSettings::AddTHSettingsSetToXMLNode(pugi::xml_node e, const TTHSettingsType* s)
{
    if (!e || !s)
        return false;
    // The multipliers, the absolute width, the offset and the points'
    // distances are 4-byte floats in the device: written in their shortest
    // form whatever text they were read from.
    WriteAttr(e, "Valid", s->Valid());
    WriteAttr(e, "CaptionName", s->CaptionName());
    WriteAttr(e, "THGroupID", s->THGroupID());
    WriteAttr(e, "Enabled", s->Enabled());
    WriteSingleAttr(e, "GainMultipliers1", s->GainMultiplier(0));
    WriteSingleAttr(e, "GainMultipliers2", s->GainMultiplier(1));
    WriteSingleAttr(e, "GainMultipliers3", s->GainMultiplier(2));
    WriteSingleAttr(e, "GainMultipliers4", s->GainMultiplier(3));
    WriteAttr(e, "Aut_width_rel", s->Aut_width_rel());
    WriteAttr(e, "Aut_height_rel", s->Aut_height_rel());
    WriteSingleAttr(e, "Aut_width_abs", s->Aut_width_abs());
    WriteAttr(e, "Aut_height_abs", s->Aut_height_abs());
    const TThresholdSettings* main = s->MainThresholdSettings();
    if (!main->GetThresholdSettingsItemsValuesInXmlNode(e.append_child("MainThresholdSettings"), main->ThresholdSettingsItems()))
        return false;
    const TThresholdSettings* mask = s->MaskThresholdSettings();
    return mask->GetThresholdSettingsItemsValuesInXmlNode(e.append_child("MaskThresholdSettings"), mask->ThresholdSettingsItems());
}

bool TBaseThresholdCurveDescriptorSettings::GetTHSettingsSetFromXMLNode(pugi::xml_node e, TTHSettingsType* aSet,
                                                                        bool aCopyDataToDirect)
{
    return GetTHSettingsSetFromXMLNode(e, aSet, aCopyDataToDirect, nullptr);
}

// With aCopyDataToDirect the values go straight into aSet, and a failure can leave it partly
// changed. Without it they go into a scratch set that replaces aSet once the reading has
// succeeded. One of the two point blocks is enough, but each block present must load.
bool TBaseThresholdCurveDescriptorSettings::GetTHSettingsSetFromXMLNode(pugi::xml_node e, TTHSettingsType* aSet,
                                                                        bool aCopyDataToDirect, QString* aWhy)
{
    if (!e || !aSet)
        return false;
    // Puts the element's name in front of the problem, as in: set "CalSettingsSet": it holds no
    // threshold points. It returns false so that callers can report and leave in one statement.
    auto refused = [&](const QString& problem) {
        if (aWhy)
            *aWhy = TrThresholdCurveDescriptorSettings("set \"%1\": %2").arg(QLatin1String(e.name()), problem);
        return false;
    };
    std::unique_ptr<TTHSettingsType> scratch;
    if (!aCopyDataToDirect) {
        scratch = std::make_unique<TTHSettingsType>();
        // The constructor locks both lists after adding its fixed points. The scratch set is
        // opened again so that the lock does not stop points coming from the file.
        scratch->MainThresholdSettings()->ThresholdSettingsItems()->UnLockAddingNewItem();
        scratch->MaskThresholdSettings()->ThresholdSettingsItems()->UnLockAddingNewItem();
    }
    TTHSettingsType* t = scratch ? scratch.get() : aSet;
    t->BeginUpdate();
    // Pairs BeginUpdate with EndUpdate on each of the early returns below. The guard is declared
    // after scratch and is therefore destroyed first, so t still exists when it runs.
    const auto endUpdate = qScopeGuard([t] { t->EndUpdate(); });
    thresholdxml::TStrictReader r(e);
    r.Read<bool>("Valid", [&](bool v) { t->SetValid(v); });
    r.Read<QString>("CaptionName", [&](const QString& v) { t->SetCaptionName(v); });
    r.Read<int32_t>("THGroupID", [&](int32_t v) { t->SetTHGroupID(v); });
    r.Read<bool>("Enabled", [&](bool v) { t->SetEnabled(v); });
    static const char* const kGain[4] = { "GainMultipliers1", "GainMultipliers2", "GainMultipliers3", "GainMultipliers4" };
    for (int i = 0; i < 4; ++i)
        r.Read<double>(kGain[i], [&](double v) { t->SetGainMultiplier(i, v); });
    r.Read<uint16_t>("Aut_width_rel", [&](uint16_t v) { t->SetAut_width_rel(v); });
    r.Read<uint16_t>("Aut_height_rel", [&](uint16_t v) { t->SetAut_height_rel(v); });
    r.Read<double>("Aut_width_abs", [&](double v) { t->SetAut_width_abs(v); });
    r.Read<uint16_t>("Aut_height_abs", [&](uint16_t v) { t->SetAut_height_abs(v); });
    // One check covers all the reads above, and it comes before any point block is touched.
    if (r.Failed())
        return refused(r.Problem());
    bool result = false;
    bool anyBlock = false;
    bool failed = false;
    for (auto [name, settings] : { std::pair { "MainThresholdSettings", t->MainThresholdSettings() },
                                   std::pair { "MaskThresholdSettings", t->MaskThresholdSettings() } }) {
        pugi::xml_node block = e.child(name);
        if (!block || failed)
            continue;
        anyBlock = true;
        result = settings->LoadThresholdSettingsItemsValuesFromXmlNode(block, settings->ThresholdSettingsItems(),
                                                                       aCopyDataToDirect);
        failed = !result;
        // A block that gives its own reason ends the load here. One that fails without a reason
        // sets failed, which skips the remaining block and leads to the general message below.
        if (failed && !settings->LastLoadError().isEmpty())
            return refused(QStringLiteral("%1, %2").arg(QLatin1String(name), settings->LastLoadError()));
    }
    if (!anyBlock)
        return refused(TrThresholdCurveDescriptorSettings("it holds no threshold points"));
    if (!result)
        return refused(TrThresholdCurveDescriptorSettings("its threshold points could not be read"));
    if (result && scratch) {
        aSet->BeginUpdate();
        // Replaces every field that AssignTo copies. An attribute that never reached the scratch
        // set therefore arrives as the constructor's default and not as aSet's earlier value.
        aSet->Assign(scratch.get());
        aSet->EndUpdate();
    }
    return result;
}

bool TBaseThresholdCurveDescriptorSettings::GetThresholdCurveDescriptorSettingsInXmlNode(pugi::xml_node e,
                                                                                         TSetTypes aGetSetSettings) const
{
    if (!e)
        return false;
    WriteAttr(e, "InitedValue", FInitedValue);
    WriteAttr(e, "TxPkAmplitude", FTxPkAmplitude);
    WriteAttr(e, "Gain", FGain);
    WriteAttr(e, "Fix", FFix);
    WriteSingleAttr(e, "ThresholdOffset", FThresholdOffsetValue);
    WriteAttr(e, "Valid", FValid);
    WriteAttr(e, "DistUnitCode", FDistanceUnitCode);
    // The sets are written in the order of kSetOrder, whatever their bit order: a selection of
    // 0x0A, bits 1 and 3, writes the user set first and the factory default set second.
    for (TSetType t : kSetOrder)
        if (aGetSetSettings & SetTypeBit(t))
            AddTHSettingsSetToXMLNode(e.append_child(kSetElementName[t]), FSets[t].get());
    return true;
}

// Reads the device words first and then the sets present in e; at least one set is required. Error
// texts go to this object even when the values go to a scratch one, because the scratch object is
// gone when the caller asks.
bool TBaseThresholdCurveDescriptorSettings::LoadThresholdCurveDescriptorSettingsFromXmlNode(pugi::xml_node e,
                                                                                            bool aCopyDataToDirect)
{
    if (!e)
        return false;
    std::unique_ptr<TBaseThresholdCurveDescriptorSettings> scratch;
    if (!aCopyDataToDirect)
        scratch = std::make_unique<TBaseThresholdCurveDescriptorSettings>();
    TBaseThresholdCurveDescriptorSettings* t = scratch ? scratch.get() : this;
    // Closed by hand at the end of the function. A return added in between would have to call
    // EndUpdate on t first.
    t->BeginUpdate();
    FLastLoadError.clear();
    thresholdxml::TStrictReader r(e);
    r.Read<uint8_t>("DistUnitCode", [&](uint8_t v) { t->SetDistanceUnitCode(v); });
    r.Read<bool>("Valid", [&](bool v) { t->SetValid(v); });
    r.Read<uint16_t>("InitedValue", [&](uint16_t v) { t->SetInitedValue(v); });
    r.Read<uint16_t>("TxPkAmplitude", [&](uint16_t v) { t->SetTxPkAmplitude(v); });
    r.Read<uint16_t>("Gain", [&](uint16_t v) { t->SetGain(v); });
    r.Read<uint16_t>("Fix", [&](uint16_t v) { t->SetFix(v); });
    r.Read<double>("ThresholdOffset", [&](double v) { t->SetThresholdOffsetValue(v); });
    bool result = false;
    if (r.Failed())
        FLastLoadError = QStringLiteral("%1: %2").arg(QLatin1String(e.name()), r.Problem());
    bool anySet = false;
    for (TSetType st : kSetOrder) {
        pugi::xml_node s = e.child(kSetElementName[st]);
        // After a bad device word no set is read, so result stays false and the word's error text
        // is kept.
        if (!s || r.Failed())
            continue;
        anySet = true;
        result = GetTHSettingsSetFromXMLNode(s, t->FSets[st].get(), aCopyDataToDirect, &FLastLoadError);
        // Stopping at the first bad set matters: the next one would overwrite result, and a good
        // set could hide the failure.
        if (!result)
            break;
    }
    if (!r.Failed() && !anySet)
        FLastLoadError = TrThresholdCurveDescriptorSettings("it holds no threshold settings set");
    else if (!result && FLastLoadError.isEmpty())
        FLastLoadError = TrThresholdCurveDescriptorSettings("a threshold settings set could not be read");
    if (result && scratch) {
        BeginUpdate();
        Assign(scratch.get());
        EndUpdate();
    }
    t->EndUpdate();
    return result;
}

// The values come from aSaveTCDSettings, while this object merely records the count; SaveToBytes
// passes the same object for both. The count is zeroed first so that a failure does not leave the
// number of an earlier save.
bool TBaseThresholdCurveDescriptorSettings::GetThresholdCurveDescriptorSettingsInXmlNode(
    pugi::xml_node aXmlRootItem, const TBaseThresholdCurveDescriptorSettings* aSaveTCDSettings,
    TSetTypes aGetSetSettings)
{
    FLastSavedItemCount = 0;
    if (!aXmlRootItem || !aSaveTCDSettings)
        return false;
    pugi::xml_node wrap = aXmlRootItem.append_child("ThresholdCurveDescriptorSettings");
    const int count = CountSets(aGetSetSettings);
    WriteAttr(wrap, "DataCount", count);
    const bool ok = aSaveTCDSettings->GetThresholdCurveDescriptorSettingsInXmlNode(wrap.append_child("ThCDSettingsData"),
                                                                                  aGetSetSettings);
    if (ok)
        FLastSavedItemCount = count;
    return ok;
}

// Fills aLoadTCDSettings, but keeps the error text and the item count in this object. The two may
// be the same object, as in LoadFromBytes.
bool TBaseThresholdCurveDescriptorSettings::LoadThresholdCurveDescriptorSettingsFromXmlNode(
    pugi::xml_node aXmlRootItem, TBaseThresholdCurveDescriptorSettings* aLoadTCDSettings, bool aCopyDataToDirect)
{
    FLastLoadedItemCount = 0;
    if (!aXmlRootItem || !aLoadTCDSettings)
        return false;
    pugi::xml_node wrap = aXmlRootItem.child("ThresholdCurveDescriptorSettings");
    int count = 0;
    if (!wrap) {
        FLastLoadError = TrThresholdCurveDescriptorSettings("its threshold settings (\"ThresholdCurveDescriptorSettings\") are missing");
        return false;
    }
    // A missing count and an unreadable one are refused alike, before any data is read.
    if (!wrap.attribute("DataCount") || !ReadAttr(wrap, "DataCount", count)) {
        FLastLoadError = TrThresholdCurveDescriptorSettings("its set count %1 is no number")
                             .arg(QuotedXmlAttribute(wrap, "DataCount"));
        return false;
    }
    bool ok;
    if (pugi::xml_node data = wrap.child("ThCDSettingsData")) {
        aLoadTCDSettings->BeginUpdate();
        ok = aLoadTCDSettings->LoadThresholdCurveDescriptorSettingsFromXmlNode(data, aCopyDataToDirect);
        aLoadTCDSettings->EndUpdate();
        // The inner load left its reason in the object it filled, so it is fetched from there.
        FLastLoadError = aLoadTCDSettings->FLastLoadError;
    } else {
        // A missing data element fits a count of 0 and nothing else.
        ok = count == 0;
        if (!ok)
            FLastLoadError = TrThresholdCurveDescriptorSettings("its set count %1 announces sets, but it holds none")
                                 .arg(QuotedXmlAttribute(wrap, "DataCount"));
    }
    if (ok)
        FLastLoadedItemCount = count;
    return ok;
}

// An empty selection is widened to all four sets. The data is packed before the CRC is computed,
// so the checksum covers the Base64 text and not the plain items; a loader has to compare it
// before unpacking.
QByteArray TBaseThresholdCurveDescriptorSettings::SaveToBytes(TSetTypes aSaveGetSetSettings, bool aDataEncode)
{
    if (aSaveGetSetSettings == 0)
        aSaveGetSetSettings = kAllSetTypes;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("ThresholdCurveDSettingsDataBlock");
    pugi::xml_node header = root.append_child("Header");
    header.append_child("VersionInfo").text().set(ModuleVersionStr().toStdString().c_str());
    echoxml::WriteCreation(header.append_child("Creation"));
    pugi::xml_node crc = header.append_child("CRC");
    if (aDataEncode)
        WriteAttr(header.append_child("Encoded"), "Encoded", true);
    pugi::xml_node data = root.append_child("THCDSRoot");
    if (!GetThresholdCurveDescriptorSettingsInXmlNode(data, this, aSaveGetSetSettings))
        return {};
    if (aDataEncode)
        echoxml::EncodeItemsDataNode(data);
    return echoxml::FinishWithCrc(doc, crc);
}

int32_t TBaseThresholdCurveDescriptorSettings::SaveToStream(QIODevice* aStream, TSetTypes aSaveGetSetSettings,
                                                            bool aDataEncode)
{
    if (!aStream)
        return 0;
    const QByteArray bytes = SaveToBytes(aSaveGetSetSettings, aDataEncode);
    // A short write counts as a failure, although part of the bytes may already be in the stream.
    if (bytes.isEmpty() || aStream->write(bytes) != bytes.size())
        return 0;
    return FLastSavedItemCount;
}

int32_t TBaseThresholdCurveDescriptorSettings::SaveToFile(const QString& aFileNameWithPath,
                                                          TSetTypes aSaveGetSetSettings, bool aIfFileExitOwerWrite,
                                                          bool aDataEncode)
{
    FLastSaveError.clear();
    // An existing target is refused before any bytes are built unless overwriting was asked for.
    if (aFileNameWithPath.isEmpty() || (SaveTargetExists(aFileNameWithPath) && !aIfFileExitOwerWrite))
        return 0;
    const QByteArray bytes = SaveToBytes(aSaveGetSetSettings, aDataEncode);
    if (bytes.isEmpty() || !echoxml::WriteFileAtomically(aFileNameWithPath, bytes, &FLastSaveError))
        return 0;
    return FLastSavedItemCount;
}

// The order of the steps is fixed: the CRC is compared while the data is still packed, as it was
// when saved, and unpacking follows. A file that announces 0 sets also returns 0; LastLoadError is
// empty then, which tells it from a refusal.
int32_t TBaseThresholdCurveDescriptorSettings::LoadFromBytes(const QByteArray& bytes, bool aCheckCRCAtLoad,
                                                             bool aCopyDataToDirect)
{
    FLastLoadedCRCIsError = false;
    FLastLoadError.clear();
    pugi::xml_document doc;
    QString parseError;
    if (!ParseXml(doc, bytes, &parseError)) {
        FLastLoadError = TrThresholdCurveDescriptorSettings("it is no XML document (%1)").arg(parseError);
        return 0;
    }
    pugi::xml_node root = doc.child("ThresholdCurveDSettingsDataBlock");
    pugi::xml_node header = root.child("Header");
    if (!root || !header) {
        FLastLoadError = TrThresholdCurveDescriptorSettings("it is no threshold settings file");
        return 0;
    }
    TTCDSHVersionType version;
    // An unreadable version does not stop the load; it is recorded as 0.0.0.
    if (!StrToModuleVersion(QString::fromUtf8(header.child("VersionInfo").text().get()), version))
        version = {};
    FLastLoadedModuleVersion = version;
    pugi::xml_node crc = header.child("CRC");
    const QString crcText = QString::fromUtf8(crc.text().get()).trimmed();
    const uint32_t stored = TCRC32Core::HexToLongword(crcText);
    // The stored value has been taken out above. The element is emptied because FinishWithCrc
    // computed the checksum with it empty.
    crc.remove_children();
    bool encoded = false;
    if (pugi::xml_node enc = header.child("Encoded"))
        encoded = ReadAttr(enc, "Encoded", encoded) && encoded;
    // With checking on, a file without a CRC text is refused just like one whose CRC differs.
    if (aCheckCRCAtLoad && (crcText.isEmpty() || !echoxml::XmlCRC32Matches(doc, stored))) {
        FLastLoadedCRCIsError = true;
        FLastLoadedModuleVersion = {};
        FLastLoadError = TrThresholdCurveDescriptorSettings("its checksum (CRC) does not match its contents");
        return 0;
    }
    // All or nothing: read into a scratch copy, take it over only when whole.
    TBaseThresholdCurveDescriptorSettings scratch;
    // In this mode the scratch copy starts from the current values, so what the file does not
    // mention is kept. Otherwise it starts from the constructor's defaults.
    if (aCopyDataToDirect)
        scratch.Assign(this);
    pugi::xml_node data = root.child("THCDSRoot");
    QString why;
    if (!data)
        why = TrThresholdCurveDescriptorSettings("its threshold data (\"THCDSRoot\") are missing");
    else if (encoded && !echoxml::DecodeItemsDataNode(data))
        why = TrThresholdCurveDescriptorSettings("its encoded threshold data cannot be decoded");
    else if (!scratch.LoadThresholdCurveDescriptorSettingsFromXmlNode(data, &scratch, aCopyDataToDirect))
        why = scratch.FLastLoadError.isEmpty() ? TrThresholdCurveDescriptorSettings("its threshold data cannot be read")
                                               : scratch.FLastLoadError;
    if (!why.isEmpty()) {
        FLastLoadedModuleVersion = {};
        FLastLoadError = why;
        return 0;
    }
    BeginUpdate();
    Assign(&scratch);
    EndUpdate();
    FLastLoadedItemCount = scratch.LastLoadedItemCount();
    return FLastLoadedItemCount;
}

// Reads the whole device first and hands the bytes on, so a read failure leaves the current
// settings as they were.
int32_t TBaseThresholdCurveDescriptorSettings::LoadFromStream(QIODevice* aStream, bool aCheckCRCAtLoad,
                                                              bool aCopyDataToDirect)
{
    QByteArray bytes;
    if (!echoxml::ReadWholeDevice(aStream, bytes)) {
        FLastLoadError = TrThresholdCurveDescriptorSettings("it cannot be read whole (unreadable, or larger than 256 MB)");
        return 0;
    }
    return LoadFromBytes(bytes, aCheckCRCAtLoad, aCopyDataToDirect);
}

int32_t TBaseThresholdCurveDescriptorSettings::LoadFromFile(const QString& aFileNameWithPath, bool aCheckCRCAtLoad)
{
    // A threshold settings file holds a few kilobytes.
    constexpr qint64 kMaxThresholdFileBytes = 16LL * 1024 * 1024;
    // Cleared here as well because LoadFromBytes, which also clears it, is not reached when the
    // file cannot be read.
    FLastLoadError.clear();
    // A named pipe or a device is refused without being waited on.
    QByteArray bytes;
    if (ReadFileWhole(aFileNameWithPath, kMaxThresholdFileBytes, bytes, &FLastLoadError) != TFileReadRefusal::None)
        return 0;
    // Passing true makes the load start from the current values, as described for the scratch copy
    // in LoadFromBytes.
    return LoadFromBytes(bytes, aCheckCRCAtLoad, true);
}
