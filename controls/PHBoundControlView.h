#pragma once
// What the bound edit, spin edit, combo box and check box share as widgets:
// the binding, the hint window, the wrong-assignment notice to the owner
// window, the valid/not-valid look with the access rules, and the hints on
// focus and mouse.
#include "controls/MyHintWindow.h"
#include "controls/PHControlBinding.h"
#include "core/BaseParamItem.h"
#include "core/ParameterHolderV3.h"

#include <QApplication>
#include <QEnterEvent>

template <class TBase>
class TPHBoundControl : public TBase {
public:
    explicit TPHBoundControl(QWidget* parent, bool aExternalSettings)
        : TBase(parent)
        , FBinding(aExternalSettings)
        , FHintWindow(new TMyParamItemHintWindow(this))
    {
        FBinding.OnRefresh = [this] { RefreshFromParameterItem(); };
        FBinding.OnSettingsChanged = [this] { CPHSettingsChanged(); };
        FBinding.OnItemBound = [this](TBaseParamItem* item) { FHintWindow->SetParameterItem(item); };
        FBinding.OnAssigmentValueWrong = [this](bool wrong) {
            if (QWidget* owner = this->parentWidget()) {
                TParamAssignmentWrongEvent e(wrong, FLastRefusalReason);
                QApplication::sendEvent(owner, &e);
            }
        };
    }
    ~TPHBoundControl() override
    {
        FBinding.OnRefresh = nullptr;
        FBinding.OnAssigmentValueWrong = nullptr;
        FBinding.SetParameterHolder(nullptr);
    }

    // IParamHolderComponent / IParamHolderComponentRW
    TParameterHolderV3* GetParameterHolder() const { return FBinding.ParameterHolder(); }
    void SetParameterHolder(TParameterHolderV3* aHolder) { FBinding.SetParameterHolder(aHolder); }
    TBaseParamItem* GetParameterItem() const { return FBinding.ParameterItem(); }
    void SetParameterItem(TBaseParamItem* aItem) { FBinding.SetParameterItem(aItem); }
    void FindParameterItem() { FBinding.FindParameterItem(); }
    bool GetEventLocked() const { return FBinding.EventLocked(); }
    void SetEventLocked(bool aLocked) { FBinding.SetEventLocked(aLocked); }
    bool GetAssigmentValueWrong() const { return FBinding.AssigmentValueWrong(); }
    void SetAssigmentValueWrong(bool aWrong) { FBinding.SetAssigmentValueWrong(aWrong); }

    TCompPHSettings* CPHSettings() const { return FBinding.CPHSettings(); }
    void SetCPHSettings(TCompPHSettings* aSettings) { FBinding.SetCPHSettings(aSettings); }
    bool UseExternalCPHSettings() const { return FBinding.UseExternalCPHSettings(); }
    void SetUseExternalCPHSettings(bool aExternal) { FBinding.SetUseExternalCPHSettings(aExternal); }
    TMyParamItemHintWindow* HintWindow() const { return FHintWindow; }

    void Loaded() { FBinding.Loaded(); }

    virtual void RefreshFromParameterItem() = 0;

protected:
    void CPHSettingsChanged()
    {
        FindParameterItem();
        RefreshFromParameterItem();
        if (TCompPHSettings* s = CPHSettings())
            FHintWindow->ApplySettings(*s->NotValidHintSettings());
        this->update();
    }

    // The valid or not-valid font, then visibility and enabling by the access rules.
    void ApplyItemLook(const TBaseParamItem& aItem)
    {
        TCompPHSettings* s = CPHSettings();
        if (!s)
            return;
        const TCompPHSytleProperty* style =
            aItem.ValueValid() ? s->StyleSettings()->Valid() : s->StyleSettings()->NotValid();
        ApplyCompPHFont(this, style->Font());
        bool visible = !this->isHidden();
        bool enabled = this->isEnabled();
        ApplyBoundAccessRules(*s, *FBinding.ParameterHolder(), aItem, visible, enabled);
        this->setVisible(visible);
        this->setEnabled(enabled);
    }

    // The end of every refresh: the hint when focused. The box shows its
    // item's value now, one the item holds even where it refuses it (its own
    // hint says why): no assignment was refused.
    void RefreshDone()
    {
        if (this->hasFocus())
            FHintWindow->ShowParamHint(FBinding);
        FLastRefusalReason.clear();
        SetAssigmentValueWrong(false);
    }

    // The item may take a write now (holder, item, not locked, access).
    bool WriteAllowed() const
    {
        TParameterHolderV3* holder = FBinding.ParameterHolder();
        TBaseParamItem* item = FBinding.ParameterItem();
        return holder && item && !FBinding.EventLocked() && ItemWriteAllowed(CPHSettings(), *holder, *item);
    }
    void StartWrite()
    {
        FLastRefusalReason.clear();
        SetAssigmentValueWrong(false);
    }
    void Refused(const QString& aReason)
    {
        FLastRefusalReason = aReason;
        SetAssigmentValueWrong(true);
        if (TCompPHSettings* s = CPHSettings())
            ApplyCompPHFont(this, s->StyleSettings()->NotValid()->Font());
        if (this->hasFocus())
            FHintWindow->ShowNotAssignedHint(FBinding, aReason);
    }
    void Accepted() { FHintWindow->ReleaseNotAssignedHint(FBinding); }
    // A checked value into the holder (which may keep it elsewhere and show
    // the item what it took); false, with the reason shown, when refused.
    bool PutTyped(const TTypedItemValue& aValue)
    {
        TParameterHolderV3* holder = FBinding.ParameterHolder();
        TBaseParamItem* item = FBinding.ParameterItem();
        if (!holder || !item)
            return false;
        const TTypedValueAnswer answer = holder->PutTypedValue(item, aValue);
        if (!answer.Refusal.isEmpty()) {
            Refused(answer.Refusal);
            return false;
        }
        Accepted();
        return true;
    }
    bool WritesImmediately() const { return !CPHSettings() || CPHSettings()->ImmediatelyRefreshFromEdit(); }

    void HintsOnLeaving()
    {
        FHintWindow->ReleaseParamHint(FBinding);
        FHintWindow->ReleaseNotAssignedHint(FBinding);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        TBase::focusInEvent(e);
        FHintWindow->ShowParamHint(FBinding);
    }
    void enterEvent(QEnterEvent* e) override
    {
        TBase::enterEvent(e);
        if (!this->hasFocus())
            FHintWindow->ShowParamHint(FBinding);
    }
    void leaveEvent(QEvent* e) override
    {
        TBase::leaveEvent(e);
        if (!this->hasFocus())
            FHintWindow->ReleaseParamHint(FBinding);
    }

    TPHControlBinding FBinding;
    TMyParamItemHintWindow* FHintWindow;
    QString FLastRefusalReason;
};
