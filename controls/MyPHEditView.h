#pragma once
// The parameter-bound edit: shows one parameter item as text, filters number
// keys, and writes what the user types back through the item's own checks.
#include "controls/MyPHEditRules.h"
#include "controls/PHBoundControlView.h"
#include "core/MyBaseComp.h"

#include <QLineEdit>

class TMyPHEditCustom : public TPHBoundControl<QLineEdit>, public TObject {
public:
    explicit TMyPHEditCustom(QWidget* parent = nullptr, bool aExternalSettings = false);

    // The text without the unit suffix: what the key filter and the write see.
    QString GetText() const { return StripUnitSuffix(text(), FBinding.ParameterItem()); }

    void RefreshFromParameterItem() override;
    void WriteValueToParameterItem();

    TNotifyEvent OnChange;

protected:
    virtual bool IsValidChar(QChar aKey) const { return IsValidNumberChar(EntryContext(), aKey); }
    TNumEntryContext EntryContext() const;
    void Change();

    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// The value object inside the edit composite: it uses the composite's settings.
class TValueEdit : public TMyPHEditCustom {
public:
    explicit TValueEdit(QWidget* parent = nullptr)
        : TMyPHEditCustom(parent, true)
    {
    }
};
