/*
 * Keeps a device's echoes as table rows and the units of their distance and amplitude columns in
 * step with them. A unit set on the list is stored in the column helper and written to each echo
 * inside one update bracket. A unit read from the list is first refreshed from echo 0, so the rows
 * lead and the stored fields serve an empty list. Texts and codes travel separately: in automatic
 * mode the column setters drop a given text and work from the code.
 */
#pragma once
// The echoes a device found in its last measurement: distance, amplitude and
// which echo it selected, as a generic device table.
#include "core/BaseTableHolder.h"
#include "core/HARTUnitCodeTable.h"

#include <QString>
#include <type_traits>
#include <cstdint>

constexpr uint8_t kUnitCode_dB = 244; // the maker's decibel code
inline QString DefaultAmplUnitStr() { return QStringLiteral("dB"); }

// Every notice of the lists below goes to the registered links first, in
// registration order, then to the list's own handler.
// The member may be declared in a base of TLink (the common notices are).
template <class TLink, class TMember, class FEvent, class... TArgs>
void NotifyLinksThenOwn(const TEventLinkList<TLink>& links, TMember member, const FEvent& own, TObject* sender,
                        TArgs... args)
{
    // The member has to be an object that can be empty, such as a std::function, because the loop
    // tests it before the call; a pointer to a member function stops the build here.
    static_assert(std::is_member_object_pointer_v<TMember>);
    links.ForEach([&](TLink* l) {
        // A link that left this handler empty is skipped. The arguments are passed on without
        // being moved, so a text reaches the last link as intact as the first.
        if (l->*member)
            (l->*member)(sender, args...);
    });
    if (own)
        own(sender, args...);
}

// The distance and amplitude column units of a list of points (echoes,
// samples, threshold points): stored texts and codes, getters that follow the
// first point, setters that write every point in one bracket.
template <class TList>
class TColumnUnits {
public:
    QString DistStr(const TList& l) const { return Follow(l, FDistStr, [](auto* p) { return p->DistUnitStr(); }); }
    uint8_t DistCode(const TList& l) const { return Follow(l, FDistCode, [](auto* p) { return p->DistUnitCode(); }); }
    QString AmplStr(const TList& l) const { return Follow(l, FAmplStr, [](auto* p) { return p->AmplUnitStr(); }); }
    uint8_t AmplCode(const TList& l) const { return Follow(l, FAmplCode, [](auto* p) { return p->AmplUnitCode(); }); }
    // The stored fields, as they stand.
    const QString& StoredDistStr() const { return FDistStr; }
    // Unlike the getters above, these do not look at the first point, so they can lag behind a
    // unit changed on that point until a getter or setter refreshes the field.
    uint8_t StoredDistCode() const { return FDistCode; }
    const QString& StoredAmplStr() const { return FAmplStr; }
    uint8_t StoredAmplCode() const { return FAmplCode; }
    // Replaces all four fields without touching a point or opening a bracket. It also skips the
    // check for the automatic mode, so a text is kept here even where SetStr would drop it.
    void Store(const QString& ds, uint8_t dc, const QString& as, uint8_t ac)
    {
        FDistStr = ds;
        FDistCode = dc;
        FAmplStr = as;
        FAmplCode = ac;
    }

    void SetDistStr(TList& l, const QString& v) { SetStr(l, FDistStr, v, [&](auto* p) { p->SetDistUnitStr(v); }); }
    void SetAmplStr(TList& l, const QString& v) { SetStr(l, FAmplStr, v, [&](auto* p) { p->SetAmplUnitStr(v); }); }
    void SetDistCode(TList& l, uint8_t v) { SetCode(l, FDistCode, FDistStr, v, [&](auto* p) { p->SetDistUnitCode(v); }); }
    void SetAmplCode(TList& l, uint8_t v) { SetCode(l, FAmplCode, FAmplStr, v, [&](auto* p) { p->SetAmplUnitCode(v); }); }
    // Text before code: in automatic mode the text call does nothing and the code alone decides,
    // in manual mode both are written as given. The outer bracket joins the two loops over the
    // points into one update.
    void SetDist(TList& l, const QString& s, uint8_t c) { Bracket(l, [&] { SetDistStr(l, s); SetDistCode(l, c); }); }
    void SetAmpl(TList& l, const QString& s, uint8_t c) { Bracket(l, [&] { SetAmplStr(l, s); SetAmplCode(l, c); }); }
    void SetBoth(TList& l, const QString& ds, uint8_t dc, const QString& as, uint8_t ac)
    {
        // Brackets nest up to four deep here: this one, the one in SetDist, the one in SetCode and
        // the one in ForEach. The setters rely on BeginUpdate and EndUpdate keeping count.
        Bracket(l, [&] { SetDist(l, ds, dc); SetAmpl(l, as, ac); });
    }
    void SetBothStr(TList& l, const QString& ds, const QString& as) { Bracket(l, [&] { SetDistStr(l, ds); SetAmplStr(l, as); }); }
    void SetBothCode(TList& l, uint8_t dc, uint8_t ac) { Bracket(l, [&] { SetDistCode(l, dc); SetAmplCode(l, ac); }); }

private:
    // Copies the first point's unit into the stored field, so the unit outlives the points. With
    // the field at 0 and a first point at 244, a read stores and returns 244; after the list is
    // emptied, reads still return 244. Later points with another unit go unnoticed.
    template <class T, class F>
    static T Follow(const TList& l, T& field, F get)
    {
        if (l.Count() > 0)
            field = get(l.FirstItem());
        return field;
    }
    // Taking the work as a callable keeps the two calls paired even when fn returns early.
    template <class F>
    static void Bracket(TList& l, F fn)
    {
        l.BeginUpdate();
        fn();
        l.EndUpdate();
    }
    template <class F>
    static void ForEach(TList& l, F fn)
    {
        Bracket(l, [&] { for (int i = 0; i < l.Count(); ++i) fn(l.GetItem(i)); });
    }
    // Texts follow the codes while the automatic mode is on.
    template <class F>
    static void SetStr(TList& l, QString& field, const QString& v, F setOne)
    {
        // The text is dropped, not kept for later: switching the automatic mode off afterwards
        // does not bring it back.
        if (l.AutoUnitDimByUnitCode())
            return;
        field = v;
        ForEach(l, setOne);
    }
    // Writes the code in either mode. Example in automatic mode: 244 on an empty list stores 244
    // and the table's text for it. With three points it stores 244, calls setOne three times and
    // leaves the text field alone; the text getter refreshes that from the first point.
    template <class F>
    static void SetCode(TList& l, uint8_t& code, QString& text, uint8_t v, F setOne)
    {
        // Not compared with the old code, so points that differ from the column are brought into
        // line even when v equals the stored value.
        code = v;
        Bracket(l, [&] {
            // Looked up here just when no point can supply the text. Without a table the old text
            // stays, although the code has changed.
            if (l.AutoUnitDimByUnitCode() && l.UnitCodeTableComp() && l.Count() == 0)
                text = l.UnitCodeTableComp()->GetUnitStrByUnitCode(v);
            ForEach(l, setOne);
        });
    }

    // Mutable because the const getters refresh them: reading a unit can write here, so concurrent
    // reads of one list need the same locking as writes.
    mutable QString FDistStr;
    mutable uint8_t FDistCode = 0;
    mutable QString FAmplStr = DefaultAmplUnitStr();
    mutable uint8_t FAmplCode = kUnitCode_dB;
};

class TEchoListItems;

class TEchoListItem : public TBaseTableItem {
public:
    explicit TEchoListItem(TMyCollection* collection);

    int IndexSPeak() const { return FIndexSPeak; }
    void SetIndexSPeak(int value);
    double DistValue() const { return FDistValue; }
    void SetDistValue(double value);
    bool DistValueValid() const { return FDistValueValid; }
    void SetDistValueValid(bool value);
    const QString& DistUnitStr() const { return FDistUnitStr; }
    void SetDistUnitStr(const QString& value);
    uint8_t DistUnitCode() const { return FDistUnitCode; }
    void SetDistUnitCode(uint8_t value);
    double AmplValue() const { return FAmplValue; }
    void SetAmplValue(double value);
    bool AmplValueValid() const { return FAmplValueValid; }
    void SetAmplValueValid(bool value);
    const QString& AmplUnitStr() const { return FAmplUnitStr; }
    void SetAmplUnitStr(const QString& value);
    uint8_t AmplUnitCode() const { return FAmplUnitCode; }
    void SetAmplUnitCode(uint8_t value);
    double ExtraValue() const { return FExtraValue; }
    void SetExtraValue(double value);
    double ExtraValue2() const { return FExtraValue2; }
    void SetExtraValue2(double value);
    uint16_t AmplADValue() const { return FAmplADValue; }
    void SetAmplADValue(uint16_t value);

    void SetDistUnit(const QString& aDistUnitStr, uint8_t aDistUnitCode);
    void SetAmplUnit(const QString& aAmplUnitStr, uint8_t aAmplUnitCode);
    bool IsSelectedPeak() const;
    void SetSelectedPeak(bool aPeakSelected);

    void ClearValue() override;
    void SetValueOkValid(bool value) override;

protected:
    bool AssignTo(TPersistent* dest) const override;
    void Init() override;
    bool GetValueOkValid() const override;
    void DoValidChanged() override;
    void DoAutoUnitStrByUnitCodeOnChange(bool newValue) override;

private:
    QString UnitText(uint8_t code) const;
    // Stores first and reports after, so a handler sees the new value; an equal value returns
    // without a notice. Texts compare by content, so a null QString and an empty one count as
    // equal. A NaN differs from itself, so storing it again reports a change each time.
    template <class T>
    void Set(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        DoChanged(false);
    }

    double FDistValue = 0;
    // Kept apart from the value: a fresh echo has distance 0 and false here, which tells it from a
    // measured distance of 0.
    bool FDistValueValid = false;
    QString FDistUnitStr;
    uint8_t FDistUnitCode = 0;
    double FAmplValue = 0;
    bool FAmplValueValid = false;
    QString FAmplUnitStr;
    uint8_t FAmplUnitCode = kUnitCode_dB;
    // Starting at -1 keeps a fresh echo apart from one that was given index 0.
    int FIndexSPeak = -1;
    double FExtraValue = 0;
    double FExtraValue2 = 0;
    uint16_t FAmplADValue = 0;
};

class TEchoListItems : public TBaseTableItems {
public:
    explicit TEchoListItems(TPersistent* owner = nullptr);

    // The cast is unchecked, so each row of this collection has to be a TEchoListItem. The base is
    // named in full because the bare name would call this method again.
    TEchoListItem* GetItem(int aItemIndex) const { return static_cast<TEchoListItem*>(TBaseTableItems::GetItem(aItemIndex)); }
    void SetItem(int aItemIndex, const TEchoListItem* value) { TBaseTableItems::SetItem(aItemIndex, value); }
    TEchoListItem* Add() { return static_cast<TEchoListItem*>(TBaseTableItems::Add()); }
    TEchoListItem* Insert(int aIndex) { return static_cast<TEchoListItem*>(TBaseTableItems::Insert(aIndex)); }
    TEchoListItem* FoundItem(int aItemNoIndex) const { return static_cast<TEchoListItem*>(TBaseTableItems::FoundItem(aItemNoIndex)); }
    TEchoListItem* FirstItem() const { return GetItem(0); }
    // On an empty list this asks for index -1, and FirstItem for index 0. Both are out of range
    // and left to the base, which is why Follow tests Count first.
    TEchoListItem* LastItem() const { return GetItem(Count() - 1); }
    using TBaseTableItems::AddFromOtherItem;
    using TBaseTableItems::MoveItem;

    bool UplDwlChecked() const { return FUplDwlChecked; }
    void SetUplDwlChecked(bool value);
    // Getters copy the first echo's unit into the stored column unit.
    QString DistUnitStr() const { return FUnits.DistStr(*this); }
    uint8_t DistUnitCode() const { return FUnits.DistCode(*this); }
    QString AmplUnitStr() const { return FUnits.AmplStr(*this); }
    uint8_t AmplUnitCode() const { return FUnits.AmplCode(*this); }
    void SetDistUnitStr(const QString& value) { FUnits.SetDistStr(*this, value); }
    void SetDistUnitCode(uint8_t value) { FUnits.SetDistCode(*this, value); }
    void SetAmplUnitStr(const QString& value) { FUnits.SetAmplStr(*this, value); }
    void SetAmplUnitCode(uint8_t value) { FUnits.SetAmplCode(*this, value); }
    void SetDistValueUnit(const QString& dim_str, uint8_t dim_code) { FUnits.SetDist(*this, dim_str, dim_code); }
    // Has no effect in automatic mode, where SetStr returns at once; the overload that takes a
    // code works in both modes.
    void SetDistValueUnit(const QString& dim_str) { SetDistUnitStr(dim_str); }
    void SetDistValueUnit(uint8_t dim_code) { SetDistUnitCode(dim_code); }
    void SetAmplValueUnit(const QString& dim_str, uint8_t dim_code) { FUnits.SetAmpl(*this, dim_str, dim_code); }
    void SetAmplValueUnit(const QString& dim_str) { SetAmplUnitStr(dim_str); }
    void SetAmplValueUnit(uint8_t dim_code) { SetAmplUnitCode(dim_code); }
    void SetDistAndAmplUnit(const QString& dist_dim_str, uint8_t dist_dim_code, const QString& ampl_dim_str,
                            uint8_t ampl_dim_code)
    {
        FUnits.SetBoth(*this, dist_dim_str, dist_dim_code, ampl_dim_str, ampl_dim_code);
    }
    void SetDistAndAmplUnit(const QString& dist_dim_str, const QString& ampl_dim_str) { FUnits.SetBothStr(*this, dist_dim_str, ampl_dim_str); }
    void SetDistAndAmplUnit(uint8_t dist_dim_code, uint8_t ampl_dim_code) { FUnits.SetBothCode(*this, dist_dim_code, ampl_dim_code); }

    TEchoListItem* SelectedPeakItem() const;
    int SelectedPeakIndex() const;
    int SelectedPeakNoIndex() const;
    void SetAllItemValueOkValidState(bool aStateValue);

    TEchoListItem* AddNewItem(double aDistValue, double aAmplValue, const QString& aStatus);
    TEchoListItem* AddNewItem(int aIndexSPeak, double aDistValue, uint8_t aDistValueUnitCode, double aAmplValue,
                              uint8_t aAmplValueUnitCode, const QString& aStatus);
    TEchoListItem* AddNewItem(int aIndexSPeak, double aDistValue, const QString& aDistValueUnitStr, double aAmplValue,
                              const QString& aAmplValueUnitStr, const QString& aStatus);
    TEchoListItem* AddNewItem(int aIndexSPeak, double aDistValue, const QString& aDistValueUnitStr,
                              uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                              uint8_t aAmplValueUnitCode, const QString& aStatus);
    TEchoListItem* AddNewItem(int aNoIndex, int aIndexSPeak, double aDistValue, const QString& aDistValueUnitStr,
                              uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                              uint8_t aAmplValueUnitCode, const QString& aStatus);
    TEchoListItem* InsertNewItem(int aIndex, double aDistValue, double aAmplValue, const QString& aStatus);
    TEchoListItem* InsertNewItem(int aIndex, int aIndexSPeak, double aDistValue, uint8_t aDistValueUnitCode,
                                 double aAmplValue, uint8_t aAmplValueUnitCode, const QString& aStatus);
    TEchoListItem* InsertNewItem(int aIndex, int aIndexSPeak, double aDistValue, const QString& aDistValueUnitStr,
                                 double aAmplValue, const QString& aAmplValueUnitStr, const QString& aStatus);
    TEchoListItem* InsertNewItem(int aIndex, int aIndexSPeak, double aDistValue, const QString& aDistValueUnitStr,
                                 uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                                 uint8_t aAmplValueUnitCode, const QString& aStatus);
    // Three ints lead the list: position, number and peak index. A swapped pair compiles without a
    // warning.
    TEchoListItem* InsertNewItem(int aIndex, int aNoIndex, int aIndexSPeak, double aDistValue,
                                 const QString& aDistValueUnitStr, uint8_t aDistValueUnitCode, double aAmplValue,
                                 const QString& aAmplValueUnitStr, uint8_t aAmplValueUnitCode, const QString& aStatus);
    bool UpdateItem(int aIndex, int aIndexSPeak, double aDistValue, double aAmplValue, const QString& aStatus);
    bool UpdateItem(int aIndex, int aIndexSPeak, double aDistValue, uint8_t aDistValueUnitCode, double aAmplValue,
                    uint8_t aAmplValueUnitCode, const QString& aStatus);
    bool UpdateItem(int aIndex, int aIndexSPeak, double aDistValue, const QString& aDistValueUnitStr, double aAmplValue,
                    const QString& aAmplValueUnitStr, const QString& aStatus);
    bool UpdateItem(int aIndex, int aIndexSPeak, double aDistValue, const QString& aDistValueUnitStr,
                    uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                    uint8_t aAmplValueUnitCode, const QString& aStatus);
    bool UpdateItem(int aIndex, int aNoIndex, int aIndexSPeak, double aDistValue, const QString& aDistValueUnitStr,
                    uint8_t aDistValueUnitCode, double aAmplValue, const QString& aAmplValueUnitStr,
                    uint8_t aAmplValueUnitCode, const QString& aStatus);

    bool Assign(const TPersistent* Source) override;

protected:
    bool InitNewItem(TBaseTableItem* item) override;
    // Gives 0 for each pair without looking at either echo, so this override never tells two
    // echoes apart.
    int CheckItemPair(TBaseTableItem*, TBaseTableItem*) override { return 0; }

private:
    // One echo's values in the same order as the parameters of the longest AddNewItem, so they can
    // be brace-initialised in that order. The numbers have no defaults: declared without braces,
    // they hold indeterminate values.
    struct TEchoValues {
        int NoIndex;
        int IndexSPeak;
        double DistValue;
        QString DistUnitStr;
        uint8_t DistUnitCode;
        double AmplValue;
        QString AmplUnitStr;
        uint8_t AmplUnitCode;
        QString Status;
    };
    static void Fill(TEchoListItem* item, const TEchoValues& v);
    bool FUplDwlChecked = true;
    // Keeps no pointer to the list; each call passes *this, so the helper needs no wiring in the
    // constructor.
    TColumnUnits<TEchoListItems> FUnits;
};
