/*
 * Translates manufacturer and device type codes to names and back, packs text into six-bit
 * characters, and keeps the identity record of a device. The plain and the Labeling functions
 * share their search code, but the Labeling ones use another manufacturer table and also know
 * identified types and the models. Model names come from a lookup that has to be installed with
 * SetMakerModelTypeLookup first. In the record, code setters can fill in the names and name
 * setters can find the codes, depending on the two autofind flags. Reported changes pass through
 * DoChanged, which marks the record valid.
 */
#include "hart/DeviceIdentData.h"

#include "core/HARTDeviceCodes.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <span>
#include <utility>

namespace {

struct TCodeName {
    uint16_t Code;
    const char* Name;
};

// Only the firms this program names itself; every other code shows in decimal.
constexpr TCodeName kFactoryNames[] = {
    { hartcodes::kMakerManufacturerCode, "ZORVANE" },
    { hartcodes::kKestromManufacturerCode, "Kestrom" },
};
// The maker's code carries another name here than in kFactoryNames, and the partner's code is
// named only in this table.
constexpr TCodeName kFactoryNamesLabeling[] = {
    { hartcodes::kMakerManufacturerCode, "Tessamount" },
    { hartcodes::kKestromManufacturerCode, "Kestrom" },
    { hartcodes::kPartnerManufacturerCode, "Ferrow" },
};

// The maker's device types this layer names itself (those no model of the
// program has); a model's name comes from its row (MakerModelTypeOf).
struct TTypeName {
    uint16_t Code;
    const char* Name;
    // Named only once the engine has identified the device (second set).
    bool IdentifiedOnly = false;
};
// Searched from the top, by code or by name, and the first match wins. A row added here also makes
// IsZorDeviceTypeID accept its code, unless the row is marked IdentifiedOnly.
constexpr TTypeName kTypeNames[] = {
    { hartcodes::kDevTypeZF610, "ZF610" },
    { hartcodes::kDevTypeZD610, "ZD610" },
    { hartcodes::kDevTypeZA610, "ZA610" },
    { hartcodes::kDevTypeZB610, "ZB610" },
    { hartcodes::kDevTypeRM420, "RM420" },
    { hartcodes::kDevTypeGV640, "GV640" },
    { hartcodes::kDevTypeNUA330, "NUA330" },
    { hartcodes::kDevTypeNUB330, "NUB330" },
    { hartcodes::kDevTypeNUC330, "NUC330" },
    { hartcodes::kDevTypeNUD330, "NUD330" },
    { hartcodes::kDevTypeGV840, "GV840" },
    { hartcodes::kDevTypeP250, "P250" },
    { hartcodes::kDevTypeJXR715V2, "JXR715_V2" },
    { hartcodes::kDevTypeJXR715V1, "JXR715_V1" },
    { hartcodes::kDevTypeFRFS, "FR/FS" },
    { hartcodes::kDevTypeHMHN, "HM/HN" },
    { hartcodes::kDevTypeLK930, "LK930" },
    { hartcodes::kDevTypeYRT540, "YRT-540" },
    { hartcodes::kDevTypeKR510, "KR510" },
    { hartcodes::kDevTypeZB710, "ZB710" },
    { hartcodes::kDevTypeDUX840, "DUX840" },
    { hartcodes::kDevTypeZDR710, "ZDR710", true },
};

// Returns a reference so that the setter can replace the pointer. Being a local static, it is
// ready even when first used during the start-up of another source file. It is null until a lookup
// is installed.
TMakerModelTypeLookup& ModelTypeLookup()
{
    static TMakerModelTypeLookup lookup = nullptr;
    return lookup;
}

// One manufacturer and type pair, that of the KR510, is treated as the maker's own; every other
// code passes through unchanged.
uint16_t PartnerMapped(uint16_t factoryID, uint16_t deviceTypeID)
{
    if (factoryID == hartcodes::kKestromManufacturerCode && deviceTypeID == hartcodes::kDevTypeKR510)
        return hartcodes::kMakerManufacturerCode;
    return factoryID;
}

// The result points into a constant table, so it stays usable for the whole run; null means no
// such code.
const TCodeName* FindCode(std::span<const TCodeName> table, uint16_t code)
{
    for (const auto& row : table)
        if (row.Code == code)
            return &row;
    return nullptr;
}

const TCodeName* FindName(std::span<const TCodeName> table, const QString& name)
{
    for (const auto& row : table)
        if (name.compare(QLatin1String(row.Name), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

// The table comes first, so a named manufacturer keeps its name even with type 0. For a code
// without a row, type 0 gives an empty string and any other type gives the decimal code with at
// least two digits: 7 becomes "07", 250 stays "250".
QString FactoryStr(std::span<const TCodeName> table, uint16_t factoryID, uint16_t deviceTypeID)
{
    if (const auto* row = FindCode(table, PartnerMapped(factoryID, deviceTypeID)))
        return QLatin1String(row->Name);
    if (deviceTypeID == 0)
        return QString();
    return QStringLiteral("%1").arg(factoryID, 2, 10, QLatin1Char('0'));
}

// The name of one of the maker's types: of the first set, or of the second
// (which adds the names known once identified and the models').
QString DeviceTypeStr(bool identified, uint16_t deviceTypeID, uint16_t factoryID)
{
    if (PartnerMapped(factoryID, deviceTypeID) != hartcodes::kMakerManufacturerCode)
        return QString();
    for (const TTypeName& row : kTypeNames)
        if (row.Code == deviceTypeID && (identified || !row.IdentifiedOnly))
            return QLatin1String(row.Name);
    // Models are asked last, so a row of kTypeNames wins over a model with the same code.
    if (identified)
        if (const auto model = MakerModelTypeOf(deviceTypeID, hartcodes::kMakerManufacturerCode))
            return model->IdentityName;
    return QString();
}

// Undoes the six-bit masking: codes 0 to 31 stand for 64 to 95 and codes 32 to 63 for themselves.
// Code 1 becomes 65, the letter A; code 48 stays 48, the digit 0.
char PackedChar(int code)
{
    return char(code < 32 ? code + 64 : code);
}

} // namespace

QString GetFactoryStrByID(uint16_t factoryID, uint16_t deviceTypeID)
{
    return FactoryStr(kFactoryNames, factoryID, deviceTypeID);
}

// Counterpart of PartnerMapped for names: with the KR510 type, the other manufacturer's name also
// gives the maker's code. Returns 0 for an unknown name, including the decimal text
// GetFactoryStrByID makes for a code without a name.
uint16_t GetFactoryIDByStr(const QString& name, uint16_t deviceTypeID)
{
    if (deviceTypeID == hartcodes::kDevTypeKR510 && name.compare(QLatin1String("Kestrom"), Qt::CaseInsensitive) == 0)
        return hartcodes::kMakerManufacturerCode;
    const auto* row = FindName(kFactoryNames, name);
    return row ? row->Code : 0;
}

// Returns the lookup that was set before, so a caller can put it back. Null turns the model names
// off.
TMakerModelTypeLookup SetMakerModelTypeLookup(TMakerModelTypeLookup lookup)
{
    return std::exchange(ModelTypeLookup(), lookup);
}

// Empty for a foreign manufacturer or while no lookup is installed. The lookup itself gets only
// the type code, so the manufacturer has to be checked here.
std::optional<TMakerModelType> MakerModelTypeOf(uint16_t deviceTypeID, uint16_t factoryID)
{
    if (!hartcodes::IsMakerOrPartner(factoryID) || !ModelTypeLookup())
        return std::nullopt;
    return ModelTypeLookup()(deviceTypeID);
}

QString GetDeviceTypeStrByID(uint16_t deviceTypeID, uint16_t factoryID)
{
    return DeviceTypeStr(false, deviceTypeID, factoryID);
}

// A type counts as known when the plain set has a name for it. A model or an IdentifiedOnly type
// therefore fails here, though the Labeling variant can accept it.
bool IsZorDeviceTypeID(uint16_t deviceTypeID, uint16_t factoryID)
{
    return !GetDeviceTypeStrByID(deviceTypeID, factoryID).isEmpty();
}

// Returns 0 when the name is unknown or the manufacturer is not the maker. The KR510 under its
// other manufacturer is moved to the maker first, as PartnerMapped does for codes. IdentifiedOnly
// rows are skipped, which matches what GetDeviceTypeStrByID gives out.
uint16_t GetDeviceTypeIDByStr(const QString& name, uint16_t factoryID)
{
    if (factoryID == hartcodes::kKestromManufacturerCode && name.compare(QLatin1String("KR510"), Qt::CaseInsensitive) == 0)
        factoryID = hartcodes::kMakerManufacturerCode;
    if (factoryID != hartcodes::kMakerManufacturerCode)
        return 0;
    for (const TTypeName& row : kTypeNames)
        if (!row.IdentifiedOnly && name.compare(QLatin1String(row.Name), Qt::CaseInsensitive) == 0)
            return row.Code;
    return 0;
}

QString GetFactoryStrByIDLabeling(uint16_t factoryID, uint16_t deviceTypeID)
{
    return FactoryStr(kFactoryNamesLabeling, factoryID, deviceTypeID);
}

QString GetDeviceTypeStrByIDLabeling(uint16_t deviceTypeID, uint16_t factoryID)
{
    return DeviceTypeStr(true, deviceTypeID, factoryID);
}

bool IsZorDeviceTypeIDLabeling(uint16_t deviceTypeID, uint16_t factoryID)
{
    return !GetDeviceTypeStrByIDLabeling(deviceTypeID, factoryID).isEmpty();
}

// Packed ASCII ---------------------------------------------------------------

void PackASCII4Chars(const QString& fourChars, uint8_t* out3)
{
    int c[4];
    const QString upper = PackedASCIIForm(fourChars);
    // Missing characters are filled with spaces. The mask keeps six bits, so a character outside
    // the set turns into another one: '{' (0x7B) becomes 0x3B, which is ';'. Check the text with
    // IsPackedASCIIStr beforehand.
    for (int i = 0; i < 4; ++i)
        c[i] = (i < upper.size() ? upper.at(i).unicode() : ' ') & 0x3F;
    // Four six-bit codes fill three bytes; the casts drop the bits that already went into the byte
    // before. "ABCD" has the codes 1, 2, 3, 4 and gives 0x04, 0x20, 0xC4.
    out3[0] = uint8_t(c[0] << 2 | c[1] >> 4);
    out3[1] = uint8_t(c[1] << 4 | c[2] >> 2);
    out3[2] = uint8_t(c[2] << 6 | c[3]);
}

// Returns the number of bytes written, always a multiple of 3. Text that no longer fits is
// dropped: 12 characters into 8 bytes write 6 bytes, the first 8 characters. A short text does not
// fill the rest of the buffer, and an empty one writes nothing.
int StrToPackedASCII(const QString& text, uint8_t* out, int outCapacity)
{
    int written = 0;
    for (int i = 0; i < text.size() && written + 3 <= outCapacity; i += 4) {
        PackASCII4Chars(text.mid(i, 4), out + written);
        written += 3;
    }
    return written;
}

QString UnpackASCII3Bytes(const uint8_t* b)
{
    // Reverse of PackASCII4Chars: 0x04, 0x20, 0xC4 give the codes 1, 2, 3, 4 again, thus "ABCD".
    const int codes[4] = { b[0] >> 2, (b[0] & 0x03) << 4 | b[1] >> 4, (b[1] & 0x0F) << 2 | b[2] >> 6, b[2] & 0x3F };
    QString s;
    for (int code : codes)
        s += QLatin1Char(PackedChar(code));
    return s;
}

// One or two bytes left at the end are ignored, so 8 bytes give 8 characters. Spaces added as
// filling stay in the result.
QString PackedASCIIToStr(const uint8_t* bytes, int count)
{
    QString s;
    for (int i = 0; i + 3 <= count; i += 3)
        s += UnpackASCII3Bytes(bytes + i);
    return s;
}

namespace {
// These 64 characters are what six bits can tell apart; small letters lie above the range, so
// callers convert them first.
bool InPackedASCII(QChar ch)
{
    return ch.unicode() >= 0x20 && ch.unicode() <= 0x5F;
}
} // namespace

// Only a to z are changed, one for one, so the length and the positions stay those of the input.
QString PackedASCIIForm(const QString& text)
{
    // Not QString::toUpper: it turns letters outside the set into ones inside
    // it (the dotless i into I) or into two (sharp s into SS).
    QString form = text;
    for (QChar& ch : form)
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 0x20);
    return form;
}

// Lists each refused character once, in order of first appearance: "a{b{" gives "{". It works on
// UTF-16 units, so a character stored as a surrogate pair adds two entries.
QString PackedASCIIOutsideChars(const QString& text)
{
    QString outside;
    for (QChar ch : PackedASCIIForm(text))
        if (!InPackedASCII(ch) && !outside.contains(ch))
            outside += ch;
    return outside;
}

bool IsPackedASCIIStr(const QString& text)
{
    return PackedASCIIOutsideChars(text).isEmpty();
}

QString PackedASCIIAllowedText()
{
    // The packed ASCII set: small letters are sent as capitals.
    return QCoreApplication::translate("PackedASCII", "Allowed: letters A-Z, digits 0-9, space and "
                                                      "@ [ \\ ] ^ _ ! \" # $ % & ' ( ) * + , - . / : ; < = > ?");
}

// An empty result means the text can be sent; otherwise it is a message for the user in two lines.
QString PackedASCIIRefusal(const QString& text)
{
    const QString outside = PackedASCIIOutsideChars(text);
    if (outside.isEmpty())
        return {};
    QStringList shown;
    // An unprintable character would be invisible in the message, so its code is shown instead: a
    // tab appears as U+0009.
    for (QChar ch : outside)
        shown << (ch.isPrint() ? QString(ch) : QStringLiteral("U+%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper());
    return QCoreApplication::translate("PackedASCII", "The HART character set has no %1.").arg(shown.join(QLatin1Char(' ')))
        + QLatin1Char('\n') + PackedASCIIAllowedText();
}

// Identity record ------------------------------------------------------------

TDeviceIdentData::TDeviceIdentData(QObject* owner)
    : TComponent(owner)
{
    InitDefaults();
}

// Writes the fields directly, so OnChanged is not called, and leaves the record marked invalid.
// The two autofind flags keep their setting.
void TDeviceIdentData::InitDefaults()
{
    FDeviceHARTRev = 5;
    FDeviceFactoryID = FDeviceOrigFactoryID = hartcodes::kMakerManufacturerCode;
    // Needs the manufacturer code set just above. Type 0 does no harm, since the maker has a row
    // in the table.
    FDeviceFactoryName = GetFactoryStrByID(FDeviceFactoryID, 0);
    FDeviceTypeID = 0;
    FDeviceTypeName.clear();
    FDeviceDevID = 0;
    FDeviceSerialNumber.clear();
    FDeviceSerNumEQDevID = true;
    FDeviceTag.clear();
    FDeviceLongTag.clear();
    FDeviceDescriptor.clear();
    FDeviceMessages.clear();
    FDeviceDate = 0;
    FDeviceShortAddress = 0;
    FMaxPossibleDevShortAddress = 63;
    FDeviceFinalAssemblyNumber = 0;
    FDeviceSubTypeID = 0;
    FPrivateLabelDistributorCode = 0;
    FDeviceSubTypeName.clear();
    FDevFwInfo = {};
    FDevicePartNumber.clear();
    FDeviceElteroSzam.clear();
    FDeviceSensorSerialNumber.clear();
    FOkValid = false;
}

// With either autofind flag on, the data stays and only the valid mark is taken away. Otherwise
// the manufacturer becomes 0, not the maker as in InitDefaults, while the HART revision and the
// address limit are kept.
void TDeviceIdentData::ClearInit()
{
    if (!FAutoFindFactoryNameByFactID && !FAutoFindDeviceTypeNameByTypeID) {
        FDeviceOrigFactoryID = FDeviceFactoryID = 0;
        FDeviceFactoryName.clear();
        FDeviceTypeID = 0;
        FDeviceTypeName.clear();
        FDeviceSubTypeID = 0;
        FDeviceSubTypeName.clear();
        FDeviceDevID = 0;
        FDeviceSerialNumber.clear();
        FDeviceTag.clear();
        FDeviceLongTag.clear();
        FDeviceDescriptor.clear();
        FDeviceMessages.clear();
        FDeviceDate = 0;
        FDeviceShortAddress = 0;
        FDevFwInfo = {};
        FDevicePartNumber.clear();
        FDeviceElteroSzam.clear();
        FDeviceSensorSerialNumber.clear();
    }
    FOkValid = false;
}

// The mark is set before the callback, so a handler already sees a valid record. A single changed
// field is enough to set it.
void TDeviceIdentData::DoChanged()
{
    FOkValid = true;
    CallNotify(OnChanged, this);
}

void TDeviceIdentData::SetDeviceHARTRev(int32_t value)
{
    if (FDeviceHARTRev == value)
        return;
    FDeviceHARTRev = value;
    DoChanged();
    // The limit follows the revision and can raise a second event. Going from 7 to 5 with short
    // address 40 lowers the limit from 63 to 15 and the address to 15 with it.
    if (value > 5)
        SetMaxPossibleDevShortAddress(63);
    else
        SetMaxPossibleDevShortAddress(15);
}

void TDeviceIdentData::SetMaxPossibleDevShortAddress(uint8_t value)
{
    if (FMaxPossibleDevShortAddress == value)
        return;
    FMaxPossibleDevShortAddress = value;
    // Keeps the address within the limit. It is written directly, so the one event below covers
    // both fields.
    if (FDeviceShortAddress > value)
        FDeviceShortAddress = value;
    DoChanged();
}

void TDeviceIdentData::SetShortAddress(uint8_t value)
{
    // An address above the limit is ignored without notice, so the HART revision has to be set
    // first: with limit 15, address 20 leaves the old one.
    if (value > FMaxPossibleDevShortAddress)
        return;
    SetField(FDeviceShortAddress, value);
}

void TDeviceIdentData::SetOrigFactoryID(uint16_t value)
{
    SetField(FDeviceOrigFactoryID, value);
}

void TDeviceIdentData::SetStoredName(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    DoChanged();
}

// The event for the code goes out before the names follow, so a handler can briefly see the new
// code with the old name; each name that changes raises another event. With code 0 the
// manufacturer name stays as it was.
void TDeviceIdentData::SetFactoryID(uint16_t value)
{
    if (FDeviceFactoryID == value)
        return;
    FDeviceFactoryID = value;
    DoChanged();
    if (FAutoFindFactoryNameByFactID && value != 0)
        SetStoredName(FDeviceFactoryName, GetFactoryStrByID(value, FDeviceTypeID));
    // A type code means something only together with its manufacturer, so the type name is looked
    // up again as well.
    if (FAutoFindDeviceTypeNameByTypeID && FDeviceTypeID != 0)
        SetStoredName(FDeviceTypeName, GetDeviceTypeStrByID(FDeviceTypeID, value));
}

void TDeviceIdentData::SetTypeID(uint16_t value)
{
    if (FDeviceTypeID == value)
        return;
    FDeviceTypeID = value;
    DoChanged();
    // The manufacturer name depends on the type too: the KR510 changes the name, and type 0
    // empties it for a manufacturer without a row.
    if (FAutoFindFactoryNameByFactID)
        SetStoredName(FDeviceFactoryName, GetFactoryStrByID(FDeviceFactoryID, value));
    if (FAutoFindDeviceTypeNameByTypeID)
        SetStoredName(FDeviceTypeName, GetDeviceTypeStrByID(value, FDeviceFactoryID));
}

void TDeviceIdentData::SetFactoryName(const QString& value)
{
    // While the name is derived from a non-zero code, the code rules and the call does nothing.
    if (FAutoFindFactoryNameByFactID && FDeviceFactoryID != 0)
        return;
    SetStoredName(FDeviceFactoryName, value);
    // An unknown name is stored but leaves the code alone. SetField is used instead of
    // SetFactoryID, so the type name is not looked up again.
    if (const uint16_t code = GetFactoryIDByStr(value, FDeviceTypeID))
        SetField(FDeviceFactoryID, code);
}

void TDeviceIdentData::SetTypeName(const QString& value)
{
    if (FAutoFindDeviceTypeNameByTypeID && FDeviceTypeID != 0)
        return;
    SetStoredName(FDeviceTypeName, value);
    // The search depends on the manufacturer code, so that has to be set before the type name.
    if (const uint16_t code = GetDeviceTypeIDByStr(value, FDeviceFactoryID))
        SetField(FDeviceTypeID, code);
}

void TDeviceIdentData::SetDevID(uint32_t value)
{
    if (FDeviceDevID == value)
        return;
    FDeviceDevID = value;
    // Done before DoChanged, so a handler finds the serial number already matching the new ID.
    if (FDeviceSerNumEQDevID)
        FDeviceSerialNumber = QString::number(value);
    DoChanged();
}

QString TDeviceIdentData::SerialNumber() const
{
    // While the two are tied, the text is made from the device ID at each call and the stored
    // field is not read.
    return FDeviceSerNumEQDevID ? QString::number(FDeviceDevID) : FDeviceSerialNumber;
}

void TDeviceIdentData::SetSerialNumber(const QString& value)
{
    // A serial number tied to the device ID cannot be set on its own; untie it first with
    // SetDevSerialNumberEQDevID(false).
    if (FDeviceSerNumEQDevID)
        return;
    SetStoredName(FDeviceSerialNumber, value);
}

// Untying leaves the stored number in place until SetSerialNumber replaces it. DoChanged is not
// called in either direction.
void TDeviceIdentData::SetDevSerialNumberEQDevID(bool value)
{
    FDeviceSerNumEQDevID = value;
    if (value)
        FDeviceSerialNumber = QString::number(FDeviceDevID);
}

void TDeviceIdentData::SetFinalAssemblyNumber(uint32_t value) { SetField(FDeviceFinalAssemblyNumber, value); }
void TDeviceIdentData::SetTag(const QString& value) { SetStoredName(FDeviceTag, value); }
void TDeviceIdentData::SetLongTag(const QString& value) { SetStoredName(FDeviceLongTag, value); }
void TDeviceIdentData::SetDescriptor(const QString& value) { SetStoredName(FDeviceDescriptor, value); }
void TDeviceIdentData::SetMessages(const QString& value) { SetStoredName(FDeviceMessages, value); }
void TDeviceIdentData::SetSubTypeID(uint16_t value) { SetField(FDeviceSubTypeID, value); }
void TDeviceIdentData::SetSubTypeName(const QString& value) { SetStoredName(FDeviceSubTypeName, value); }
void TDeviceIdentData::SetPrivateLabelDistributorCode(uint16_t value) { SetField(FPrivateLabelDistributorCode, value); }
void TDeviceIdentData::SetDevFwInfo(const TDevInfoDevStaticControllersFwVersionsType& value) { SetField(FDevFwInfo, value); }
void TDeviceIdentData::SetDevicePartNumber(const QString& value) { SetStoredName(FDevicePartNumber, value); }
void TDeviceIdentData::SetDeviceElteroSzam(const QString& value) { SetStoredName(FDeviceElteroSzam, value); }
void TDeviceIdentData::SetDeviceSensorSerialNumber(const QString& value) { SetStoredName(FDeviceSensorSerialNumber, value); }

void TDeviceIdentData::SetDate(TDateTime value)
{
    // A NaN never equals itself, so it always counts as a change.
    SetField(FDeviceDate, value);
}

// NaN and infinity have no calendar date. They give an invalid QDate, whose year, month and day
// are all 0.
static QDate DatePart(TDateTime value)
{
    if (!std::isfinite(value))
        return QDate();
    return DateTimeToQt(value).date();
}

int TDeviceIdentData::GetDateYear() const { return DatePart(FDeviceDate).year(); }
int TDeviceIdentData::GetDateMonth() const { return DatePart(FDeviceDate).month(); }
int TDeviceIdentData::GetDateDay() const { return DatePart(FDeviceDate).day(); }

// Turning it on replaces the present name at once with the one for the stored codes; turning it
// off keeps the name.
void TDeviceIdentData::SetFactoryNameAutoComplementByFactoryID(bool value)
{
    if (FAutoFindFactoryNameByFactID == value)
        return;
    FAutoFindFactoryNameByFactID = value;
    if (value)
        SetStoredName(FDeviceFactoryName, GetFactoryStrByID(FDeviceFactoryID, FDeviceTypeID));
}

void TDeviceIdentData::SetDeviceTypeNameAutoComplementByDeviceTypeID(bool value)
{
    if (FAutoFindDeviceTypeNameByTypeID == value)
        return;
    FAutoFindDeviceTypeNameByTypeID = value;
    if (value)
        SetStoredName(FDeviceTypeName, GetDeviceTypeStrByID(FDeviceTypeID, FDeviceFactoryID));
}

// Copies the fields directly, bypassing the setters, so no name is derived and no limit is applied
// on the way. The autofind flags are not copied; the destination keeps its own.
bool TDeviceIdentData::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TDeviceIdentData*>(dest);
    if (!d)
        return TComponent::AssignTo(dest);
    d->FDeviceHARTRev = FDeviceHARTRev;
    d->FDeviceOrigFactoryID = FDeviceOrigFactoryID;
    d->FDeviceFactoryID = FDeviceFactoryID;
    d->FDeviceFactoryName = FDeviceFactoryName;
    d->FDeviceTypeID = FDeviceTypeID;
    d->FDeviceTypeName = FDeviceTypeName;
    d->FDeviceDevID = FDeviceDevID;
    // Taken through the getter, so the copy stores the number that is shown even when it comes
    // from the device ID.
    d->FDeviceSerialNumber = SerialNumber();
    d->FDeviceSerNumEQDevID = FDeviceSerNumEQDevID;
    d->FDeviceFinalAssemblyNumber = FDeviceFinalAssemblyNumber;
    d->FDeviceTag = FDeviceTag;
    d->FDeviceLongTag = FDeviceLongTag;
    d->FDeviceDescriptor = FDeviceDescriptor;
    d->FDeviceMessages = FDeviceMessages;
    d->FDeviceDate = FDeviceDate;
    d->FDeviceShortAddress = FDeviceShortAddress;
    d->FMaxPossibleDevShortAddress = FMaxPossibleDevShortAddress;
    d->FDeviceSubTypeID = FDeviceSubTypeID;
    d->FDeviceSubTypeName = FDeviceSubTypeName;
    d->FPrivateLabelDistributorCode = FPrivateLabelDistributorCode;
    d->FDevFwInfo = FDevFwInfo;
    d->FDevicePartNumber = FDevicePartNumber;
    d->FDeviceElteroSzam = FDeviceElteroSzam;
    d->FDeviceSensorSerialNumber = FDeviceSensorSerialNumber;
    d->FOkValid = FOkValid;
    // One event after the last field, so a handler never sees a half-copied record.
    d->DoChanged();
    return true;
}
