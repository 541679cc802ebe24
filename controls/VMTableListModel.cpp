#include "controls/VMTableListModel.h"

#include "core/MessageService.h"
#include "core/TextFormat.h"

namespace {

struct TVMTColumnDef {
    int Tag;
    const char* Caption;
    int MinWidth;
    int Width;
    bool AutoSize;
};
// Device group, then user group.
constexpr TVMTColumnDef kVMTListColumns[8] = {
    { vmtTag_Source, "Source", 50, 60, false },
    { vmtTag_SourceUnit, "Unit", 30, 40, false },
    { vmtTag_Output, "Output", 50, 60, false },
    { vmtTag_OutputUnit, "Unit", 40, 40, true },
    { vmtTag_UserSource, "Source (User)", 50, 80, false },
    { vmtTag_UserSourceUnit, "Unit", 30, 40, false },
    { vmtTag_UserOutput, "Output (User)", 50, 80, false },
    { vmtTag_UserOutputUnit, "Unit", 40, 40, true },
};

TVMTColumn ValueColumnOfTag(int tag)
{
    switch (tag) {
    case vmtTag_Source: case vmtTag_SourceUnit: return vmtcInput;
    case vmtTag_Output: case vmtTag_OutputUnit: return vmtcOutput;
    case vmtTag_UserSource: case vmtTag_UserSourceUnit: return vmtcUserInput;
    default: return vmtcUserOutput;
    }
}

bool IsUnitTag(int tag) { return tag == vmtTag_SourceUnit || tag == vmtTag_OutputUnit || tag == vmtTag_UserSourceUnit || tag == vmtTag_UserOutputUnit; }

} // namespace

bool TVMTLVShowValueValidSettings::ShowNotValidValue() const
{
    return BaseShowNotValidValue() && (FShow[0] || FShow[1] || FShow[2] || FShow[3]);
}

void TVMTLVShowValueValidSettings::Assign(const TCustomBaseTLVShowValueValidSettings& source)
{
    if (auto* s = dynamic_cast<const TVMTLVShowValueValidSettings*>(&source))
        FShow = s->FShow;
    TCustomBaseTLVShowValueValidSettings::Assign(source);
}

TVMTableListModel::TVMTableListModel(QObject* parent)
    : TCustomBaseTableListModel(parent)
{
    InitValueValidSettings();
    for (auto& f : FColumnFormats)
        f = DecimalFormat(3);
    SetDecimalNum(3);
    CreateVMTDefaultColumns();
}

std::unique_ptr<TCustomBaseTLVShowValueValidSettings> TVMTableListModel::CreateValueValidVisibilitySettings()
{
    return std::make_unique<TVMTLVShowValueValidSettings>();
}

TVMTableItem_V3* TVMTableListModel::PointAt(int row) const
{
    return static_cast<TVMTableItem_V3*>(ItemAt(row));
}

// ---------------------------------------------------------------- columns

void TVMTableListModel::CreateVMTDefaultColumns()
{
    DeleteAllColumns();
    AddOrUpdateColumn(kColTagNo, tr("No."), true, false, -1, false, 35, 35);
    int lastUnit = 0;
    for (int g = 0; g < 2; ++g) {
        if (!(FShowValuesSettings & VmtBit(g == 0 ? tvmt_ShowValue_DevValues : tvmt_ShowValue_UserValues)))
            continue;
        for (int i = 0; i < 4; ++i) {
            const auto& d = kVMTListColumns[g * 4 + i];
            AddOrUpdateColumn(d.Tag, tr(d.Caption), true, false, -1, d.AutoSize, d.MinWidth, d.Width);
        }
        if (lastUnit)
            SetColumnAutoSize(lastUnit, false, true);
        lastUnit = kVMTListColumns[g * 4 + 3].Tag;
    }
    const bool status = FShowValuesSettings & VmtBit(tvmt_ShowValue_StatusField);
    if (status) {
        if (lastUnit)
            SetColumnAutoSize(lastUnit, false, true);
        AddOrUpdateColumn(kColTagStatus, tr("Status"), true, true, StatusColumnIndex(), true, 45, 45);
    } else if (!lastUnit) {
        SetColumnAutoSize(kColTagNo, true, false);
    }
    SetStatusColumnOnFlag(status);
}

void TVMTableListModel::SetShowValuesSettings(TVMTShowValueTypes set)
{
    if (set == FShowValuesSettings)
        return;
    FShowValuesSettings = set;
    if (Columns().empty()) {
        CreateVMTDefaultColumns();
        return;
    }
    int userShift = 0;
    int lastUpdatedUnit = 0;
    if (set & VmtBit(tvmt_ShowValue_DevValues)) {
        for (int i = 0; i < 4; ++i) {
            const auto& d = kVMTListColumns[i];
            AddOrUpdateColumn(d.Tag, tr(d.Caption), true, true, ColumnItemIndex(d.Tag), d.AutoSize, d.MinWidth, d.Width);
        }
        SetColumnAutoSize(vmtTag_OutputUnit, true, false);
        lastUpdatedUnit = vmtTag_OutputUnit;
    } else {
        for (int i = 0; i < 4; ++i)
            DeleteColumnByTag(kVMTListColumns[i].Tag);
        userShift = 4;
    }
    if (set & VmtBit(tvmt_ShowValue_UserValues)) {
        if (lastUpdatedUnit)
            SetColumnAutoSize(lastUpdatedUnit, false, true);
        for (int i = 4; i < 8; ++i) {
            const auto& d = kVMTListColumns[i];
            AddOrUpdateColumn(d.Tag, tr(d.Caption), true, true, ColumnItemIndex(d.Tag) - userShift, d.AutoSize,
                              d.MinWidth, d.Width);
        }
        SetColumnAutoSize(vmtTag_UserOutputUnit, true, false);
        lastUpdatedUnit = vmtTag_UserOutputUnit;
    } else {
        for (int i = 4; i < 8; ++i)
            DeleteColumnByTag(kVMTListColumns[i].Tag);
    }
    const bool status = set & VmtBit(tvmt_ShowValue_StatusField);
    if (status) {
        if (lastUpdatedUnit)
            SetColumnAutoSize(lastUpdatedUnit, false, true);
        const int to = StatusColumnIndex() == -1 ? columnCount() : StatusColumnIndex();
        if (!AddOrUpdateColumn(kColTagStatus, tr("Status"), true, true, to, true, 45, 45))
            AddOrUpdateColumn(kColTagStatus, QString(), true, true,
                              StatusColumnIndex() == -1 ? columnCount() - 1 : StatusColumnIndex(), true, 45, 45);
    } else {
        DeleteColumnByTag(kColTagStatus);
        if (!Columns().empty())
            SetColumnAutoSize(Columns().back().Tag, true, false);
    }
    RepaintAll();
    SetStatusColumnOnFlag(status);
}

// ---------------------------------------------------------------- formats

void TVMTableListModel::SetDecimalNum(int n)
{
    if (n < 0 || n > 9 || n == DecimalNum())
        return;
    TCustomBaseTableListModel::SetDecimalNum(n);
    if (!FDifferentFormatSettingsOn) {
        FColumnDecimals.fill(n);
        FColumnFormats.fill(DecimalFormat(n));
    }
}

void TVMTableListModel::SetColumnDecimalNum(TVMTColumn c, int n)
{
    if (n < 0 || n > 9 || n == FColumnDecimals[c])
        return;
    FColumnDecimals[c] = n;
    FColumnFormats[c] = DecimalFormat(n);
    RepaintAll();
}

void TVMTableListModel::SetDifferentFormatSettings(bool on)
{
    if (FDifferentFormatSettingsOn == on)
        return;
    FDifferentFormatSettingsOn = on;
    RepaintAll();
}

// ---------------------------------------------------------------- rows

QString TVMTableListModel::ValueText(const TVMTableItem_V3* p, TVMTColumn c) const
{
    const QString& format = FDifferentFormatSettingsOn ? FColumnFormats[c] : FormatString();
    const auto* s = VMTValueValidSettings();
    // A point's validity speaks for the pair that counts for it (the device
    // pair outside user-value mode, the user pair typed while its device pair
    // is not worked out); the other pair's values answer for themselves.
    const bool user = c == vmtcUserInput || c == vmtcUserOutput;
    const bool counted = user == (p->UserValueModeUsedOn() || p->DevValuesUnknown());
    const bool show = (counted && p->ValueOkValid()) || (s->ShowNotValid(c) && s->ShowNotValidValue()) || p->ValueValid(c);
    if (!show)
        return ValueOrReplacement(false, format, p->Value(c));
    // The column's decimals, and more where the value needs them: 0.0005 is not 0.001.
    const int decimals = FDifferentFormatSettingsOn ? FColumnDecimals[c] : DecimalNum();
    return NeededDecimalsText(p->Value(c), decimals, FormatSettings().DecimalSeparator);
}

bool TVMTableListModel::BeyondDevice(int row) const
{
    const TVMTableItems_V3* t = VMTable();
    return t && t->TableMaxSize() >= 0 && row >= t->TableMaxSize() && row < t->Count();
}

QString TVMTableListModel::CellText(int row, int tag) const
{
    const TVMTableItem_V3* p = PointAt(row);
    if (!p)
        return {};
    if (tag >= vmtTag_Source && tag <= vmtTag_UserOutputUnit) {
        const TVMTColumn c = ValueColumnOfTag(tag);
        return IsUnitTag(tag) ? VMTUnitLabel(p->Unit(c)) : ValueText(p, c);
    }
    if (tag == kColTagStatus && BeyondDevice(row)) {
        const QString beyond = tr("Beyond the %1 points the device holds").arg(VMTable()->TableMaxSize());
        return p->Status().isEmpty() ? beyond : p->Status() + QStringLiteral("; ") + beyond;
    }
    return TCustomBaseTableListModel::CellText(row, tag);
}

int TVMTableListModel::ImageIndex(int row) const
{
    return BeyondDevice(row) ? ImageIndex_ItemValueWrong : TCustomBaseTableListModel::ImageIndex(row);
}

QString TVMTableListModel::ItemRefusalText(int tag) const
{
    const QString full = TCustomBaseTableListModel::ItemRefusalText(tag);
    if (full.isEmpty() || !VMTable() || VMTable()->TableMaxSize() < 0)
        return full;
    return full + QStringLiteral("\r\n") + tr("The device holds at most %1 points.").arg(VMTable()->TableMaxSize());
}

QStringList TVMTableListModel::RowSubItems(int row) const
{
    QStringList texts;
    if (!PointAt(row))
        return texts;
    texts << CellText(row, kColTagNo);
    const bool dev = FShowValuesSettings & VmtBit(tvmt_ShowValue_DevValues);
    const bool user = FShowValuesSettings & VmtBit(tvmt_ShowValue_UserValues);
    const int first = (user && !dev) ? vmtTag_UserSource : vmtTag_Source;
    const int last = user ? vmtTag_UserOutputUnit : vmtTag_OutputUnit;
    for (int tag = first; tag <= last; ++tag)
        texts << CellText(row, tag);
    texts << CellText(row, kColTagStatus);
    return texts;
}

// ---------------------------------------------------------------- edits

bool TVMTableListModel::Ask(const TVMTableLVItemModifyEvent& handler, TVMTableItem_V3* scratch)
{
    return handler && listedit::AskSuccess([&](bool& ok) { handler(this, scratch, FVMTEditValueSettings, ok); });
}

void TVMTableListModel::InitScratchPoint(TVMTableItem_V3& p) const
{
    const TVMTableItems_V3* t = VMTable();
    for (TVMTColumn c : { vmtcInput, vmtcOutput, vmtcUserInput, vmtcUserOutput })
        p.SetUnit(c, t->ColumnUnit(c).Str, t->ColumnUnit(c).Code);
    p.SetAutoUnitStrByUnitCodeOn(t->AutoUnitDimByUnitCode());
    p.SetNoIndex(t->TableSize() + 1);
    p.SetValueOkValid(true);
}

void TVMTableListModel::EditItem(const TListSelection& sel)
{
    TVMTableItems_V3* t = VMTable();
    const int row = sel.FirstSelected();
    TVMTableItem_V3* point = PointAt(row);
    if (!EditModeOn() || !t || !point)
        return;
    listedit::EditOnCopy(point, [&](TVMTableItem_V3* s) { return Ask(OnUserEditItem, s); },
                         [&] { return VMTable() == t && t->Items(row) == point; });
}

void TVMTableListModel::AddNewItem(const TListSelection&)
{
    TVMTableItems_V3* t = VMTable();
    if (!EditModeOn() || !t)
        return;
    listedit::NewOnScratch<TVMTableItem_V3>([&](TVMTableItem_V3& p) { InitScratchPoint(p); },
                                            [&](TVMTableItem_V3* p) { return Ask(OnUserAddItem, p); },
                                            [&](TVMTableItem_V3& p) {
                                                if (VMTable() == t)
                                                    t->AddFromOtherItem(&p);
                                            });
}

void TVMTableListModel::InsertNewItem(const TListSelection& sel)
{
    TVMTableItems_V3* t = VMTable();
    const int row = sel.FirstSelected();
    if (!EditModeOn() || !t || !PointAt(row))
        return AddNewItem(sel);
    // The table's insert takes a point beyond the maximum; the list adds none.
    if (t->TableIsFull()) {
        ShowMessage(MessageParent(), mk_Warning, ItemRefusalText(emt_InsertNewItem));
        return;
    }
    listedit::NewOnScratch<TVMTableItem_V3>(
        [&](TVMTableItem_V3& p) { InitScratchPoint(p); },
        [&](TVMTableItem_V3* p) { return Ask(OnUserInsertItem, p); },
        [&](TVMTableItem_V3& p) {
            if (VMTable() != t)
                return;
            TVMTableItem_V3* q = t->InsertNewItemWithUserData(std::min(row, t->Count()), p.InputValue(),
                                                             p.OutputValue(), p.UserInputValue(),
                                                             p.UserOutputValue(), QString());
            // What the editor made of the point goes with it.
            if (q) {
                q->SetUserValuesTyped(p.UserValuesTyped());
                q->BeginUpdate();
                if (p.DevValuesUnknown())
                    q->SetDevValuesUnknown();
                if (p.UserValuesUnknown()) {
                    q->SetUserValuesUnknown();
                } else {
                    q->SetValueValid(vmtcUserInput, p.ValueValid(vmtcUserInput));
                    q->SetValueValid(vmtcUserOutput, p.ValueValid(vmtcUserOutput));
                }
                if (p.ItemState() == BTItemS_NewItemValueChanged || p.ItemState() == BTItemS_ItemValueChanged)
                    q->SetItemTyped(true);
                q->EndUpdate();
                t->ReNumbering();
            }
        });
}

void TVMTableListModel::DeleteItems(const TListSelection& sel)
{
    TVMTableItems_V3* t = VMTable();
    const int before = t ? t->Count() : 0;
    TCustomBaseTableListModel::DeleteItems(sel);
    if (t && VMTable() == t && t->Count() != before)
        t->ReNumbering();
}
