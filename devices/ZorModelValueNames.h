#pragma once
// A flat parameter's value by the names the model's pages give it: a listed
// value by its name, a digit-coded parameter by the names of its digits. The
// offline parameter viewer shows a file's values so, as the programming
// window's pages do.
#include <QString>

#include <memory>

class TParameterHolderV3;
class TParameterItem;

class TZorModelValueNames {
public:
    TZorModelValueNames();
    ~TZorModelValueNames();

    // The model of a device type (none for a type this program has no model of).
    void UseDeviceType(int devTypeID);
    int DeviceType() const { return FDevTypeID; }
    // The value's name; empty when the model names no value of the item, or
    // not every digit of it, so the number stands.
    QString NameOf(const TParameterItem& item) const;

private:
    int FDevTypeID = -1;
    std::unique_ptr<TParameterHolderV3> FModel;
};
