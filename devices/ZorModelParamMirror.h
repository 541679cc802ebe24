#pragma once
// Keeps the pages of a model programming window on the one value store, the
// flat list whose values travel to and from the device: the newer model the
// basic pages are bound to, and the echo page's values of the same parameters
// (P04, P05, P34, P35 that its Apply sends, P10, P11 and the others it shows).
// Each shows the list's value and its one state (the device's,
// changed, refused by the device) as soon as the list changes, in both faces
// of the window; an edit on the newer model goes into the list (no loops),
// and only a value the user really changed marks a parameter for download.
#include "core/ParameterHolderV3.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class TEchoMapInfoParamItem;
class TEchoMapInfoParamItems;
class TParameterItems;
struct THART_ZorGenericParamItem;
class TZorOldItemsWatch;

class TZorModelParamMirror {
public:
    TZorModelParamMirror(TParameterHolderV3* model, TParameterItems* oldItems);
    ~TZorModelParamMirror();
    TZorModelParamMirror(const TZorModelParamMirror&) = delete;
    TZorModelParamMirror& operator=(const TZorModelParamMirror&) = delete;

    // A newer-model edit changed (and marked) this flat parameter.
    std::function<void(int number)> OnOldParameterMarked;
    // A newer-model edit its item refuses (outside its limits): the flat
    // list keeps its value, so nothing refused can be sent from there.
    std::function<void(int number)> OnModelValueRefused;
    // Why an item refuses its typed value (its limits), shown with the value on every page.
    std::function<QString(const TBaseParamItem* item)> RefusalReasonOf;
    // After every newer-model change that was passed on (units, hardware code).
    std::function<void(int number)> OnModelItemChanged;
    // The user unit's name changed (the device's unit 249 takes it).
    std::function<void(const QString& name)> OnUserUnitNameChanged;

    // The echo page's values; they go back to the device's when the mirror goes.
    void SetEchoInfoItems(TEchoMapInfoParamItems* items);
    // The echo page's values from the list again (a read of the echo data
    // sets them from the engine's table).
    void CopyAllOldToEcho();
    // Whether both directions rest while a settings file is loaded.
    void SetSkipDuringLoadFile(bool on) { FSkipDuringLoadFile = on; }
    void BeginLoadFile() { ++FLoadFileCount; }
    void EndLoadFile();
    bool LoadFileUpdate() const { return FLoadFileCount > 0; }

    // A parameter the device just answered, after the flat list took it: the
    // model shows the list's device value and any edit waiting in front of it.
    // An item without a flat twin takes the record by the list's rule
    // (ZorParamNumber) as its saved value, its edit staying.
    void CopyReadValue(int number, const THART_ZorGenericParamItem& record);
    // The error text of a failed read or write.
    void CopyStatus(int number, const QString& status);
    // After a good settings-file load: every used item with a flat twin shows
    // the list's unit, value, attribute and status, the device's value saved
    // behind it (nothing was sent, so a loaded value is a change).
    void CopyAllOldToModel();
    // Message 6027's work on the newer model: what (2 or 1) accepts the
    // values as saved (a value still waiting in the list keeps its change),
    // 2 also unchecks every item for download and upload, clear 3 unchecks
    // them all.
    void AcceptModel(int what, int clear);

    // A newer-model item holds a typed value its limits refuse (the flat list kept its own).
    bool AnyModelValueRefused() const;
    // The list's value of a digit-coded parameter came from its digit boxes
    // (not typed whole elsewhere): only the digits changed there are the user's.
    bool DigitEditWaits(int number, float listValue) const;

    // Copies a flat item's value and state into the newer model and the echo page.
    void OldItemChanged(int number);
    // Passes a newer-model change on to the flat list.
    void ModelItemChanged(TBaseParamItem* item);
    // A value typed on a basic page: the flat list takes it first (a digit's
    // value as the whole parameter's, the newer item's limits deciding a
    // refusal), then the newer model shows what the list holds. Not handled:
    // an item without a flat twin, which holds its value itself.
    TTypedValueAnswer TakeTypedValue(TBaseParamItem* item, const TTypedItemValue& value);


private:
    bool Resting() const { return FBusy || (FSkipDuringLoadFile && FLoadFileCount > 0); }
    // The list holds this user unit name now (marked: as a change to send).
    void UserUnitNameStored(const QString& name, bool marked);
    void CopyOldInto(int number, TRealParamItem* real);
    // withList: the list's value and state; else the device's value alone.
    void CopyOldIntoEcho(int number, bool withList = true);
    std::vector<int> EchoNumbers() const;
    bool EchoShowsOldItem(const TEchoMapInfoParamItem* item) const;
    // The model's item of the parameter, written without echo to the flat list.
    void WriteModelItem(int number, const std::function<void(TRealParamItem*)>& write);

    TParameterHolderV3* FModel;
    TParameterItems* FOldItems;
    TParameterItemsPHV3EventLink FModelLink;
    std::unique_ptr<TZorOldItemsWatch> FOldWatch;
    TEchoMapInfoParamItems* FEchoItems = nullptr;
    std::set<int> FDeviceGave; // parameters the device reported while the mirror was there
    std::map<int, float> FDigitEdits; // the list's value after a digit box's edit
    bool FBusy = false; // a copy is running: its echo is ignored
    bool FSkipDuringLoadFile = true;
    int FLoadFileCount = 0;
};
