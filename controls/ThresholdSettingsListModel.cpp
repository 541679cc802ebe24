#include "controls/ThresholdSettingsListModel.h"

namespace {

struct TThresholdColumnDef {
    int Tag;
    const char* Caption;
    int Width;
};
constexpr TThresholdColumnDef kThresholdColumns[] = {
    { tsTag_Name, "Name", 150 },          { tsTag_Enabled, "Enabled", 60 },
    { tsTag_ADCValue, "ADCValue", 60 },   { tsTag_Amplitude, "Amplitude", 60 },
    { tsTag_AmplUnit, "Unit", 60 },       { tsTag_DistCoarse, "Dist. coarse", 70 },
    { tsTag_WidthCoarse, "Width coarse", 75 }, { tsTag_Distance, "Distance", 60 },
    { tsTag_DistUnit, "Unit", 60 },       { tsTag_DistanceWidth, "Distance width", 60 },
};
constexpr int kThresholdMinWidth = 60;
constexpr int kMaskGroup = 2;

bool ColumnShown(int tag, TShowColumnsSettings s)
{
    auto has = [s](TShowColumnsSetting m) { return (s & SColBit(m)) != 0; };
    switch (tag) {
    case tsTag_ADCValue: return has(SColSet_ADCValue);
    case tsTag_Amplitude: case tsTag_AmplUnit: return has(SColSet_AmplitudeValue);
    case tsTag_DistCoarse: return has(SColSet_DistCoarseValue);
    case tsTag_WidthCoarse: return has(SColSet_WidthCoarse) || has(SColSet_WidthCoarseIfTypeIsMaskThItem);
    case tsTag_Distance: case tsTag_DistUnit: return has(SColSet_Distance);
    case tsTag_DistanceWidth: return has(SColSet_DistanceWidth) || has(SColSet_DistanceWidthIfTypeIsMaskThItem);
    default: return true;
    }
}

} // namespace

TThresholdSettingsListModel::TThresholdSettingsListModel(QObject* parent)
    : TMyCustomListModel(parent)
    , FEnabledValueStr(tr("true"))
    , FDisabledValueStr(tr("false"))
{
    SetDecimalNum(3);
    SetEditModeOnAccessSettings(EmasBit(emas_EditItem));
    ApplyEditModeOnAccessSettings(EditModeOnAccessSettings());
    FValueValid.OnChanged = [this] { RepaintAll(); };
    ConnectLink();
    SetShowColumnsSettings(SColBit(SColSet_ADCValue) | SColBit(SColSet_DistCoarseValue)
                           | SColBit(SColSet_WidthCoarseIfTypeIsMaskThItem));
}

TThresholdSettingsListModel::~TThresholdSettingsListModel()
{
    QObject::disconnect(FHolderGone);
}

void TThresholdSettingsListModel::ConnectLink()
{
    FLink = NewListLink<TThresholdSettingsItemsEventLink, TThresholdSettingsItem>(
        &TThresholdSettingsItemsEventLink::OnSelectedItem, [this] { return Points(); },
        [this] { return FHolder->Enabled(); });
}

void TThresholdSettingsListModel::SetThresholdSettingsHolder(TThresholdSettings* holder)
{
    BindHolder(FHolder, FHolderGone, holder, [this] { ConnectLink(); },
               [this](TThresholdSettings* h) { h->ThresholdSettingsItems()->RegisterLink(FLink.get()); });
}

TThresholdSettingsItem* TThresholdSettingsListModel::PointAt(int row) const
{
    TThresholdSettingsItems* p = Points();
    return p ? p->GetItem(row) : nullptr;
}

// ---------------------------------------------------------------- settings

void TThresholdSettingsListModel::SetUpForWindow(bool maskThreshold)
{
    TShowColumnsSettings columns = SColBit(SColSet_ADCValue) | SColBit(SColSet_Distance);
    if (maskThreshold)
        columns |= SColBit(SColSet_DistanceWidthIfTypeIsMaskThItem);
    SetShowColumnsSettings(columns);
    SetEditModeOnAccessSettings(EmasBit(emas_EditItem));
    SetOnlineValueEditModeOn(true);
}

void TThresholdSettingsListModel::SetShowColumnsSettings(TShowColumnsSettings set)
{
    if (set == FShowColumns && !Columns().empty())
        return;
    FShowColumns = set;
    // A column that comes back goes right after the nearest present column
    // before it, which keeps the tag order.
    int position = 0;
    for (const auto& d : kThresholdColumns) {
        if (ColumnShown(d.Tag, set)) {
            AddOrUpdateColumn(d.Tag, tr(d.Caption), false, true, position, false, kThresholdMinWidth, d.Width);
            ++position;
        } else {
            DeleteColumnByTag(d.Tag);
        }
    }
    RepaintAll();
}

void TThresholdSettingsListModel::SetShowNotValid(bool on)
{
    if (FShowNotValid != on) {
        FShowNotValid = on;
        RepaintAll();
    }
}

void TThresholdSettingsListModel::SetEnabledValueStr(const QString& s)
{
    if (FEnabledValueStr != s) {
        FEnabledValueStr = s;
        RepaintAll();
    }
}

void TThresholdSettingsListModel::SetDisabledValueStr(const QString& s)
{
    if (FDisabledValueStr != s) {
        FDisabledValueStr = s;
        RepaintAll();
    }
}

// ---------------------------------------------------------------- rows

int TThresholdSettingsListModel::RowCount() const
{
    TThresholdSettingsItems* p = Points();
    return p ? p->Count() : 0;
}

bool TThresholdSettingsListModel::MaskOnlyHides(const TThresholdSettingsItem* p, TShowColumnsSetting all,
                                                TShowColumnsSetting maskOnly) const
{
    return (FShowColumns & SColBit(maskOnly)) && !(FShowColumns & SColBit(all)) && p->ThGroupID() != kMaskGroup;
}

QString TThresholdSettingsListModel::CellText(int row, int tag) const
{
    const TThresholdSettingsItem* p = PointAt(row);
    if (!p || !RowsShown())
        return {};
    if (tag == tsTag_Name)
        return Format(QStringLiteral("No.: %0.2d - %s"), { row + 1, p->CaptionName() });
    // A point never read holds no value of the device's: nothing to show.
    if (!PointValuesKnown())
        return {};
    const bool values = p->ValueOkValid() || FValueValid.ShowNotValidValue();
    auto value = [&](const QString& text) { return values ? text : FValueValid.NotValidValueReplacmentText(); };
    const QString dash = QStringLiteral("-");
    switch (tag) {
    case tsTag_Enabled:
        return p->Enabled() ? FEnabledValueStr : FDisabledValueStr;
    case tsTag_ADCValue:
        return value(QString::number(p->ADCValue()));
    case tsTag_Amplitude:
        return value(FormatValue(FormatString(), p->AmplValue()));
    case tsTag_AmplUnit:
        return p->AmplValueUnitStr();
    case tsTag_DistCoarse:
        return value(QString::number(p->DistCoarse()));
    case tsTag_WidthCoarse:
        if (MaskOnlyHides(p, SColSet_WidthCoarse, SColSet_WidthCoarseIfTypeIsMaskThItem))
            return dash;
        return value(QString::number(p->WidthCoarse()));
    case tsTag_Distance:
        return value(FormatValue(FormatString(), p->DistValue()));
    case tsTag_DistUnit:
        return p->DistValueUnitStr();
    case tsTag_DistanceWidth:
        if (MaskOnlyHides(p, SColSet_DistanceWidth, SColSet_DistanceWidthIfTypeIsMaskThItem))
            return dash;
        return value(FormatValue(FormatString(), p->DistWidthValue()));
    default:
        return {};
    }
}

int TThresholdSettingsListModel::ImageIndex(int row) const
{
    const TThresholdSettingsItem* p = PointAt(row);
    if (!p || !RowsShown() || !PointValuesKnown())
        return -1;
    if (!p->ValueOkValid())
        return ImageIndex_ItemValueWrong;
    if (p->Modified())
        return ImageIndex_ItemValueChanged;
    return p->DownloadedOk() ? ImageIndex_ItemOkDownloaded : ImageIndex_ItemOk;
}

QString TThresholdSettingsListModel::RowKeyText(int row) const
{
    const TThresholdSettingsItem* p = PointAt(row);
    return p ? QString::number(p->TSItemID()) : QString();
}

bool TThresholdSettingsListModel::RowChecked(int row) const
{
    const TThresholdSettingsItem* p = PointAt(row);
    return p && p->Enabled();
}

void TThresholdSettingsListModel::SetRowChecked(int row, bool checked)
{
    if (TThresholdSettingsItem* p = PointAt(row)) {
        p->BeginUpdate();
        p->SetEnabled(checked);
        p->EndUpdate();
    }
}

// ---------------------------------------------------------------- pop-up

void TThresholdSettingsListModel::UpdateEditModePopupMenuItems(const TListSelection& sel)
{
    UpdateListPopupItems(sel, Points() != nullptr, RowCount());
}

bool TThresholdSettingsListModel::Ask(const TThresholdSettingsLVItemModifyEvent& handler, TThresholdSettingsItem* item)
{
    return handler && listedit::AskSuccess([&](bool& ok) { handler(this, item, ok, FShowColumns); });
}

void TThresholdSettingsListModel::EditItem(const TListSelection& sel)
{
    TThresholdSettingsItems* list = Points();
    const int row = sel.FirstSelected();
    TThresholdSettingsItem* p = PointAt(row);
    if (!EditModeOn() || !list || !p)
        return;
    if (FOnlineValueEditModeOn) {
        // The handler edits the point itself.
        Ask(OnUserEditItem, p);
        return;
    }
    listedit::EditOnCopy(p, [&](TThresholdSettingsItem* s) { return Ask(OnUserEditItem, s); },
                         [&] { return Points() == list && list->GetItem(row) == p; });
}

void TThresholdSettingsListModel::AddNewItem(const TListSelection&)
{
    TThresholdSettingsItems* list = Points();
    if (!EditModeOn() || !list)
        return;
    listedit::NewOnScratch<TThresholdSettingsItem>([](TThresholdSettingsItem&) {},
                                                   [&](TThresholdSettingsItem* s) { return Ask(OnUserAddItem, s); },
                                                   [&](TThresholdSettingsItem& s) {
                                                       if (Points() == list)
                                                           list->AddFromOtherItem(&s);
                                                   });
}

void TThresholdSettingsListModel::InsertNewItem(const TListSelection& sel)
{
    TThresholdSettingsItems* list = Points();
    const int row = sel.FirstSelected();
    if (!EditModeOn() || !list || !PointAt(row))
        return AddNewItem(sel);
    listedit::NewOnScratch<TThresholdSettingsItem>(
        [](TThresholdSettingsItem&) {}, [&](TThresholdSettingsItem* s) { return Ask(OnUserInsertItem, s); },
        [&](TThresholdSettingsItem& s) {
            if (Points() == list)
                list->InsertNewItem(std::min(row, list->Count()), s.TSItemID(), s.Enabled(), s.CaptionName(),
                                    s.ThGroupID());
        });
}

void TThresholdSettingsListModel::DeleteItems(const TListSelection& sel)
{
    TThresholdSettingsItems* list = Points();
    if (!EditModeOn() || !list)
        return;
    listedit::CopySelection(list, sel, [](int) { return true; });
    list->DelAllSelectedItems();
}
