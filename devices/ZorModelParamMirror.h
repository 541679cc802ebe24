#pragma once
// Keeps the pages of a model programming window on the one value store, the
// flat list whose values travel to and from the device. The newer model the
// basic pages are bound to and the echo page's values of the same parameters
// (P04, P05, P34, P35 that its Apply sends, P10, P11 and the others it shows)
// keep no value of their own: their items read the list's value and its one
// state (the device's, changed, refused) each time, and a value given them
// goes into the list, which marks a parameter for download only when the
// value really changed. Items without a twin in the list (the table panel's
// settings, P340-P342, P396) keep their own values.
#include "core/ParameterHolderV3.h"
#include "tables/EchomapInfoParams.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class TParameterItems;
struct THART_ZorGenericParamItem;
class TZorOldItemsWatch;

class TZorModelParamMirror : public IParamValueHolder, public IEchoMapValueHolder {
public:
    TZorModelParamMirror(TParameterHolderV3* model, TParameterItems* oldItems);
    ~TZorModelParamMirror() override;
    TZorModelParamMirror(const TZorModelParamMirror&) = delete;
    TZorModelParamMirror& operator=(const TZorModelParamMirror&) = delete;

    // A value given the newer model changed (and marked) this flat parameter.
    std::function<void(int number)> OnOldParameterMarked;
    // A value given the newer model that its item refuses (outside its
    // limits): the list holds it refused, so nothing refused can be sent.
    std::function<void(int number)> OnModelValueRefused;
    // Why an item refuses its typed value (its limits), shown with the value on every page.
    std::function<QString(const TBaseParamItem* item)> RefusalReasonOf;
    // After a value was given the newer model, and after every other change
    // of a model item outside a notice of the list (units, hardware code).
    std::function<void(int number)> OnModelItemChanged;
    // After the pages showed a change of the list (a read, another page's edit).
    std::function<void(int number)> OnListValueShown;
    // The user unit's name changed (the device's unit 249 takes it).
    std::function<void(const QString& name)> OnUserUnitNameChanged;

    // The echo page's values; they show the device's values again when the mirror goes.
    void SetEchoInfoItems(TEchoMapInfoParamItems* items);
    // A read of the echo data set the echo page's own values: its entries tell their observers.
    void EchoValuesRead();
    // Whether values given the newer model are taken while a settings file is loaded.
    void SetSkipDuringLoadFile(bool on) { FSkipDuringLoadFile = on; }
    void BeginLoadFile() { ++FLoadFileCount; }
    void EndLoadFile();
    bool LoadFileUpdate() const { return FLoadFileCount > 0; }

    // A parameter the device just answered, after the flat list took it: the
    // pages show the list's. An item without a flat twin takes the record by
    // the list's rule (ZorParamNumber) as its saved value, its edit staying.
    void TakeReadValue(int number, const THART_ZorGenericParamItem& record);
    // The error text of a failed read or write (the list holds a twin's).
    void TakeStatus(int number, const QString& status);
    // Every page tells its observers what the list holds (after a settings file was loaded).
    void ShowAllHeldValues();
    // Message 6027's work on the newer model: what (2 or 1) accepts the
    // values of items without a flat twin as saved (the list holds the
    // others'), 2 also unchecks every item for download and upload, clear 3
    // unchecks them all.
    void AcceptModel(int what, int clear);

    // A newer-model item shows a value its limits refuse.
    bool AnyModelValueRefused() const;
    // The list's value of a digit-coded parameter came from its digit boxes
    // (not typed whole elsewhere): only the digits changed there are the user's.
    bool DigitEditWaits(int number, float listValue) const;

    // A flat item changed: every page showing it tells its observers.
    void HolderItemChanged(int number);
    // A change of a newer-model item (a flag, a dependence, an item without a
    // flat twin): the window's follow-ups; nothing is written back.
    void ModelItemChanged(TBaseParamItem* item);
    // A value typed on a basic page: the flat list takes it (a digit's value
    // as the whole parameter's, the newer item's limits deciding a refusal)
    // and every page shows what it took. Not handled: an item without a flat
    // twin, which holds its value itself.
    TTypedValueAnswer TakeTypedValue(TBaseParamItem* item, const TTypedItemValue& value);

    // IParamValueHolder: the newer model's items read the list's value here.
    bool HeldValue(int32_t number, TParamHeldValue& held) const override;
    bool PutHeldValue(TRealParamItem* real, TBaseParamItem* by, double whole) override;
    bool PutHeldText(TRealParamItem* real, const QString& text) override;
    // IEchoMapValueHolder: the echo page's entries read it here.
    bool EchoHeldValue(const TEchoMapInfoParamItem& item, TEchoMapHeldValue& held) const override;

private:
    bool Resting() const { return FBusy || (FSkipDuringLoadFile && FLoadFileCount > 0); }
    // The list holds this user unit name now (marked: as a change to send).
    void UserUnitNameStored(const QString& name, bool marked);
    // Whether the items of the parameter take the whole value; else why not.
    bool FitsItems(const TRealParamItem* real, const TBaseParamItem* by, double whole, QString& reason) const;
    // The pages showing the parameter tell their observers.
    void ShowHeldValue(int number);
    TRealParamItem* RealOf(int number) const;
    bool EchoShowsOldItem(const TEchoMapInfoParamItem& item) const;
    TEchoMapInfoParamItem* EchoItemOf(int number) const;
    void ReleaseEchoItems();

    TParameterHolderV3* FModel;
    TParameterItems* FOldItems;
    TParameterItemsPHV3EventLink FModelLink;
    std::unique_ptr<TZorOldItemsWatch> FOldWatch;
    TEchoMapInfoParamItems* FEchoItems = nullptr;
    std::set<int> FDeviceGave; // parameters the device reported while the mirror was there
    std::map<int, float> FDigitEdits; // the list's value after a digit box's edit
    bool FBusy = false; // the list is being written or shown: values given the model are not taken
    bool FPutting = false; // a value given the model goes into the list
    bool FSkipDuringLoadFile = true;
    int FLoadFileCount = 0;
};
