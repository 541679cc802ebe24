#pragma once
// The not-valid hint of the bound controls: a small window just below its
// owner control that lists the values the item accepts.
#include "controls/PHControlBinding.h"
#include "core/CompPHSettings.h"

#include <QFont>
#include <QLabel>

class TBaseParamItem;

QColor ToQColor(TColor aColor);
QFont ToQFont(const TCompPHFont& aFont, const QFont& aBase);
// The settings' font and its colour on a control.
void ApplyCompPHFont(QWidget* aControl, const TCompPHFont& aFont);

class TMyHintWindow : public QLabel {
public:
    // The window belongs to aOwner and is freed with it.
    explicit TMyHintWindow(QWidget* aOwner);

    QWidget* OwnerControl() const { return FOwner; }
    int MaxWidth() const { return FMaxWidth; }
    // Takes effect at the next showing.
    void SetMaxWidth(int aWidth) { FMaxWidth = aWidth; }
    void SetAlignToOwner(TAlignment aAlign) { FAlignToOwner = aAlign; }
    void SetHintColor(TColor aColor);

    virtual QString GetOwnerHintText() const { return {}; }
    // Where aText would stand (screen coordinates); empty without owner.
    QRect CalcOwnerHintRect(const QString& aText) const;
    void ActivateHint(const QString& aText);
    void ReleaseHint() { hide(); }

private:
    QWidget* FOwner;
    int FMaxWidth = 200;
    TAlignment FAlignToOwner = taRightJustify;
};

class TMyParamItemHintWindow : public TMyHintWindow {
public:
    explicit TMyParamItemHintWindow(QWidget* aOwner);
    ~TMyParamItemHintWindow() override;

    TBaseParamItem* GetParameterItem() const { return FParameterItem; }
    void SetParameterItem(TBaseParamItem* aItem);
    bool ShowUnitInParamItemUnit() const { return FShowUnitInParamItemUnit; }
    // The hint look of the settings: colour, font, width, alignment, units.
    void ApplySettings(const TBaseNotValidHintSettings& aSettings);

    QString GetLimitText() const;
    QString GetNotValidHintText() const;
    QString GetOwnerHintText() const override { return GetNotValidHintText(); }

    void ShowOwnerParamHint();
    void ReleaseOwnerParamHint() { ReleaseHint(); }
    // The reason of the refusal (the limits when empty) and "Not assigned to parameter item!".
    void ShowNotValidValueNotAssignedHint(const QString& aReason = QString());
    void ReleaseNotValidHint() { ReleaseHint(); }

    // The owning control's hint rules: never while loading, with external
    // settings or while the control is hidden; only with ShowNotValidHint.
    void ShowParamHint(const TPHControlBinding& aBinding);
    void ReleaseParamHint(const TPHControlBinding& aBinding);
    void ShowNotAssignedHint(const TPHControlBinding& aBinding, const QString& aReason);
    void ReleaseNotAssignedHint(const TPHControlBinding& aBinding);

private:
    void ParameterItemChanged();

    TBaseParamItem* FParameterItem = nullptr;
    std::unique_ptr<TParamItemEventLink> FParameterItemLink;
    bool FShowUnitStr = true;
    bool FShowUnitInParamItemUnit = true;
};
