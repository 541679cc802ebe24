#pragma once
// The one answer to "would this item take this typed text, and if not, why":
// the bound controls, their hint windows and the parameter dialogs all ask it,
// so they all give the same reason.
#include <QString>

class TBaseParamItem;
class TParameterHolderV3;
class TCompPHSettingsBase;

enum TParamInputVerdict {
    piv_Taken,               // within the limits
    piv_NoItem,              // nothing bound
    piv_ReadOnly,            // the item is read-only
    piv_NotPermittedAtLevel, // not writeable at the user's access level
    piv_NotAllowedByFirmware,// the device's firmware version does not let it change
    piv_NotANumber,          // a numeric item and a text that is no number
    piv_OutOfLimits,         // outside the item's value limits
};

struct TParamInputAnswer {
    TParamInputVerdict Verdict = piv_NoItem;
    // The item would store the value (an out-of-limits value is stored, marked
    // not valid, unless the item refuses wrong values).
    bool Taken = false;
    // Empty for piv_Taken; the user's text otherwise (the limit list for piv_OutOfLimits).
    QString Reason;
};

// Numbers are read with '.' or the item's decimal separator. The security and
// firmware checks follow the settings' switches (both on without settings)
// and the holder's own switches.
TParamInputAnswer CheckParamInput(const TParameterHolderV3* aHolder, TBaseParamItem* aItem, const QString& aText,
                                  const TCompPHSettingsBase* aSettings = nullptr);
// The same for a number (spin edits, check boxes).
TParamInputAnswer CheckParamInput(const TParameterHolderV3* aHolder, TBaseParamItem* aItem, double aValue,
                                  const TCompPHSettingsBase* aSettings = nullptr);
// The reason text of a verdict (piv_OutOfLimits: the item's limit text).
QString ParamInputReasonText(TParamInputVerdict aVerdict, const TBaseParamItem* aItem);

// One line of a page that holds a value its item refuses: "caption = value
// unit" and, below it, the values the item takes. Empty for a valid item.
QString RefusedValueText(const QString& aCaption, const TBaseParamItem* aItem);
// What Send says instead of sending while lines hold refused values.
QString RefusedValuesSendText(const QStringList& aLines);
