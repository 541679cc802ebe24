/*
 * Declares a QComboBox that stores more than it shows: the private helpers keep stored lines,
 * shown texts and hints in step whenever entries, mode or separator change. The value accessors
 * work only in caption/value mode and share one search and one pair of events, with the number
 * forms going through the text form. The focused-item members describe the row under the cursor in
 * the open list and are independent of the chosen entry.
 */
#pragma once
// The program's combo box for choices with a shown caption and a stored value:
// entries are "caption=value" lines, the list shows captions, the program reads
// and sets the choice by its value.
#include "core/MyBaseComp.h"

#include <QColor>
#include <QComboBox>
#include <QStringList>

enum class TByBaseComboBoxMeasureStyle { cmsStandard, cmsAfterCreate, cmsBeforeDraw };

// Entries must come in through SetItems or AddItem; one added with QComboBox's own addItem has no
// stored line and reads as empty text and value.
class TMyBaseCustomComboBox : public QComboBox, public TObject {
public:
    explicit TMyBaseCustomComboBox(QWidget* parent = nullptr);

    // Entries as whole lines; the combo's own item texts are what is shown.
    QStringList Items() const;
    // Replaces all entries and leaves nothing chosen, so a choice has to be set afterwards.
    void SetItems(const QStringList& lines);
    void AddItem(const QString& line);
    int ItemIndex() const { return currentIndex(); }
    // Moves the choice without raising OnChange.
    void SetItemIndex(int index) { setCurrentIndex(index); }

    bool CaptionValueMode() const { return FCaptionValueMode; }
    void SetCaptionValueMode(bool on);
    QChar CaptionValueSeparator() const { return FCaptionValueSeparator; }
    void SetCaptionValueSeparator(QChar separator);
    QString CaptionValueMultiValueSeparator() const { return FCaptionValueMultiValueSeparator; }
    // Needs no refresh: the separator is read at each look-up and has no part in the shown texts.
    void SetCaptionValueMultiValueSeparator(const QString& separator) { FCaptionValueMultiValueSeparator = separator; }
    bool ChangedEventOnAfterCaptionValueChanged() const { return FChangedEventOnAfterCaptionValueChanged; }
    void SetChangedEventOnAfterCaptionValueChanged(bool on) { FChangedEventOnAfterCaptionValueChanged = on; }

    QString CaptionValue() const;
    // Does nothing outside caption/value mode, without entries, or when the value is already the
    // current one.
    void SetCaptionValue(const QString& value);
    // Gives -1 when the mode is off, nothing is chosen or the value is not a number.
    double CaptionValueInFloat() const;
    void SetCaptionValueInFloat(double value);
    int CaptionValueInInteger() const;
    void SetCaptionValueInInteger(int value);
    QString Caption() const;
    void SetCaption(const QString& caption);

    // The selected line; empty when nothing is chosen (also while the empty-value text shows).
    QString Text() const;
    void SetText(const QString& text);

    // The row focused in the open list; -1 while it is closed.
    int DropDownFocusedItemItemIndex() const { return FDropDownFocusedItemItemIndex; }
    QString DropDownFocusedItemCaptionValue() const;
    double DropDownFocusedItemCaptionValueInFloat() const;
    int DropDownFocusedItemCaptionValueInInteger() const;

    QStringList ItemsHints() const { return FHintListItems; }
    // Hints belong to entries by index, so they have to follow the order of the lines.
    void SetItemsHints(const QStringList& hints);
    bool ShowItemHint() const { return FShowItemHint; }
    void SetShowItemHint(bool on);

    bool UseMouseWheelOn() const { return FUseMouseWheelOn; }
    void SetUseMouseWheelOn(bool on) { FUseMouseWheelOn = on; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool on);

    QString EmptyValue() const { return FEmptyValue; }
    void SetEmptyValue(const QString& text);
    QColor EmptyFontColor() const { return FEmptyFontColor; }
    void SetEmptyFontColor(const QColor& color);
    // True while the empty-value text stands in the selection field.
    bool IsEmptyValueShown() const;

    int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int width);
    bool Flat() const { return !hasFrame(); }
    void SetFlat(bool flat) { setFrame(!flat); }
    bool ParentFlat() const { return FParentFlat; }
    void SetParentFlat(bool on) { FParentFlat = on; }
    TByBaseComboBoxMeasureStyle MeasureStyle() const { return FMeasureStyle; }
    void SetMeasureStyle(TByBaseComboBoxMeasureStyle style) { FMeasureStyle = style; }
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int count) { setMaxVisibleItems(count); }

    // Raised when the user picks an entry and, if the flag for it is on, after SetCaptionValue;
    // SetItemIndex, SetText and SetCaption do not raise it.
    TNotifyEvent OnChange;
    // Belongs to setting by value; a user's pick raises OnChange alone.
    TNotifyEvent OnCaptionValueChanged;
    TNotifyEvent OnDropDownFocusedItemChanged;

    void showPopup() override;
    void hidePopup() override;

protected:
    // Raises both change events, so an override that does not call it silences them.
    virtual void DoCaptionValueChanged();
    virtual void DoDropDownFocusedItemChanged();

    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QString LineAt(int index) const;
    void RefreshShownTexts();
    void RefreshHints();
    // The one place that changes the focused row, so the event and the stored index stay together.
    void SetDropDownFocusedItemIndex(int index);
    bool IsReadOnlyKey(const QKeyEvent* e) const;

    bool FCaptionValueMode = false;
    QChar FCaptionValueSeparator = QLatin1Char('=');
    QString FCaptionValueMultiValueSeparator = QStringLiteral(";");
    // On by default, so setting by value also reaches OnChange handlers.
    bool FChangedEventOnAfterCaptionValueChanged = true;
    // Row index in the open list, or -1 for none.
    int FDropDownFocusedItemItemIndex = -1;
    bool FUseMouseWheelOn = true;
    bool FReadOnly = false;
    TByBaseComboBoxMeasureStyle FMeasureStyle = TByBaseComboBoxMeasureStyle::cmsStandard;
    QString FEmptyValue;
    QColor FEmptyFontColor;
    int FDropDownWidth = 0;
    bool FParentFlat = true;
    QStringList FHintListItems;
    bool FShowItemHint = false;
};

// The combo placed on forms; the published face of TMyBaseCustomComboBox.
class TMyBaseComboBox : public TMyBaseCustomComboBox {
public:
    using TMyBaseCustomComboBox::TMyBaseCustomComboBox;
};
