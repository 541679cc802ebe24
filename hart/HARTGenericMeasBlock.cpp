/*
 * Stores one device's measured values and tells observers when they change. A setter compares the
 * new value with the stored one, writes it if it differs and calls Changed(), which reports at
 * once or, inside an update bracket, leaves the report to the closing EndUpdate(). PV, SV and
 * current also note the read pass that delivered them. The XML part writes the values as child
 * nodes and loads them through the same setters, so a load raises the usual events.
 */
#include "hart/HARTGenericMeasBlock.h"

#include "core/TextFormat.h"

#include <charconv>
#include <cmath>
#include <limits>

THART_GenericMeasBlock::THART_GenericMeasBlock()
{
    THART_GenericMeasBlock::ClearValues();
}

void THART_GenericMeasBlock::BeginUpdate()
{
    FBracket.Open([this] {
        FEventLinks.Notify(&TBaseEventLink::OnBeginUpdate, this);
        CallNotify(OnBeginUpdate, this);
    });
}

void THART_GenericMeasBlock::EndUpdate()
{
    // An unmatched End still stamps the time and reports the end.
    FBracket.End();
    if (FBracket.InProgress())
        return;
    FLastUpdateTime = NowDateTime();
    FEventLinks.Notify(&TBaseEventLink::OnEndUpdate, this);
    CallNotify(OnEndUpdate, this);
    // Observers get the end event first, then one change report however many setters ran in the
    // bracket.
    if (FBracket.AnyChanged())
        Changed();
    // Changed() has just set the mark again, so clearing it before that call would leave it set.
    FBracket.ClearChanged();
}

void THART_GenericMeasBlock::Changed()
{
    FBracket.MarkChanged();
    if (FBracket.InProgress())
        return;
    FEventLinks.Notify(&TBaseEventLink::OnChanged, this);
    CallNotify(OnChanged, this);
}

void THART_GenericMeasBlock::StoreFloat(float& field, float value)
{
    // A NaN always counts as a change.
    if (field == value)
        return;
    field = value;
    Changed();
}

// Pass 0 means BeginReadPass() has not run yet. Its mark would be 0, the same as for a value not
// read, so a separate flag lets EverRead() tell the two apart.
void THART_GenericMeasBlock::MarkRead(TMeasValue value)
{
    FReadMarks[size_t(value)] = FReadPass;
    if (FReadPass == 0)
        FReadOutsidePass[size_t(value)] = true;
}

void THART_GenericMeasBlock::SetPV(float value)
{
    // Marking comes before the store, so an observer called from the store already finds the value
    // read in this pass, and an equal value still counts as read.
    MarkRead(mv_PV);
    StoreFloat(FPV, value);
}

void THART_GenericMeasBlock::SetSV(float value)
{
    MarkRead(mv_SV);
    StoreFloat(FSV, value);
}

// TV, QV and percent have no entry in TMeasValue, so no read pass is recorded for them.
void THART_GenericMeasBlock::SetTV(float value) { StoreFloat(FTV, value); }
void THART_GenericMeasBlock::SetQV(float value) { StoreFloat(FQV, value); }
void THART_GenericMeasBlock::SetCurrent(float value)
{
    MarkRead(mv_Current);
    StoreFloat(FCurrent, value);
}

void THART_GenericMeasBlock::SetPercent(float value) { StoreFloat(FPercent, value); }
void THART_GenericMeasBlock::SetPVUnit(const QString& value) { Store(FPVUnit, value); }
void THART_GenericMeasBlock::SetSVUnit(const QString& value) { Store(FSVUnit, value); }
void THART_GenericMeasBlock::SetTVUnit(const QString& value) { Store(FTVUnit, value); }
void THART_GenericMeasBlock::SetQVUnit(const QString& value) { Store(FQVUnit, value); }
void THART_GenericMeasBlock::SetPVUnitCode(uint8_t value) { Store(FPVUnitCode, value); }
void THART_GenericMeasBlock::SetSVUnitCode(uint8_t value) { Store(FSVUnitCode, value); }
void THART_GenericMeasBlock::SetTVUnitCode(uint8_t value) { Store(FTVUnitCode, value); }
void THART_GenericMeasBlock::SetQVUnitCode(uint8_t value) { Store(FQVUnitCode, value); }
void THART_GenericMeasBlock::SetPVClass(uint8_t value) { Store(FPVClass, value); }
void THART_GenericMeasBlock::SetSVClass(uint8_t value) { Store(FSVClass, value); }
void THART_GenericMeasBlock::SetTVClass(uint8_t value) { Store(FTVClass, value); }
void THART_GenericMeasBlock::SetQVClass(uint8_t value) { Store(FQVClass, value); }

// Outside a bracket this can raise two change reports, the first with the new text and the old
// code. Open a bracket around the call to have the pair reported as one change.
void THART_GenericMeasBlock::SetPVUnitANDUnitCode(const QString& unit, uint8_t code)
{
    SetPVUnit(unit);
    SetPVUnitCode(code);
}

void THART_GenericMeasBlock::SetSVUnitANDUnitCode(const QString& unit, uint8_t code)
{
    SetSVUnit(unit);
    SetSVUnitCode(code);
}

void THART_GenericMeasBlock::SetTVUnitANDUnitCode(const QString& unit, uint8_t code)
{
    SetTVUnit(unit);
    SetTVUnitCode(code);
}

void THART_GenericMeasBlock::SetQVUnitANDUnitCode(const QString& unit, uint8_t code)
{
    SetQVUnit(unit);
    SetQVUnitCode(code);
}

// Resets without a change report, and a fresh bracket drops an open update together with its
// pending change. FReadPass keeps its count: once a pass has begun, the zeroed marks differ from
// it and ReadInPass() turns false.
void THART_GenericMeasBlock::ClearValues()
{
    FValid = false;
    FBracket = TUpdateBracket();
    FPV = FSV = FTV = FQV = 0;
    FPVUnit.clear();
    FSVUnit.clear();
    FTVUnit.clear();
    FQVUnit.clear();
    FPVUnitCode = FSVUnitCode = FTVUnitCode = FQVUnitCode = 0;
    FCurrent = FPercent = 0;
    FPVClass = FSVClass = FTVClass = FQVClass = 0;
    FReadMarks.fill(0);
    FReadOutsidePass.fill(false);
}

// XML form ------------------------------------------------------------------------

namespace {

struct TXmlValue {
    float Value = 0;
    QString Unit;
    int UnitCode = 0;
    int ClassCode = 0;
};

// Delphi's general float text with '.', in the float's shortest form; a ','
// written by older files reads too.
std::string FloatText(float v)
{
    return StoredFloatToStr(double(v)).toStdString();
}

bool ParseFloat(const char* text, float& out)
{
    double d = 0;
    if (!TryTextToFloat(QString::fromUtf8(text), d, QLatin1Char(',')))
        return false;
    // The float maximum is about 3.4e38, so 1e39 is refused here, before a cast whose result would
    // be undefined.
    if (std::fabs(d) > double(std::numeric_limits<float>::max()))
        return false;
    out = float(d);
    return true;
}

bool ParseInt(const char* text, int low, int high, int& out)
{
    const char* end = text + std::char_traits<char>::length(text);
    auto r = std::from_chars(text, end, out);
    // The whole text must be a number in range: 39 passes, while 39 with a trailing space or an
    // empty text fails. For 256 against a limit of 255, out is already overwritten when false
    // returns.
    return r.ec == std::errc() && r.ptr == end && out >= low && out <= high;
}

void WriteValue(pugi::xml_node parent, const char* name, float value, const QString& unit, int unitCode, int classCode)
{
    pugi::xml_node n = parent.append_child(name);
    n.append_attribute("Value").set_value(FloatText(value).c_str());
    n.append_attribute("Unit").set_value(unit.toUtf8().constData());
    n.append_attribute("UnitCode").set_value(unitCode);
    // Class 0 is left out, and ReadValue() turns the missing attribute back into 0.
    if (classCode != 0)
        n.append_attribute("ClassCode").set_value(classCode);
}

bool ReadValue(pugi::xml_node parent, const char* name, TXmlValue& out)
{
    pugi::xml_node n = parent.child(name);
    pugi::xml_attribute value = n.attribute("Value"), unit = n.attribute("Unit"), code = n.attribute("UnitCode");
    if (!n || !value || !unit || !code)
        return false;
    if (!ParseFloat(value.value(), out.Value) || !ParseInt(code.value(), 0, 255, out.UnitCode))
        return false;
    out.Unit = QString::fromUtf8(unit.value());
    pugi::xml_attribute cls = n.attribute("ClassCode");
    out.ClassCode = 0;
    return !cls || ParseInt(cls.value(), 0, 255, out.ClassCode);
}

} // namespace

bool THART_GenericMeasBlock::GetMeasValuesInXmlNode(pugi::xml_node parent) const
{
    if (!parent)
        return false;
    WriteValue(parent, "PV", FPV, FPVUnit, FPVUnitCode, FPVClass);
    WriteValue(parent, "SV", FSV, FSVUnit, FSVUnitCode, FSVClass);
    WriteValue(parent, "TV", FTV, FTVUnit, FTVUnitCode, FTVClass);
    WriteValue(parent, "QV", FQV, FQVUnit, FQVUnitCode, FQVClass);
    // Current and percent have no stored unit; the fixed text and code are written because
    // ReadValue() rejects a node without them.
    WriteValue(parent, "Current", FCurrent, QStringLiteral("mA"), 39, 0);
    WriteValue(parent, "Percent", FPercent, QStringLiteral("%"), 57, 0);
    return true;
}

bool THART_GenericMeasBlock::LoadMeasValuesFromXmlNode(pugi::xml_node parent)
{
    if (!parent)
        return false;
    using Self = THART_GenericMeasBlock;
    struct TVarSetters {
        const char* Name;
        void (Self::*SetValue)(float);
        void (Self::*SetUnit)(const QString&, uint8_t);
        void (Self::*SetClass)(uint8_t);
    };
    // Calls through these pointers still dispatch virtually, so a derived SetPV() also runs during
    // a load. Null entries mark values without a stored unit or class.
    static constexpr TVarSetters kVars[] = {
        { "PV", &Self::SetPV, &Self::SetPVUnitANDUnitCode, &Self::SetPVClass },
        { "SV", &Self::SetSV, &Self::SetSVUnitANDUnitCode, &Self::SetSVClass },
        { "TV", &Self::SetTV, &Self::SetTVUnitANDUnitCode, &Self::SetTVClass },
        { "QV", &Self::SetQV, &Self::SetQVUnitANDUnitCode, &Self::SetQVClass },
        { "Current", &Self::SetCurrent, nullptr, nullptr },
        { "Percent", &Self::SetPercent, nullptr, nullptr },
    };
    int read = 0;
    BeginUpdate();
    FValid = false;
    // The first missing or malformed value ends the load. Values before it stay stored, but the
    // block is left not valid.
    for (const TVarSetters& var : kVars) {
        TXmlValue v;
        if (!ReadValue(parent, var.Name, v))
            break;
        (this->*var.SetValue)(v.Value);
        if (var.SetUnit) {
            (this->*var.SetUnit)(v.Unit, uint8_t(v.UnitCode));
            (this->*var.SetClass)(uint8_t(v.ClassCode));
        }
        ++read;
    }
    EndUpdate();
    const bool all = read == int(std::size(kVars));
    // Set after EndUpdate(), so observers called from there still see Valid() as false.
    if (all)
        FValid = true;
    return all;
}
