#pragma once
// Composite parameter controls: one line of a programming page made of a
// caption label, a state icon, the value object (bound edit, combo box or
// spin edit) and a unit label, bound together to one parameter item.
#include "controls/MyBaseControlLayout.h"
#include "controls/MyHintWindow.h"
#include "controls/MyPHComboBoxView.h"
#include "controls/MyPHEditView.h"
#include "controls/MyPHSpinEditView.h"
#include "controls/PHControlBinding.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <array>

enum TBevelCut { bvNone, bvLowered, bvRaised };

// The five state icons at their fixed indices.
class TMyImageList {
public:
    TMyImageList();
    int ImageIndexEmpty = 0;
    int ImageIndexValid = 1;
    int ImageIndexNotValid = 2;
    int ImageIndexChanged = 3;
    int ImageIndexInsecure = 4;
    int ImageIndexRefused = 5;
    QPixmap GetIcon(TMyImageIndexType aKind) const;
    void SetImage(int aIndex, const QPixmap& aPixmap);
    // The program's own picture of a state, 18 x 18.
    static QPixmap DefaultStateIcon(TMyImageIndexType aKind);

private:
    std::array<QPixmap, 6> FImages;
};

class TMyBaseControlForDTM;

// Labels of a composite: a change of their size or placement re-lays out the composite.
class TMyBoundLabelCustom : public QLabel {
public:
    explicit TMyBoundLabelCustom(TMyBaseControlForDTM* owner);
    int Space() const { return FSpace; }
    void SetSpace(int aSpace);
    void SetLabelWidth(int aWidth);
    void SetCaption(const QString& aText);

protected:
    void DoSettingsChanged();
    TMyBaseControlForDTM* FOwner;
    int FSpace = 3;
};

class TCaptionLabel : public TMyBoundLabelCustom {
public:
    explicit TCaptionLabel(TMyBaseControlForDTM* owner);
    TBoundLabelPosition Position() const { return FPosition; }
    void SetPosition(TBoundLabelPosition aPosition);
    bool AlignTo() const { return FAlignTo; }
    void SetAlignTo(bool aOn);
    // When on, the caption comes from the item and SetCaption is ignored.
    bool UsedParamItemCaption() const { return FUsedParamItemCaption; }
    void SetUsedParamItemCaption(bool aOn);
    void SetCaption(const QString& aText);
    void SetItemCaption(const QString& aText) { TMyBoundLabelCustom::SetCaption(aText); }
    int FloatLeft() const { return FPosition == blpFloat ? FFloatLeft : x(); }
    int FloatTop() const { return FPosition == blpFloat ? FFloatTop : y(); }
    bool ForcedEnabledPropertyOn() const { return FForcedEnabledPropertyOn; }
    bool ForcedEnabledState() const { return FForcedEnabledState; }
    void ApplyForcedEnabled();

private:
    TBoundLabelPosition FPosition = blpLeft;
    bool FAlignTo = true;
    bool FUsedParamItemCaption = false;
    int FFloatLeft = 0;
    int FFloatTop = 0;
    bool FForcedEnabledPropertyOn = false;
    bool FForcedEnabledState = true;
};

class TUnitLabel : public TMyBoundLabelCustom {
public:
    explicit TUnitLabel(TMyBaseControlForDTM* owner);
    void SetCaption(const QString& aText);
};

class TMyStateImage : public QWidget {
public:
    explicit TMyStateImage(TMyBaseControlForDTM* owner);
    int Space() const { return FSpace; }
    void SetSpace(int aSpace);
    TStateImageVertPoz VerticalPoz() const { return FVerticalPoz; }
    void SetVerticalPoz(TStateImageVertPoz aPoz);
    const QPixmap& Picture() const { return FPicture; }
    void SetPicture(const QPixmap& aPicture);
    TMyImageIndexType ShownState() const { return FShownState; }
    void SetShownState(TMyImageIndexType aState) { FShownState = aState; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TMyBaseControlForDTM* FOwner;
    int FSpace = 3;
    TStateImageVertPoz FVerticalPoz = stImgVPoz_Center;
    QPixmap FPicture;
    TMyImageIndexType FShownState = tmi_Empty;
};

class TMyBaseControlForDTM : public QFrame, public TObject {
public:
    explicit TMyBaseControlForDTM(QWidget* parent = nullptr);

    TCaptionLabel* CaptionLabel() const { return FCaptionLabel; }
    TUnitLabel* UnitLabel() const { return FUnitLabel; }
    TMyStateImage* StateImage() const { return FStateImage; }
    QWidget* GetValueObject() const { return FValueObj; }
    const TMyImageList* StateImageList() const { return FStateImageList; }
    void SetStateImageList(const TMyImageList* aList);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment a);
    TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(TVerticalAlignment a);
    int OffsetX() const { return FOffsetX; }
    void SetOffsetX(int v);
    int OffsetY() const { return FOffsetY; }
    void SetOffsetY(int v);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut v);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut v);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int v);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v);

    // Places the four parts by the composite's layout rules.
    virtual void ArrangeControls();
    virtual void RefreshFromParameterItem() { BindValueObject(); }
    virtual void BindValueObject() {}
    void ChildSettingsChanged() { ArrangeControls(); }

    // What the four parts need where they stand now (180 x 22 before they exist).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The value object's width; the line re-lays out and asks its layout again.
    void SetValueWidth(int aWidth);

    TNotifyEvent OnEnabledChanged;
    TNotifyEvent OnVisibleChanged;

protected:
    // The variants give their value object once they have made it.
    void InitValueObject(QWidget* aValueObj);
    TCompositeLayoutInput LayoutInput() const;
    virtual void DoEnabledChanged() { CallNotify(OnEnabledChanged, this); }
    virtual void DoVisibleChanged() { CallNotify(OnVisibleChanged, this); }
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

    TAlignment FAlignment = taLeftJustify;
    TVerticalAlignment FVerticalAlignment = taAlignTop;
    int FOffsetX = 3;
    int FOffsetY = 0;
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TCaptionLabel* FCaptionLabel = nullptr;
    TUnitLabel* FUnitLabel = nullptr;
    QWidget* FValueObj = nullptr;
    TMyStateImage* FStateImage = nullptr;
    const TMyImageList* FStateImageList = nullptr;
    QSize FLastSizeHint;
};

class TMyBaseControlWithPHForDTM : public TMyBaseControlForDTM {
public:
    explicit TMyBaseControlWithPHForDTM(QWidget* parent = nullptr);
    ~TMyBaseControlWithPHForDTM() override;

    TParameterHolderV3* GetParameterHolder() const { return FBinding.ParameterHolder(); }
    void SetParameterHolder(TParameterHolderV3* aHolder) { FBinding.SetParameterHolder(aHolder); }
    TBaseParamItem* GetParameterItem() const { return FBinding.ParameterItem(); }
    void SetParameterItem(TBaseParamItem* aItem) { FBinding.SetParameterItem(aItem); }
    void FindParameterItem() { FBinding.FindParameterItem(); }
    bool GetEventLocked() const { return FBinding.EventLocked(); }
    void SetEventLocked(bool aLocked) { FBinding.SetEventLocked(aLocked); }
    TCompPHSettings* CPHSettings() const { return FBinding.CPHSettings(); }
    // Copies the given settings into the composite's own.
    void SetCPHSettings(const TCompPHSettings* aSettings);
    TMyParamItemHintWindow* HintWindow() const { return FHintWindow; }
    // While a form is built, binding does not refresh; Loaded looks the item up.
    void BeginLoading() { FBinding.SetLoading(true); }
    void Loaded() { FBinding.Loaded(); }

    void RefreshFromParameterItem() override;
    // While its text is typed and not taken yet, the mark follows the text:
    // refused with the reason where the item would refuse it, else changed
    // while it differs from the device's value, the device's mark when it is
    // typed back. The item's own mark returns with its next change.
    void ShowTypedState(bool differsFromDevice, const QString& refusal = QString());

protected:
    void CPHSettingsChanged();
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    // The value object follows the composite's settings and holder.
    template <class TValue>
    void BindValue(TValue* aValue)
    {
        aValue->SetCPHSettings(FBinding.CPHSettings());
        aValue->SetParameterHolder(FBinding.ParameterHolder());
    }

    TPHControlBinding FBinding;
    TMyParamItemHintWindow* FHintWindow;
};

class TMyPHEditForDTM : public TMyBaseControlWithPHForDTM {
public:
    explicit TMyPHEditForDTM(QWidget* parent = nullptr);
    TValueEdit* ValueEdit() const { return FValueEdit; }
    void BindValueObject() override { BindValue(FValueEdit); }

private:
    TValueEdit* FValueEdit;
};

class TMyPHSpinEditForDTM : public TMyBaseControlWithPHForDTM {
public:
    explicit TMyPHSpinEditForDTM(QWidget* parent = nullptr);
    TValueSpinEdit* ValueSpinEdit() const { return FValueSpinEdit; }
    void BindValueObject() override { BindValue(FValueSpinEdit); }

private:
    TValueSpinEdit* FValueSpinEdit;
};

class TMyPHComboBoxForDTM : public TMyBaseControlWithPHForDTM {
public:
    explicit TMyPHComboBoxForDTM(QWidget* parent = nullptr);
    TValueComboBox* ValueComboBox() const { return FValueComboBox; }
    void BindValueObject() override;
    int GetCaptionValueInInteger() const { return FValueComboBox->CaptionValueInInteger(); }

private:
    void ValueComboBoxEnabledChanged();
    TValueComboBox* FValueComboBox;
};
