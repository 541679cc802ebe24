/*
 * Declares the two classes that show a holder's parameters to the table: the model looks items up
 * and owns the adapters, and each adapter answers for one item. Both listen for the end of the
 * object they point to and then drop the pointer.
 */
#pragma once
// A parameter holder behind the linearisation table's parameter-model seam.
#include "core/ParameterHolderV3.h"
#include "tables/VMTContainerV3Units.h"

#include <QPointer>
#include <map>
#include <vector>

// Outlives its item if need be: the getters then answer with empty text, zero, false or Other.
class TVMTParamItemAdapter : public IVMTParamItem {
public:
    explicit TVMTParamItemAdapter(TBaseParamItem* aItem);
    ~TVMTParamItemAdapter() override;

    TBaseParamItem* Item() const { return FItem; }
    QString ValueUnit() const override { return FItem ? FItem->ValueUnit() : QString(); }
    int ValueUnitCode() const override { return FItem ? FItem->ValueUnitCode() : 0; }
    bool Enabled() const override { return FItem && FItem->Enabled(); }
    bool Used() const override { return FItem && FItem->Used(); }
    TVMTParamValueKind ValueKind() const override;
    double NumberValue() const override;
    QString TextValue() const override { return FItem ? FItem->ValueInStr() : QString(); }
    void RegisterLink(TParamItemEventLink* link) override;
    void UnRegisterLink(TParamItemEventLink* link) override;

private:
    TBaseParamItem* FItem;
    // Registered by address with a callback that captures this, so an adapter must stay where it
    // was built; the model holds it by unique_ptr.
    TParamItemEventLink FLink;
};

class TVMTHolderParamModel : public IVMTParamModel {
public:
    explicit TVMTHolderParamModel(TParameterHolderV3* aHolder);
    ~TVMTHolderParamModel() override;

    IVMTParamItem* GetItemByParamNumberIDAndParamDigitSType(int aParamNumberID, TParamDigitSType aDigit) override;
    bool GetVersionEditable(const IVMTParamItem* aItem) const override;
    bool GetVersionUseable(const IVMTParamItem* aItem) const override;
    void RegisterItemsLink(TBaseEventLink* link) override;
    void UnRegisterItemsLink(TBaseEventLink* link) override;

private:
    void ItemsChanged();
    static const TBaseParamItem* ItemOf(const IVMTParamItem* aItem);

    QPointer<TParameterHolderV3> FHolder;
    TParameterItemsPHV3EventLink FLink;
    TEventLinkList<TBaseEventLink> FLinks;
    // Asking twice for a living item gives the same adapter.
    std::map<const TBaseParamItem*, std::unique_ptr<TVMTParamItemAdapter>> FAdapters;
    // Replaced adapters, kept until ItemsChanged has notified the tables.
    std::vector<std::unique_ptr<TVMTParamItemAdapter>> FDead;
};
