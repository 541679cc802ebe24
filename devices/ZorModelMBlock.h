#pragma once
// TZorModelMeasBlock: what the measurement blocks of the P350 family and the
// KR610 share: they follow their command-141 holder (each closed update
// bracket of the holder is copied in one bracket of the block) and name the
// error bits and the mode with the models' texts.
#include "devices/ZorModelMBlockTexts.h"
#include "hart/HARTZorGenMBlock.h"

class TZorVariablesExtHolderBase;

class TZorModelMeasBlock : public THART_ZorGenericMeasBlock {
public:
    explicit TZorModelMeasBlock(zormblock::TModel model);
    ~TZorModelMeasBlock() override;

    float Dist() const { return DIST(); }
    QString DistUnit() const { return DISTunit(); }
    QString LEVDistUnit() const { return LEVunit(); }
    void SetLEVDISTUnitANDUnitCode(const QString& unit, uint8_t code);

protected:
    // Not owned; the engine sets it after creating the holder and clears it before freeing it.
    void SetHolder(TZorVariablesExtHolderBase* holder);
    // The model's part of the copy, inside the block's bracket after the common values.
    virtual void CopyModelValues() = 0;

    QString GetStatusStateInStr() const override { return zormblock::StatusText(es().error, FModel); }
    QString GetShortStatusStateInStr() const override { return zormblock::ShortStatusText(es().error); }
    QString GetModeStateInStr() const override { return zormblock::ModeText(ModeState()); }
    QString GetShortModeStateInStr() const override { return zormblock::ShortModeText(ModeState()); }

private:
    void VariablesExtHolderEndUpdate();

    const zormblock::TModel FModel;
    TZorVariablesExtHolderBase* FHolder = nullptr;
};
