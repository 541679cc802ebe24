#pragma once
// Measured values of one device: PV to QV with units and classes, loop
// current and percent of range, with a change bracket and observers.
#include "core/BaseEventLink.h"
#include "core/DelphiTypes.h"
#include "core/UpdateBracket.h"

#include <QString>
#include <array>
#include <cstdint>
#include <pugixml.hpp>

class TMeasBlockEventsLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
};

class THART_GenericMeasBlock : public TObject {
public:
    THART_GenericMeasBlock();
    ~THART_GenericMeasBlock() override = default;
    THART_GenericMeasBlock(const THART_GenericMeasBlock&) = delete;
    THART_GenericMeasBlock& operator=(const THART_GenericMeasBlock&) = delete;

    void BeginUpdate();
    void EndUpdate();
    bool IsUpdatingProgress() const { return FBracket.InProgress(); }
    TDateTime LastUpdateTime() const { return FLastUpdateTime; }

    void RegisterLink(TMeasBlockEventsLink* link) { FEventLinks.Add(link); }
    void UnRegisterLink(TMeasBlockEventsLink* link) { FEventLinks.Remove(link); }

    bool Valid() const { return FValid; }
    void SetValidState(bool value) { FValid = value; }

    // The values a polling pass reads. A pass begins before its first request
    // (the measurement batch's first step); each value remembers the pass whose
    // reply last set it, so a sample takes only what its own pass read and a
    // reply that was lost leaves the value out instead of repeating the last.
    enum TMeasValue : int { mv_PV, mv_SV, mv_Current, mv_LEV, mv_Count };
    void BeginReadPass() { ++FReadPass; }
    uint64_t ReadPass() const { return FReadPass; }
    bool ReadInPass(TMeasValue value) const { return FReadPass != 0 && FReadMarks[size_t(value)] == FReadPass; }
    // Some reply has set the value (and its unit) since the values were cleared.
    bool EverRead(TMeasValue value) const { return FReadMarks[size_t(value)] != 0 || FReadOutsidePass[size_t(value)]; }
    virtual void SetPVValidStateNonNAN(bool value) { FValid = value; }
    virtual void SetSVValidStateNonNAN(bool value) { FValid = value; }

    float PV() const { return FPV; }
    float SV() const { return FSV; }
    float TV() const { return FTV; }
    float QV() const { return FQV; }
    float Current() const { return FCurrent; }
    float Percent() const { return FPercent; }
    QString PVUnit() const { return FPVUnit; }
    QString SVUnit() const { return FSVUnit; }
    QString TVUnit() const { return FTVUnit; }
    QString QVUnit() const { return FQVUnit; }
    uint8_t PVUnitCode() const { return FPVUnitCode; }
    uint8_t SVUnitCode() const { return FSVUnitCode; }
    uint8_t TVUnitCode() const { return FTVUnitCode; }
    uint8_t QPVUnitCode() const { return FQVUnitCode; }
    uint8_t PVClass() const { return FPVClass; }
    uint8_t QVClass() const { return FQVClass; }

    virtual void SetPV(float value);
    virtual void SetSV(float value);
    void SetTV(float value);
    void SetQV(float value);
    void SetCurrent(float value);
    void SetPercent(float value);
    void SetPVUnit(const QString& value);
    void SetSVUnit(const QString& value);
    void SetTVUnit(const QString& value);
    void SetQVUnit(const QString& value);
    virtual void SetPVUnitCode(uint8_t value);
    virtual void SetSVUnitCode(uint8_t value);
    virtual void SetTVUnitCode(uint8_t value);
    virtual void SetQVUnitCode(uint8_t value);
    void SetPVUnitANDUnitCode(const QString& unit, uint8_t code);
    void SetSVUnitANDUnitCode(const QString& unit, uint8_t code);
    void SetTVUnitANDUnitCode(const QString& unit, uint8_t code);
    void SetQVUnitANDUnitCode(const QString& unit, uint8_t code);
    void SetPVClass(uint8_t value);
    void SetSVClass(uint8_t value);
    void SetTVClass(uint8_t value);
    void SetQVClass(uint8_t value);

    QString ModeStateInStr() const { return GetModeStateInStr(); }
    QString ShortModeStateInStr() const { return GetShortModeStateInStr(); }
    QString StatusStateInStr() const { return GetStatusStateInStr(); }
    QString ShortStatusStateInStr() const { return GetShortStatusStateInStr(); }

    virtual void ClearValues();
    virtual bool GetMeasValuesInXmlNode(pugi::xml_node parent) const;
    virtual bool LoadMeasValuesFromXmlNode(pugi::xml_node parent);

    TNotifyEvent OnBeginUpdate;
    TNotifyEvent OnEndUpdate;
    TNotifyEvent OnChanged;

protected:
    virtual QString GetModeStateInStr() const { return QString(); }
    virtual QString GetShortModeStateInStr() const { return QString(); }
    virtual QString GetStatusStateInStr() const { return QString(); }
    virtual QString GetShortStatusStateInStr() const { return QString(); }
    void Changed();
    void StoreFloat(float& field, float value);
    // A reply set the value, changed or not.
    void MarkRead(TMeasValue value);
    template <class T>
    void Store(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Changed();
    }

private:
    TUpdateBracket FBracket;
    bool FValid = false;
    TEventLinkList<TMeasBlockEventsLink> FEventLinks;
    TDateTime FLastUpdateTime = 0;
    uint64_t FReadPass = 0;
    std::array<uint64_t, mv_Count> FReadMarks {};
    std::array<bool, mv_Count> FReadOutsidePass {};
    float FPV = 0, FSV = 0, FTV = 0, FQV = 0;
    QString FPVUnit, FSVUnit, FTVUnit, FQVUnit;
    uint8_t FPVUnitCode = 0, FSVUnitCode = 0, FTVUnitCode = 0, FQVUnitCode = 0;
    float FCurrent = 0, FPercent = 0;
    uint8_t FPVClass = 0, FSVClass = 0, FTVClass = 0, FQVClass = 0;
};
