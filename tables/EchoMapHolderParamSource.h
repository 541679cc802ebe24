#pragma once
// A parameter holder behind the echo-map info parameters' seam: entries bind
// to the holder's items by number and digit and follow the holder's reloads.
#include "core/ParameterHolderV3.h"
#include "tables/EchomapInfoParams.h"

#include <QPointer>
#include <map>
#include <vector>

// One parameter item as an entry reads and writes it; answers neutral values
// once its item has gone.
class TEchoMapParamItemAdapter : public TEchoMapBoundParam {
public:
    explicit TEchoMapParamItemAdapter(TBaseParamItem* aItem);
    ~TEchoMapParamItemAdapter() override;

    TBaseParamItem* Item() const { return FItem; }
    double Value() const override;
    bool SetValue(double v) override;
    QString ValueInStr() const override;
    void SetValueInStr(const QString& v) override;
    QString ValueUnit() const override;
    uint8_t ValueUnitCode() const override;
    QString Caption() const override;
    uint16_t SecurityLevel() const override;
    void SetValueUnit(const QString& v) override;
    void SetValueUnitCode(uint8_t v) override;
    void SetCaption(const QString& v) override;
    void SetSecurityLevel(uint16_t v) override;
    bool ValueChanged() const override;
    void SetValueChangedState(bool v) override;
    bool IsReadOnly() const override;
    void RegisterLink(TParamItemEventLink* aLink) override;
    void UnRegisterLink(TParamItemEventLink* aLink) override;

private:
    TBaseParamItem* FItem;
    TParamItemEventLink FLink;
};

class TEchoMapHolderParamSource : public TEchoMapParamSource {
public:
    explicit TEchoMapHolderParamSource(TParameterHolderV3* aHolder = nullptr);
    ~TEchoMapHolderParamSource() override;

    void SetHolder(TParameterHolderV3* aHolder);
    TEchoMapBoundParam* GetItemByParamNumberIDAndParamDigitSType(int32_t aNID, TParamDigitSType aDigit) const override;

private:
    void ItemsChanged();

    QPointer<TParameterHolderV3> FHolder;
    TParameterItemsPHV3EventLink FLink;
    mutable std::map<const TBaseParamItem*, std::unique_ptr<TEchoMapParamItemAdapter>> FAdapters;
    mutable std::vector<std::unique_ptr<TEchoMapParamItemAdapter>> FDead;
};
