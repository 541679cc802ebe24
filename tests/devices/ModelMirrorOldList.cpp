/*
 * Loads the P350 parameter list from an XML resource built into the program and offers its items
 * by parameter number. All methods work on the one list kept in TImpl, so a value, mark or text
 * set through one is seen by the others. Getters answer an unknown number with a fixed default.
 */
#include "ModelMirrorOldList.h"

#include "core/parametercontener.h"
#include "devices/ZorGenericPrgRules.h"
#include "hart/HARTZorGeneric.h"

#include <QFile>

struct TModelMirrorOldList::TImpl {
    TParameterHolder Holder;
    bool Loaded = false;
};

TModelMirrorOldList::TModelMirrorOldList()
    : FImpl(std::make_unique<TImpl>())
{
    QFile f(QStringLiteral(":/parameters/DevZorP350_ParameterList.xml"));
    // A file that opens but yields no parameters also counts as not loaded.
    FImpl->Loaded = f.open(QIODevice::ReadOnly) && FImpl->Holder.LoadFromData(f.readAll()) > 0;
}

// Defined here because unique_ptr needs the complete TImpl to delete it.
TModelMirrorOldList::~TModelMirrorOldList() = default;

TParameterItems* TModelMirrorOldList::Items() const
{
    // The list belongs to the holder, so the pointer must not outlive this object.
    return FImpl->Holder.Parameters();
}

bool TModelMirrorOldList::Loaded() const
{
    return FImpl->Loaded;
}

float TModelMirrorOldList::Value(int number) const
{
    const TParameterItem* it = Items()->GetItemByPID(number);
    // The large negative number marks an unknown parameter.
    return it ? it->Value() : -1e30f;
}

bool TModelMirrorOldList::SetValue(int number, float value)
{
    TParameterItem* it = Items()->GetItemByPID(number);
    // False means either an unknown number or a value the item did not take.
    return it && it->SetValue(value);
}

bool TModelMirrorOldList::Marked(int number) const
{
    const TParameterItem* it = Items()->GetItemByPID(number);
    return it && it->CheckedForDownloadUpload();
}

int TModelMirrorOldList::MarkedCount() const
{
    return Items()->GetDownloadUploadCheckedNum();
}

void TModelMirrorOldList::ClearMarks()
{
    for (int i = 0; i < Items()->Count(); ++i) {
        // Both marks are cleared, as they are separate flags.
        Items()->GetItem(i)->SetCheckedForDownloadUpload(false);
        Items()->GetItem(i)->SetChecked(false);
    }
}

void TModelMirrorOldList::Accept(int number)
{
    if (TParameterItem* it = Items()->GetItemByPID(number))
        it->ValueChangeOK();
}

void TModelMirrorOldList::TakeRead(int number, const THART_ZorGenericParamItem& record)
{
    ZorTakeReportedParam(Items()->GetItemByPID(number), record);
}

void TModelMirrorOldList::SetRefusal(int number, const QString& reason)
{
    if (TParameterItem* it = Items()->GetItemByPID(number))
        it->SetValueRefusal(reason);
}

void TModelMirrorOldList::SetStatus(int number, const QString& text)
{
    ZorSetItemStatus(Items(), number, text);
}

QString TModelMirrorOldList::Refusal(int number) const
{
    const TParameterItem* it = Items()->GetItemByPID(number);
    return it ? it->ValueRefusal() : QString();
}

QString TModelMirrorOldList::Status(int number) const
{
    const TParameterItem* it = Items()->GetItemByPID(number);
    return it ? it->Status() : QString();
}

bool TModelMirrorOldList::Changed(int number) const
{
    const TParameterItem* it = Items()->GetItemByPID(number);
    return it && it->ValueChanged();
}
