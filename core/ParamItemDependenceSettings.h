/*
 * Keeps properties of one parameter item in step with other items. A property write goes through
 * SetProp, which stores the value and notifies the bundle; the bundle has the owning item look the
 * sources up again, and ReBuildSources hands each setting its source by ID. From then on a setting
 * works from its source's events or from EvaluateAll, provided IsActive holds: source found,
 * setting on, not temporarily disabled. The base class holds this common state, while each
 * subclass supplies BindLinkEvents for what it listens to and EvaluateDependence for what it
 * drives.
 */
#pragma once
// The ten dependences of a parameter item on other items of its model: each
// names its source by parameter ID, listens to it through an event link and
// drives one property of the owning item (enabled state, limit bounds, unit,
// value-name table, limit selection, value). The bundle writes and reads its
// own "DependenceSettings" element.
#include "core/BaseParamItem.h"

#include <pugixml.hpp>

// Only the first mode counts as no offset: IsOffsetValueModeOn is true for the other three,
// whatever the offset number is, even 0.
enum TDependenceMaxMinEqOffsetValueMode {
    dpeMMEqOffsetVMode_Off,
    dpeMMEqOffsetVMode_OnWithSelfUnitCode,
    dpeMMEqOffsetVMode_OnWithoutUnitCode,
    dpeMMEqOffsetVMode_SelfParamItemUnitCode,
};

// The Off mode doubles as the on/off switch of the enabled settings, so they need no separate
// flag. A mode added here counts as on without further change, because GetDependenceOn only
// compares with dpeMode_Off.
enum TDependenceEnabledMode {
    dpeMode_Off,
    dpeMode_Normal,
    dpeMode_OnValue,
    dpeMode_OffValue,
    dpeMode_OnOffValue,
    dpeMode_OnValueSelfVNLTable,
    dpeMode_OffValueSelfVNLTable,
};

enum TSecDepEnabledCalcMode { sdepCalMode_LogicAND, sdepCalMode_LogicOR };

enum TDependenceUnitMode {
    dpuMode_Off,
    dpuMode_OtherParamUnit,
    dpuMode_OtherParamValueAndNameListTable,
    dpuMode_OtherParamValueAndSelfNameListTable,
    dpuMode_OtherParamValueAndSelfVNLTableATParamID,
};

enum TDependenceValueLimitsMode { dpVLMode_Off, dpVLMode_ParamValue, dpVLMode_ParamValueNameListNoIndex };

// The modes after OnAlways name enabled states as extra conditions. GetDependenceOn ignores these
// and reports on for all four modes other than Off, so IsActive can be true while such a condition
// is not met.
enum TDependenceValueMode {
    dpVMode_Off,
    dpVMode_OnAlways,
    dpVMode_OnlySelfEnabled,
    dpVMode_OnlyDepParamEnabled,
    dpVMode_OnlySelfAndDepParamEnabled,
};

enum TDependenceValueUnitUseSettings { dpVUnitUSet_UseUnitCode, dpVUnitUSet_NotUseDisableUnitCode };

// Declared ahead because the two sides refer to each other: a setting needs just a pointer to its
// bundle, while the bundle's inline methods call into the settings and need their full types.
class TBaseParamItemDependenceSettings;

// Copying is deleted because a setting is tied to one bundle, one item and one event link, which a
// copy could not share. Configuration moves between settings through AssignTo instead.
class TBaseDependenceSettings : public TPersistent {
public:
    TBaseDependenceSettings(TBaseParamItemDependenceSettings* AOwner, TBaseParamItem* AOwnerParamItem);
    ~TBaseDependenceSettings() override;
    TBaseDependenceSettings(const TBaseDependenceSettings&) = delete;
    TBaseDependenceSettings& operator=(const TBaseDependenceSettings&) = delete;

    TBaseParamItemDependenceSettings* Owner() const { return FOwner; }
    TBaseParamItem* OwnerParamItem() const { return FOwnerParamItem; }
    TPersistent* GetOwner() const override;

    TBaseParamItem* DependenceParamItem() const { return FDependenceParamItem; }
    void SetDependenceParamItem(TBaseParamItem* value);
    int32_t DependenceParamItemID() const { return FDependenceParamItemID; }
    // Stores the number only; DependenceParamItem() still returns the earlier source until the
    // lookup requested by the notice has run. Writing the ID already held asks for no lookup.
    void SetDependenceParamItemID(int32_t value) { SetProp(FDependenceParamItemID, value); }
    bool DependenceOn() const { return GetDependenceOn(); }
    // Writes the plain flag, while DependenceOn() asks the virtual GetDependenceOn. For a setting
    // that is switched by its mode, the flag has no say in that answer; use SetDependenceMode
    // there.
    void SetDependenceOn(bool value) { SetProp(FDependenceOn, value); }
    bool TemporaryDisabled() const { return FDependenceTemporaryDisabled; }
    // Suspends the setting without touching its mode, flag or source ID, so clearing it brings
    // back the same configuration. IsOn stays true meanwhile; only IsActive drops to false.
    void SetTemporaryDisabled(bool value) { SetProp(FDependenceTemporaryDisabled, value); }

    bool IsOn() const { return GetDependenceOn(); }
    // The null test comes first and covers an ID that matched no item. Example: a unit setting
    // with a mode chosen but no source found has IsOn true and IsActive false.
    bool IsActive() const { return FDependenceParamItem && IsOn() && !FDependenceTemporaryDisabled; }

    // Five of the ten settings (max, min, eq and both value-name tables) use this flag. The other
    // five override it with a test that their mode is not Off.
    virtual bool GetDependenceOn() const { return FDependenceOn; }
    virtual void EvaluateDependence() = 0;
    // The node is a pugixml handle, so passing it by value still writes into the same document. A
    // subclass with fields of its own overrides this together with ReadFromXMLNode and AssignTo;
    // keep the three in step when adding a field.
    virtual bool WriteToXMLNode(pugi::xml_node aNode) const;
    virtual bool ReadFromXMLNode(pugi::xml_node aNode);

    // Source lookup without the owner notice (the bundle's rebuild).
    void ResolveSource(TBaseParamItem* value);

protected:
    // Pure virtual, so it must not be reached from this class's constructor or destructor, when
    // the subclass part does not exist. Binding belongs to the subclass constructors or later.
    virtual void BindLinkEvents() = 0;
    bool AssignTo(TPersistent* dest) const override;
    void NotifyOwnerChanged();
    // The handler may act: owning item, active, and the notice comes from the source.
    bool FromSource(TObject* sender) const;
    bool ReadCommon(pugi::xml_node aNode);
    // T is deduced from both arguments, so field and value must have exactly the same type: an int
    // literal passed for a double field does not compile.
    template <class T>
    void SetProp(T& field, const T& value)
    {
        // An unchanged value ends here, which spares the owner a new lookup of every source:
        // writing 5 over 5 does nothing, 7 over 5 stores and notifies. The comparison is exact,
        // also for doubles, so a NaN counts as a change each time.
        if (field == value)
            return;
        // Must precede the notice, since the lookup it sets off reads the fields, the source ID
        // among them.
        field = value;
        NotifyOwnerChanged();
    }

    TBaseParamItemDependenceSettings* FOwner;
    TBaseParamItem* FOwnerParamItem;
    // Found from FDependenceParamItemID by the bundle's rebuild. While it is null the setting
    // stays inactive, whatever its mode or flag says.
    TBaseParamItem* FDependenceParamItem = nullptr;
    int32_t FDependenceParamItemID = -1;
    bool FDependenceOn = false;
    bool FDependenceTemporaryDisabled = false;
    std::unique_ptr<TParamItemEventLink> FLinks;

private:
    void AttachSource(TBaseParamItem* value);
};

class TParamItemMaxMinEqBaseDependenceSettings : public TBaseDependenceSettings {
public:
    // Tells the shared code which of the three bounds to drive. The max, min and eq classes differ
    // in nothing but the kind they pass to the constructor.
    enum TBoundKind { bkMax, bkMin, bkEq };
    TParamItemMaxMinEqBaseDependenceSettings(TBaseParamItemDependenceSettings* AOwner, TBaseParamItem* AOwnerParamItem,
                                             TBoundKind aKind);

    int32_t WhichLimitItem() const { return FWhichMaxMinLimitItemIndex; }
    // Values of 0 or less are refused.
    void SetWhichLimitItem(int32_t value);
    TDependenceMaxMinEqOffsetValueMode OffsetValueMode() const { return FOffsetValueMode; }
    void SetOffsetValueMode(TDependenceMaxMinEqOffsetValueMode value) { SetProp(FOffsetValueMode, value); }
    double OffsetValue() const { return FOffsetValue; }
    void SetOffsetValue(double value) { SetProp(FOffsetValue, value); }
    uint8_t OffsetValueUnitCode() const { return FOffsetValueUnitCode; }
    void SetOffsetValueUnitCode(uint8_t value) { SetProp(FOffsetValueUnitCode, value); }
    bool IsOffsetValueModeOn() const { return FOffsetValueMode != dpeMMEqOffsetVMode_Off; }

    // The offset for a source in aSourceUnitCode (0 when its conversion fails).
    double GetDependenceOffsetValue(uint8_t aSourceUnitCode) const;
    void EvaluateDependence() override { ApplyBound(); }
    bool WriteToXMLNode(pugi::xml_node aNode) const override;
    bool ReadFromXMLNode(pugi::xml_node aNode) override;

protected:
    void BindLinkEvents() override;
    bool AssignTo(TPersistent* dest) const override;

private:
    void ApplyBound();

    TBoundKind FKind;
    // Counts from 1, the lowest number the setter accepts: SetWhichLimitItem(0) is refused, not
    // taken as the first limit.
    int32_t FWhichMaxMinLimitItemIndex = 1;
    // The offset number and its unit code are kept even while the mode is off, so switching the
    // mode back on finds them again.
    TDependenceMaxMinEqOffsetValueMode FOffsetValueMode = dpeMMEqOffsetVMode_Off;
    double FOffsetValue = 0;
    uint8_t FOffsetValueUnitCode = 0;
};

class TParamItemMaxDependenceSettings : public TParamItemMaxMinEqBaseDependenceSettings {
public:
    TParamItemMaxDependenceSettings(TBaseParamItemDependenceSettings* o, TBaseParamItem* i)
        : TParamItemMaxMinEqBaseDependenceSettings(o, i, bkMax)
    {
    }
};
class TParamItemMinDependenceSettings : public TParamItemMaxMinEqBaseDependenceSettings {
public:
    TParamItemMinDependenceSettings(TBaseParamItemDependenceSettings* o, TBaseParamItem* i)
        : TParamItemMaxMinEqBaseDependenceSettings(o, i, bkMin)
    {
    }
};
class TParamItemEqDependenceSettings : public TParamItemMaxMinEqBaseDependenceSettings {
public:
    TParamItemEqDependenceSettings(TBaseParamItemDependenceSettings* o, TBaseParamItem* i)
        : TParamItemMaxMinEqBaseDependenceSettings(o, i, bkEq)
    {
    }
};

// Shared part of the enabled and the secondary enabled setting.
class TParamItemEnabledBaseDependenceSettings : public TBaseDependenceSettings {
public:
    TParamItemEnabledBaseDependenceSettings(TBaseParamItemDependenceSettings* AOwner, TBaseParamItem* AOwnerParamItem);

    TDependenceEnabledMode DependenceMode() const { return FDepedenceMode; }
    void SetDependenceMode(TDependenceEnabledMode value);
    double DependenceOnValue() const { return FDependenceOnValue; }
    void SetDependenceOnValue(double value) { SetProp(FDependenceOnValue, value); }
    double DependenceOffValue() const { return FDependenceOffValue; }
    void SetDependenceOffValue(double value) { SetProp(FDependenceOffValue, value); }
    bool UseAndDependenceParamEnabledState() const { return FUseDependenceParamEnabledState; }
    void SetUseAndDependenceParamEnabledState(bool value) { SetProp(FUseDependenceParamEnabledState, value); }

    // Replaces the base flag with the mode. Choosing dpeMode_OnValue therefore switches the
    // setting on in one step, and dpeMode_Off switches it off while the on and off values stay
    // stored.
    bool GetDependenceOn() const override { return FDepedenceMode != dpeMode_Off; }
    bool CalcEnabledState() const;
    void EvaluateDependence() override;
    bool WriteToXMLNode(pugi::xml_node aNode) const override;
    bool ReadFromXMLNode(pugi::xml_node aNode) override;

protected:
    void BindLinkEvents() override;
    bool AssignTo(TPersistent* dest) const override;
    // Two settings drive the same enabled state, so neither may decide it alone. These two hooks
    // let the shared code reach the other setting and the AND/OR rule without knowing which of the
    // pair it runs in.
    virtual TParamItemEnabledBaseDependenceSettings* Partner() const = 0;
    virtual TSecDepEnabledCalcMode CombineMode() const = 0;
    // Neither handler receives the sender, so the FromSource test has to be made before calling
    // them.
    void ValueHandler();
    void EnabledHandler();
    void ApplyEnabled();

    TDependenceEnabledMode FDepedenceMode = dpeMode_Off;
    double FDependenceOnValue = 0;
    double FDependenceOffValue = 0;
    bool FUseDependenceParamEnabledState = false;
};

class TParamItemEnabledDependenceSettings : public TParamItemEnabledBaseDependenceSettings {
public:
    using TParamItemEnabledBaseDependenceSettings::TParamItemEnabledBaseDependenceSettings;
    TSecDepEnabledCalcMode SecDepEnabledCalcMode() const { return FSecDepEnabledCalcMode; }
    void SetSecDepEnabledCalcMode(TSecDepEnabledCalcMode value) { SetProp(FSecDepEnabledCalcMode, value); }
    bool WriteToXMLNode(pugi::xml_node aNode) const override;
    bool ReadFromXMLNode(pugi::xml_node aNode) override;

protected:
    bool AssignTo(TPersistent* dest) const override;
    TParamItemEnabledBaseDependenceSettings* Partner() const override;
    TSecDepEnabledCalcMode CombineMode() const override { return FSecDepEnabledCalcMode; }

private:
    // The pair has a single combining rule and it is stored here; the secondary class has no field
    // for it. That is why only this class extends the XML and AssignTo methods. The default is
    // AND.
    TSecDepEnabledCalcMode FSecDepEnabledCalcMode = sdepCalMode_LogicAND;
};

class TParamItemSecondaryEnabledDependenceSettings : public TParamItemEnabledBaseDependenceSettings {
public:
    using TParamItemEnabledBaseDependenceSettings::TParamItemEnabledBaseDependenceSettings;

protected:
    // The secondary setting adds no data, so its XML form and its assignment are those of the
    // shared enabled base.
    TParamItemEnabledBaseDependenceSettings* Partner() const override;
    TSecDepEnabledCalcMode CombineMode() const override;
};

class TParamItemUnitDependenceSettings : public TBaseDependenceSettings {
public:
    TParamItemUnitDependenceSettings(TBaseParamItemDependenceSettings* AOwner, TBaseParamItem* AOwnerParamItem);
    ~TParamItemUnitDependenceSettings() override;

    TDependenceUnitMode DependenceMode() const { return FDepedenceMode; }
    void SetDependenceMode(TDependenceUnitMode value);
    bool GetDependenceOn() const override { return FDepedenceMode != dpuMode_Off; }
    void EvaluateDependence() override;
    bool WriteToXMLNode(pugi::xml_node aNode) const override;
    bool ReadFromXMLNode(pugi::xml_node aNode) override;

protected:
    void BindLinkEvents() override;
    bool AssignTo(TPersistent* dest) const override;

private:
    void ValueHandler();
    void UnitHandler();
    // Takes the unit text and its code together, so that the two change as a pair.
    void ApplyUnit(const QString& aUnit, uint8_t aUnitCode);
    void ListenToOther(TBaseParamItem* item);

    TDependenceUnitMode FDepedenceMode = dpuMode_Off;
    // A second link, beside FLinks of the base, for a mode that needs another item besides the
    // source. IsActive does not look at this item: it can be null while the setting is active, so
    // test it before use.
    std::unique_ptr<TParamItemEventLink> FAnyOtherParamLink;
    TBaseParamItem* FAnyOtherParamItem = nullptr;
};

class TParamItemValueNameListTablesDependenceSettings : public TBaseDependenceSettings {
public:
    TParamItemValueNameListTablesDependenceSettings(TBaseParamItemDependenceSettings* AOwner,
                                                    TBaseParamItem* AOwnerParamItem, bool aSecondary = false);
    void EvaluateDependence() override;

protected:
    void BindLinkEvents() override;

private:
    // Set by the constructor and without a setter. The class does not extend the XML or AssignTo
    // methods, so reading or assigning settings cannot turn a primary table setting into a
    // secondary one.
    bool FSecondary;
};

class TParamItemValueNameListTablesSecondaryDependenceSettings : public TParamItemValueNameListTablesDependenceSettings {
public:
    TParamItemValueNameListTablesSecondaryDependenceSettings(TBaseParamItemDependenceSettings* o, TBaseParamItem* i)
        : TParamItemValueNameListTablesDependenceSettings(o, i, true)
    {
    }
};

class TParamItemValueLimitsDependenceSettings : public TBaseDependenceSettings {
public:
    TParamItemValueLimitsDependenceSettings(TBaseParamItemDependenceSettings* AOwner, TBaseParamItem* AOwnerParamItem);
    TDependenceValueLimitsMode DependenceMode() const { return FDepedenceMode; }
    void SetDependenceMode(TDependenceValueLimitsMode value);
    // On as soon as a mode is chosen, with or without a source; the bundle passes this answer on
    // through ValueLimitsDependenceOn.
    bool GetDependenceOn() const override { return FDepedenceMode != dpVLMode_Off; }
    void EvaluateDependence() override;
    bool WriteToXMLNode(pugi::xml_node aNode) const override;
    bool ReadFromXMLNode(pugi::xml_node aNode) override;

protected:
    void BindLinkEvents() override;
    bool AssignTo(TPersistent* dest) const override;

private:
    TDependenceValueLimitsMode FDepedenceMode = dpVLMode_Off;
};

class TParamItemValueGetDependenceSettings : public TBaseDependenceSettings {
public:
    TParamItemValueGetDependenceSettings(TBaseParamItemDependenceSettings* AOwner, TBaseParamItem* AOwnerParamItem);
    TDependenceValueMode DependenceMode() const { return FDepedenceMode; }
    void SetDependenceMode(TDependenceValueMode value);
    TDependenceValueUnitUseSettings UnitUseSettings() const { return FValueUnitUseSettings; }
    void SetUnitUseSettings(TDependenceValueUnitUseSettings value) { SetProp(FValueUnitUseSettings, value); }
    TDependenceValueWhichValueSettings WhichValueUseSettings() const { return FWhichValueUseSettings; }
    void SetWhichValueUseSettings(TDependenceValueWhichValueSettings value) { SetProp(FWhichValueUseSettings, value); }
    bool MyConvertFunctionEnabled() const { return FMyConvertFuctionEnabled; }
    void SetMyConvertFunctionEnabled(bool value) { SetProp(FMyConvertFuctionEnabled, value); }
    bool GetDependenceOn() const override { return FDepedenceMode != dpVMode_Off; }
    void EvaluateDependence() override;
    void ApplyDependenceValue();
    bool WriteToXMLNode(pugi::xml_node aNode) const override;
    bool ReadFromXMLNode(pugi::xml_node aNode) override;

protected:
    void BindLinkEvents() override;
    bool AssignTo(TPersistent* dest) const override;

private:
    // Kept apart from IsActive, which knows only whether the mode is Off and not the enabled
    // conditions the mode adds.
    bool ModeAllows() const;
    void Transfer();

    TDependenceValueMode FDepedenceMode = dpVMode_Off;
    TDependenceValueUnitUseSettings FValueUnitUseSettings = dpVUnitUSet_UseUnitCode;
    TDependenceValueWhichValueSettings FWhichValueUseSettings = dpVWhichValueSet_SubParamValue;
    bool FMyConvertFuctionEnabled = false;
};

// The bundle of one parameter item.
class TBaseParamItemDependenceSettings : public TParamItemDependencesBase {
public:
    explicit TBaseParamItemDependenceSettings(TBaseParamItem* AOwner);
    ~TBaseParamItemDependenceSettings() override;

    TBaseParamItem* Owner() const { return FOwnerParamItem; }
    TPersistent* GetOwner() const override { return FOwnerParamItem; }

    // The getters lend pointers: the bundle owns the settings through unique_ptr, so callers must
    // not delete them or keep them beyond the bundle's life.
    TParamItemEnabledDependenceSettings* EnabledDependenceSettings() const { return FEnabled.get(); }
    TParamItemSecondaryEnabledDependenceSettings* SecondaryEnabledDependenceSettings() const { return FSecondaryEnabled.get(); }
    TParamItemMaxDependenceSettings* MaxValueDependenceSettings() const { return FMax.get(); }
    TParamItemMinDependenceSettings* MinValueDependenceSettings() const { return FMin.get(); }
    TParamItemEqDependenceSettings* EqValueDependenceSettings() const { return FEq.get(); }
    TParamItemUnitDependenceSettings* UnitDependenceSettings() const { return FUnit.get(); }
    TParamItemValueNameListTablesDependenceSettings* ValueNameTableDependenceSettings() const { return FVNL.get(); }
    TParamItemValueNameListTablesSecondaryDependenceSettings* ValueNameTableSecondaryDependenceSettings() const
    {
        return FVNLSecondary.get();
    }
    TParamItemValueLimitsDependenceSettings* ValueLimitsDependenceSettings() const { return FValueLimits.get(); }
    TParamItemValueGetDependenceSettings* ValueGetDependenceSettings() const { return FValueGet.get(); }
    // The ten in evaluation order: enabled, secondary enabled, max, min, eq,
    // unit, value-name table, secondary value-name table, value limits, value.
    TBaseDependenceSettings* Setting(int index) const;
    // Upper limit for loops over Setting(). A new setting needs a member, a place in Setting() and
    // a higher count here, or such loops will miss it.
    static constexpr int kSettingCount = 10;

    // TParamItemDependencesBase
    void ReBuildSources(const std::function<TBaseParamItem*(int32_t aParamID)>& findByParamID) override;
    void EvaluateAll() override;
    // Asks whether the setting is on, whereas the unit query below asks whether it is active. With
    // modes chosen but no sources found, this one returns true and the unit one false; a temporary
    // disable also affects only the unit answer.
    bool ValueLimitsDependenceOn() const override { return FValueLimits->GetDependenceOn(); }
    bool UnitDependenceActive() const override { return FUnit->IsActive(); }

    void SetTemporaryDisabled(bool aTemporaryDisabled);
    bool AddDependenceSettingsToXMLNode(pugi::xml_node aDependenceSettingsXMLRoot) const;
    // All or nothing: a refused element leaves the bundle unchanged.
    bool GetDependenceSettingsFromXMLNode(pugi::xml_node aDependenceSettingsXMLRoot);

    // Asks the owning item to look every source up again (after a property write).
    void OwnerChanged();

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    TBaseParamItem* FOwnerParamItem;
    // Declared in the evaluation order that Setting() follows, which puts the value last, after
    // enabled state, bounds, unit and tables have had their turn.
    std::unique_ptr<TParamItemEnabledDependenceSettings> FEnabled;
    std::unique_ptr<TParamItemSecondaryEnabledDependenceSettings> FSecondaryEnabled;
    std::unique_ptr<TParamItemMaxDependenceSettings> FMax;
    std::unique_ptr<TParamItemMinDependenceSettings> FMin;
    std::unique_ptr<TParamItemEqDependenceSettings> FEq;
    std::unique_ptr<TParamItemUnitDependenceSettings> FUnit;
    std::unique_ptr<TParamItemValueNameListTablesDependenceSettings> FVNL;
    std::unique_ptr<TParamItemValueNameListTablesSecondaryDependenceSettings> FVNLSecondary;
    std::unique_ptr<TParamItemValueLimitsDependenceSettings> FValueLimits;
    std::unique_ptr<TParamItemValueGetDependenceSettings> FValueGet;
    bool FRebuilding = false;
    int FAssignDepth = 0;
};

// The source's value as an integer: a float truncated toward zero; -1 for a
// string item or none.
int32_t GetParamValueAsInteger(const TBaseParamItem* aItem);
