#pragma once
// The P350's flat parameter list for tests that also include the newer
// parameter model (the two headers cannot meet in one file).
#include <QString>

#include <memory>

class TParameterItems;
struct THART_ZorGenericParamItem;

class TModelMirrorOldList {
public:
    TModelMirrorOldList(); // loads the P350 list
    ~TModelMirrorOldList();
    TParameterItems* Items() const;
    bool Loaded() const;
    float Value(int number) const;
    bool SetValue(int number, float value);
    bool Marked(int number) const; // checked for download
    int MarkedCount() const;
    void ClearMarks();
    // The device took the value (its answer accepted it).
    void Accept(int number);
    // A read's answer, taken as every read path takes it.
    void TakeRead(int number, const THART_ZorGenericParamItem& record);
    void SetRefusal(int number, const QString& reason);
    // The error text of a failed read or write, as the window's list takes it.
    void SetStatus(int number, const QString& text);
    bool Changed(int number) const;
    QString Refusal(int number) const;
    QString Status(int number) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
