#pragma once
// The one holder of a parameter's value that the items of a parameter model
// show. A real parameter given a holder that holds its number keeps no value,
// device value, refusal, unit, attribute or status of its own: its items read
// them from the holder each time, and a value given one of them goes to the
// holder, which takes it (or holds it refused) and tells the items. A real
// parameter the holder does not hold keeps its own, as without a holder.
#include <QString>

#include <cstdint>

class TBaseParamItem;
class TRealParamItem;

struct TParamHeldValue {
    double Value = 0;       // the value the pages show: an edit waiting, else the device's
    double DeviceValue = 0; // the value the device holds
    bool Changed = false;   // Value waits to be sent
    bool TextItem = false;  // the value is Text, not a number
    QString Text;
    QString Refusal; // why Value is refused (by the device or by the limits); empty when it is not
    QString Unit;    // the unit's name as the model names it
    uint8_t UnitCode = 0;
    int32_t Attribute = 0;
    QString Status;
};

class IParamValueHolder {
public:
    virtual ~IParamValueHolder() = default;
    // False when the holder holds no value of that parameter.
    virtual bool HeldValue(int32_t aNumber, TParamHeldValue& aHeld) const = 0;
    // A whole value given the real parameter: by one of its items (a digit's
    // edit of a digit-coded value), or by the real parameter itself (aBy null).
    // True when the holder holds a new value (a refused one included).
    virtual bool PutHeldValue(TRealParamItem* aReal, TBaseParamItem* aBy, double aWhole) = 0;
    virtual bool PutHeldText(TRealParamItem* aReal, const QString& aText) = 0;
};
