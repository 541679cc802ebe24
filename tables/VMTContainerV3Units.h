#pragma once
// What the linearisation table needs from a device's parameter model to bind
// its column units and its enabled state to parameters. The parameter holder
// implements these interfaces; the table never reaches further into the model.
#include "core/BaseEventLink.h"
#include "core/BaseItem.h"
#include "core/CompPHSettings.h"

#include <QString>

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
    virtual IVMTParamItem* GetItemByParamNumberIDAndParamDigitSType(int aParamNumberID, TParamDigitSType aDigit) = 0;
    virtual bool GetVersionEditable(const IVMTParamItem* aItem) const = 0;
    virtual bool GetVersionUseable(const IVMTParamItem* aItem) const = 0;
    // The item list reports a change through OnChanged and its end through OnBeforeDestroy.
    virtual void RegisterItemsLink(TBaseEventLink* link) = 0;
    virtual void UnRegisterItemsLink(TBaseEventLink* link) = 0;
};

// The Enabled state a parameter gives under the settings' mode; false when it
// leaves the state as it is. aDecimalSeparator is the program's separator
// (the texts are written with '.', and either is accepted).
bool EvaluateVMTEnabledState(const TCompPHSEnabledUsedMode& aSettings, const IVMTParamModel& aModel,
                             const IVMTParamItem& aItem, bool& aEnabled, QChar aDecimalSeparator);
