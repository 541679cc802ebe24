#pragma once
// Keeps the two parameter models of a model programming window equal: the
// flat list whose values travel to and from the device, and the newer model
// the basic pages are bound to. A change in one is copied into the other; a
// copy never comes back (no loops), and only a value the user really changed
// marks a parameter for download.
#include "core/ParameterHolderV3.h"

#include <QString>

#include <functional>
#include <memory>

class TParameterItems;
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
    // After every newer-model change that was passed on (units, hardware code).
    std::function<void(int number)> OnModelItemChanged;
    // The user unit's name changed (the device's unit 249 takes it).
    std::function<void(const QString& name)> OnUserUnitNameChanged;

    // Flat-list edits reach the newer model only in advanced mode.
    void SetOldToModelEnabled(bool on) { FOldToModelEnabled = on; }
    // Whether both directions rest while a settings file is loaded.
    void SetSkipDuringLoadFile(bool on) { FSkipDuringLoadFile = on; }
    void BeginLoadFile() { ++FLoadFileCount; }
    void EndLoadFile();
    bool LoadFileUpdate() const { return FLoadFileCount > 0; }

    // A parameter the device just answered: unit and status from the flat
    // item, the value as read. A value whose attribute is 17 (hexadecimal)
    // is taken by its hexadecimal digits read as a decimal number when they
    // are all decimal digits (attribute 1 then), else raw with attribute 17.
    // The newer model takes it as its saved value.
    void CopyReadValue(int number, double value, int attrib, const QString& status);
    // The error text of a failed read or write.
    void CopyStatus(int number, const QString& status);
    // A value the device answered and then undid stays changed in the model.
    void KeepChanged(int number);
    // The value the device refused, with its reason (empty: it took the value).
    void MarkRefused(int number, const QString& reason);
    // After a good settings-file load: every used item with a flat twin takes
    // its unit, value, attribute and status as saved.
    void CopyAllOldToModel();
    // Message 6027's work on the newer model: what (2 or 1) accepts all
    // values as saved, 2 also unchecks every item for download and upload,
    // clear 3 unchecks them all.
    void AcceptModel(int what, int clear);

    // Copies a flat item into the newer model (the advanced-mode direction).
    void OldItemChanged(int number);
    // Passes a newer-model change on to the flat list.
    void ModelItemChanged(TBaseParamItem* item);

    // Hexadecimal digits read as a decimal number; false when a digit is a-f.
    static bool HexDigitsAsDecimal(double rawValue, double& decimal);

private:
    bool Resting() const { return FBusy || (FSkipDuringLoadFile && FLoadFileCount > 0); }
    void CopyOldInto(int number, TRealParamItem* real, bool asSaved);
    // The model's item of the parameter, written without echo to the flat list.
    void WriteModelItem(int number, const std::function<void(TRealParamItem*)>& write);

    TParameterHolderV3* FModel;
    TParameterItems* FOldItems;
    TParameterItemsPHV3EventLink FModelLink;
    std::unique_ptr<TZorOldItemsWatch> FOldWatch;
    bool FBusy = false; // a copy is running: its echo is ignored
    bool FOldToModelEnabled = false;
    bool FSkipDuringLoadFile = true;
    int FLoadFileCount = 0;
};
