#pragma once
// The flat parameter list of the maker's windows, seen from code that also
// includes the newer parameter model (the two headers cannot meet in one
// file): the fields a model window copies between them, and a watch of item
// changes.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TParameterItems;

struct TZorOldItemState {
    float Value = 0;
    float DeviceValue = 0; // the value the device holds (the item's last accepted one)
    bool Changed = false;  // Value waits to be sent
    QString Refusal;       // why the device refused Value; empty when it did not
    QString ValueText;
    QString Unit;
    uint8_t UnitCode = 0;
    uint8_t Attrib = 0;
    QString Status;
    bool TextItem = false; // the value lives in ValueText
    int TextMaxLength = 0; // the most characters ValueText holds (0: no limit)
    bool ReadOnly = false; // the device's reading, never the user's
};

// False when the list has no item of that number.
bool ZorReadOldItem(const TParameterItems* items, int number, TZorOldItemState& state);
// A text item's value; true only when the text really changed (the item is
// then checked and marked for download, as a digit edit would mark it). A
// text longer than the item holds is refused whole, never cut.
bool ZorSetOldItemText(TParameterItems* items, int number, const QString& text);

// Calls back with the parameter number on every item change of a list.
class TZorOldItemsWatch {
public:
    TZorOldItemsWatch();
    ~TZorOldItemsWatch();
    TZorOldItemsWatch(const TZorOldItemsWatch&) = delete;
    TZorOldItemsWatch& operator=(const TZorOldItemsWatch&) = delete;
    void Bind(TParameterItems* items, std::function<void(int number)> onChange);
    void Unbind();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
