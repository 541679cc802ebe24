/*
 * Builds small widgets around state they hold themselves and report through callbacks. The combo
 * box listens to one table item through a link object: a change in the table comes in by
 * ParamItemChanged, while a choice by the user takes the separate path of UserSelected. The
 * triangle widget draws from a direction, a count and two pen and brush styles, and its own timer
 * drives the blinking step by step. Number and digit of the combo have to be set before its
 * holder.
 */
#pragma once
// Small controls of our own: a combo bound to one value of the flat
// parameter table, a group box that takes the focus from its contents when
// clicked, and the triangle markers with their blinking.
#include "controls/SmallControlRules.h"
#include "core/MyBaseComp.h"

#include <QBrush>
#include <QComboBox>
#include <QGroupBox>
#include <QPen>
#include <QPointer>
#include <QTimer>
#include <memory>

class TParameterHolder;
class TParamEventsLink;
class TParameterItem;

class TMyCustomComboBox : public QComboBox, public TObject {
public:
    explicit TMyCustomComboBox(QWidget* parent = nullptr);
    // Has to be defined where TParamEventsLink is a complete type: FParamEventLink deletes that
    // object, and here the type is only declared.
    ~TMyCustomComboBox() override;

    TParameterHolder* ParametersHolder() const;
    void SetParametersHolder(TParameterHolder* aHolder);
    // Set these before the holder: they only store the number.
    int ParameterIDNum() const { return FParameterNum; }
    void SetParameterIDNum(int aNumber) { FParameterNum = aNumber; }
    int ParameterDigitNum() const { return FParameterDigit; }
    void SetParameterDigitNum(int aDigit) { FParameterDigit = aDigit; }
    bool InitValueAtLoad() const { return FInitValueAtLoad; }
    void SetInitValueAtLoad(bool aOn) { FInitValueAtLoad = aOn; }
    bool CaptionValueMode() const { return FCaptionValueMode; }
    void SetCaptionValueMode(bool aOn);
    QChar CaptionValueSeparator() const { return FCaptionValueSeparator; }
    void SetCaptionValueSeparator(QChar aSeparator);
    // The value the control last took from the table or the user (-1 at first).
    int ParamValue() const { return FParamValue; }
    void SetEventTilt(bool aOn) { FEventTilt = aOn; }

    void SetLines(const QStringList& aLines);
    // Selecting by program only shows the entry; it never writes into the table.
    void SetItemIndex(int aIndex) { setCurrentIndex(aIndex); }
    // Qt gives -1 when no entry is selected, so check before using the result as an index.
    int ItemIndex() const { return currentIndex(); }
    int ItemIndexToValue(int aIndex) const;
    int ValueToItemIndex(int aValue) const;

    // Follows the table's value and Used flag.
    void ParamItemChanged();

    TNotifyEvent OnChange;

private:
    TParameterItem* TableItem() const;
    bool LinkedItemAlive() const;
    void RegisterOn(TParameterItem* aItem);
    void UserSelected(int aIndex);
    void RefreshShownTexts();

    QPointer<TParameterHolder> FParameters;
    std::unique_ptr<TParamEventsLink> FParamEventLink;
    // A plain pointer, unlike FParameters, which turns null by itself when the holder is
    // destroyed. This one keeps its old address after the item is gone, so its life must be
    // confirmed before it is used.
    TParameterItem* FLinkedItem = nullptr;
    int FParameterNum = -1;
    int FParameterDigit = 0;
    int FParamValue = -1;
    bool FEventTilt = false;
    bool FInitValueAtLoad = true;
    bool FCaptionValueMode = false;
    QChar FCaptionValueSeparator = QLatin1Char('=');
    QStringList FLines;
};

// Adds no member or override and so behaves as its base; constructors have to be taken over by
// name because C++ does not inherit them otherwise.
class TMyComboBox : public TMyCustomComboBox {
public:
    using TMyCustomComboBox::TMyCustomComboBox;
};

class TMyGroupBox : public QGroupBox {
public:
    explicit TMyGroupBox(QWidget* parent = nullptr);
    explicit TMyGroupBox(const QString& title, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

class TStyleSettings : public TPersistent {
public:
    // Fills the fields directly and not through the setters, so building a style reports nothing.
    TStyleSettings(const QPen& aPen, const QBrush& aBrush)
        : FPen(aPen)
        , FBrush(aBrush)
    {
    }
    QPen Pen() const { return FPen; }
    void SetPen(const QPen& aPen);
    QBrush Brush() const { return FBrush; }
    void SetBrush(const QBrush& aBrush);
    TNotifyEvent OnChanged;

protected:
    // This object is the source and stays unchanged; dest is the one written to.
    bool AssignTo(TPersistent* dest) const override;

private:
    QPen FPen;
    QBrush FBrush;
};

// Has no Q_OBJECT, so it cannot declare signals or slots of its own, and Qt's meta-object system
// sees it as a plain QWidget.
class TTriangle : public QWidget {
public:
    explicit TTriangle(QWidget* parent = nullptr);
    ~TTriangle() override;

    TTriangleDirection TriangleDirection() const { return FDirection; }
    void SetTriangleDirection(TTriangleDirection aDirection);
    bool StateOn() const { return FStateOn; }
    void SetStateOn(bool aOn);
    bool Blinking() const { return FBlinkingType != tBlinkingOff; }
    // Switching on selects tBlinkingOnNormal even when another blinking type was running; use
    // SetBlinkingType to keep or choose a different one.
    void SetBlinking(bool aOn) { SetBlinkingType(aOn ? tBlinkingOnNormal : tBlinkingOff); }
    TBlinkingType BlinkingType() const { return FBlinkingType; }
    void SetBlinkingType(TBlinkingType aType);
    int BlinkingInterval() const { return FTimer.interval(); }
    // The interval is kept in the timer alone. Changing it while the timer runs starts the current
    // wait again.
    void SetBlinkingInterval(int aMs) { FTimer.setInterval(aMs); }
    // Both styles live inside the widget: callers may edit them but must not delete them or keep
    // the pointer longer than the widget.
    TStyleSettings* OnStateStyle() { return &FOnStateStyle; }
    TStyleSettings* OffStateStyle() { return &FOffStateStyle; }
    int SpaceWidth() const { return FSpaceWidth; }
    void SetSpaceWidth(int aSpace);
    int TriangleNCount() const { return FCount; }
    // 1 to 5; other counts are ignored.
    void SetTriangleNCount(int aCount);
    int RunningLightPosition() const { return FAktTriangleIndex; }
    bool TimerActive() const { return FTimer.isActive(); }
    // One blink step (the timer's tick).
    void TimerTick();

    // The hint stays 16 by 16 for one triangle as for five, so a layout must provide the room for
    // more of them.
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TTriangleDirection FDirection = tdTriangleRight;
    bool FStateOn = false;
    TBlinkingType FBlinkingType = tBlinkingOff;
    // TStyleSettings has no default constructor, so the widget's constructor must give both styles
    // a pen and a brush.
    TStyleSettings FOnStateStyle;
    TStyleSettings FOffStateStyle;
    int FSpaceWidth = 4;
    int FCount = 1;
    int FAktTriangleIndex = 0;
    // Declared last and therefore destroyed first: no tick can arrive while the other fields are
    // being taken down.
    QTimer FTimer;
};
