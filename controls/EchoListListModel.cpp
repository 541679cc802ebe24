#include "controls/EchoListListModel.h"

void TEchoListTLVShowValueValidSettings::Assign(const TCustomBaseTLVShowValueValidSettings& source)
{
    if (auto* s = dynamic_cast<const TEchoListTLVShowValueValidSettings*>(&source)) {
        FShowDistance = s->FShowDistance;
        FShowAmplitude = s->FShowAmplitude;
    }
    TCustomBaseTLVShowValueValidSettings::Assign(source);
}

TEchoListListModel::TEchoListListModel(QObject* parent)
    : TCustomBaseTableListModel(parent)
{
    InitValueValidSettings();
    DeleteAllColumns();
    AddOrUpdateColumn(kColTagNo, tr("No."), true, false, -1, false, 35, 35);
    AddOrUpdateColumn(elTag_Distance, tr("Distance"), true, false, -1, false, 60, 60);
    AddOrUpdateColumn(elTag_DistUnit, tr("Dim"), true, false, -1, false, 30, 35);
    AddOrUpdateColumn(elTag_Amplitude, tr("Amplitude"), true, false, -1, false, 60, 65);
    AddOrUpdateColumn(elTag_AmplUnit, tr("[dB]"), true, false, -1, true, 35, 35);
}

std::unique_ptr<TCustomBaseTLVShowValueValidSettings> TEchoListListModel::CreateValueValidVisibilitySettings()
{
    return std::make_unique<TEchoListTLVShowValueValidSettings>();
}

void TEchoListListModel::SetEchoInfoStorageHolder(TEchoInfoStorageHolder* holder)
{
    if (holder == FStorage.data())
        return;
    listedit::WatchHolder(this, FStorage, FStorageGone, holder, [this] { SetBaseTableItems(nullptr); });
    SetBaseTableItems(holder ? holder->EchoList() : nullptr);
}

void TEchoListListModel::SetStatusColumnOn(bool on)
{
    TCustomBaseTableListModel::SetStatusColumnOn(on);
    if (on)
        SetColumnAutoSize(elTag_AmplUnit, false, true);
}

void TEchoListListModel::SetDecimalNum(int n)
{
    if (n < 0 || n > 9 || n == DecimalNum())
        return;
    TCustomBaseTableListModel::SetDecimalNum(n);
    if (!FDifferentFormatSettingsOn) {
        FDistanceDecimals = FAmplitudeDecimals = n;
        FDistanceFormat = FAmplitudeFormat = FormatString();
    }
}

void TEchoListListModel::SetDecimalNumDistance(int n)
{
    if (n < 0 || n > 9)
        return;
    FDistanceDecimals = n;
    FDistanceFormat = DecimalFormat(n);
    RepaintAll();
}

void TEchoListListModel::SetDecimalNumAmplitude(int n)
{
    if (n < 0 || n > 9)
        return;
    FAmplitudeDecimals = n;
    FAmplitudeFormat = DecimalFormat(n);
    RepaintAll();
}

QString TEchoListListModel::ValueText(double value, bool valid, bool showFlag, const QString& ownFormat) const
{
    const QString& format = FDifferentFormatSettingsOn ? ownFormat : FormatString();
    const bool show = valid || (showFlag && EchoValueValidSettings()->ShowNotValidValue());
    return ValueOrReplacement(show, format, value);
}

QString TEchoListListModel::CellText(int row, int tag) const
{
    const TEchoListItem* e = EchoAt(row);
    if (!e)
        return {};
    const auto* s = EchoValueValidSettings();
    switch (tag) {
    case elTag_Distance:
        return ValueText(e->DistValue(), e->DistValueValid(), s->ShowNotValidDistanceValue(), FDistanceFormat);
    case elTag_DistUnit:
        return e->DistUnitStr();
    case elTag_Amplitude:
        return ValueText(e->AmplValue(), e->AmplValueValid(), s->ShowNotValidAmplitudeValue(), FAmplitudeFormat);
    case elTag_AmplUnit:
        return e->AmplUnitStr();
    default:
        return TCustomBaseTableListModel::CellText(row, tag);
    }
}

bool TEchoListListModel::IsSelectedPeak(int row) const
{
    const TEchoListItem* e = EchoAt(row);
    return e && e->IsSelectedPeak();
}

// ---------------------------------------------------------------- edits

bool TEchoListListModel::Ask(const TEchoListLVItemModifyEvent& handler, TEchoListItem* scratch)
{
    return handler && listedit::AskSuccess([&](bool& ok) { handler(this, scratch, ok); });
}

void TEchoListListModel::InitScratchEcho(TEchoListItem& e) const
{
    const TEchoListItems* l = EchoList();
    e.SetDistUnit(l->DistUnitStr(), l->DistUnitCode());
    e.SetAmplUnit(l->AmplUnitStr(), l->AmplUnitCode());
    e.SetAutoUnitStrByUnitCodeOn(l->AutoUnitDimByUnitCode());
    e.SetNoIndex(l->TableSize() + 1);
}

void TEchoListListModel::EditItem(const TListSelection& sel)
{
    TEchoListItems* l = EchoList();
    const int row = sel.FirstSelected();
    TEchoListItem* echo = EchoAt(row);
    if (!EditModeOn() || !FStorage || !l || !echo)
        return;
    listedit::EditOnCopy(echo, [&](TEchoListItem* s) { return Ask(OnUserEditItem, s); },
                         [&] { return EchoList() == l && l->GetItem(row) == echo; });
}

void TEchoListListModel::AddNewItem(const TListSelection&)
{
    TEchoListItems* l = EchoList();
    if (!EditModeOn() || !FStorage || !l)
        return;
    listedit::NewOnScratch<TEchoListItem>([&](TEchoListItem& e) { InitScratchEcho(e); },
                                          [&](TEchoListItem* e) { return Ask(OnUserAddItem, e); },
                                          [&](TEchoListItem& e) {
                                              if (EchoList() == l)
                                                  l->AddFromOtherItem(&e);
                                          });
}

void TEchoListListModel::InsertNewItem(const TListSelection& sel)
{
    TEchoListItems* l = EchoList();
    const int row = sel.FirstSelected();
    if (!EditModeOn() || !FStorage || !l || !EchoAt(row))
        return AddNewItem(sel);
    listedit::NewOnScratch<TEchoListItem>([&](TEchoListItem& e) { InitScratchEcho(e); },
                                          [&](TEchoListItem* e) { return Ask(OnUserInsertItem, e); },
                                          [&](TEchoListItem& e) {
                                              if (EchoList() == l)
                                                  l->InsertNewItem(std::min(row, l->Count()), e.DistValue(),
                                                                   e.AmplValue(), QString());
                                          });
}
