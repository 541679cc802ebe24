#pragma once
// What the linearisation table needs from a device's parameter model to bind
// its column units and its enabled state to parameters. The parameter holder
// implements these interfaces; the table never reaches further into the model.
#include "core/BaseEventLink.h"
#include "core/BaseItem.h"

#include <QString>

// Digit segment of a parameter, as the parameter model numbers them:
// 0 not segmented, 1 to 4 the digits A to D.
using TVMTParamDigit = int;

// How a parameter drives the table's Enabled state.
enum TVMTEnabledUsedMode {
    tcpeUMode_Off, tcpeUMode_UsedEnabledState, tcpeUMode_UsedUsedState, tcpeUMode_UsedParamOnOffValueState
};

enum class TVMTParamValueKind { Number, Text, Other };

// One parameter item as the table sees it.
class IVMTParamItem {
public:
    virtual ~IVMTParamItem() = default;
    virtual QString ValueUnit() const = 0;
    // Wider than a byte so a bad code can be refused rather than cut.
    virtual int ValueUnitCode() const = 0;
    virtual bool Enabled() const = 0;
    virtual bool Used() const = 0;
    // Float, integer and byte items are numbers; string items are text.
    virtual TVMTParamValueKind ValueKind() const = 0;
    virtual double NumberValue() const = 0;
    virtual QString TextValue() const = 0;
    // Changes of the item's value or unit reach OnChanged / OnValueUnitChanged;
    // OnBeforeDestroy runs before the item goes.
    virtual void RegisterLink(TParamItemEventLink* link) = 0;
    virtual void UnRegisterLink(TParamItemEventLink* link) = 0;
};

// The parameter model.
class IVMTParamModel {
public:
    virtual ~IVMTParamModel() = default;
    // nil when the model has no such item.
    virtual IVMTParamItem* GetItemByParamNumberIDAndParamDigitSType(int aParamNumberID, TVMTParamDigit aDigit) = 0;
    virtual bool GetVersionEditable(const IVMTParamItem* aItem) const = 0;
    virtual bool GetVersionUseable(const IVMTParamItem* aItem) const = 0;
    // The item list reports a change through OnChanged and its end through OnBeforeDestroy.
    virtual void RegisterItemsLink(TBaseEventLink* link) = 0;
    virtual void UnRegisterItemsLink(TBaseEventLink* link) = 0;
};

// The settings that tie a table's Enabled state to one parameter.
class TVMTEnabledUsedModeSettings : public TPersistent {
public:
    TVMTEnabledUsedModeSettings() = default;
    ~TVMTEnabledUsedModeSettings() override;
    TVMTEnabledUsedModeSettings(const TVMTEnabledUsedModeSettings&) = delete;
    TVMTEnabledUsedModeSettings& operator=(const TVMTEnabledUsedModeSettings&) = delete;

    int ParameterNumberID() const { return FParameterNumberID; }
    void SetParameterNumberID(int value) { Set(FParameterNumberID, value); }
    TVMTParamDigit ParameterDigit() const { return FParameterDigit; }
    void SetParameterDigit(TVMTParamDigit value) { Set(FParameterDigit, value); }
    TVMTEnabledUsedMode UsedMode() const { return FUsedMode; }
    void SetUsedMode(TVMTEnabledUsedMode value) { Set(FUsedMode, value); }
    const QString& ParamOnValue() const { return FParamOnValue; }
    void SetParamOnValue(const QString& value) { Set(FParamOnValue, value); }
    const QString& ParamOffValue() const { return FParamOffValue; }
    void SetParamOffValue(const QString& value) { Set(FParamOffValue, value); }

    void RegisterLink(TBaseEventLink* link) { FLinks.Add(link); }
    void UnRegisterLink(TBaseEventLink* link) { FLinks.Remove(link); }

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    template <class T>
    void Set(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        FLinks.Notify(&TBaseEventLink::OnChanged, this);
    }

    int FParameterNumberID = -1;
    TVMTParamDigit FParameterDigit = 0;
    TVMTEnabledUsedMode FUsedMode = tcpeUMode_Off;
    QString FParamOnValue;
    QString FParamOffValue;
    TEventLinkList<TBaseEventLink> FLinks;
};

// The Enabled state a parameter gives under the settings' mode; false when it
// leaves the state as it is. aDecimalSeparator is the program's separator
// (the texts are written with '.', and either is accepted).
bool EvaluateVMTEnabledState(const TVMTEnabledUsedModeSettings& aSettings, const IVMTParamModel& aModel,
                             const IVMTParamItem& aItem, bool& aEnabled, QChar aDecimalSeparator);
