#pragma once
// The state mark beside an identity field of a programming window, the same
// pictures the parameter lines show: the device's value, a change waiting to
// be sent, or a change the device refused (its reason as the hint).
#include "controls/PHControlBinding.h"

#include <QLabel>

class QHBoxLayout;

class TIdentityMark : public QLabel {
public:
    explicit TIdentityMark(QWidget* parent = nullptr);
    void ShowLook(TMyImageIndexType kind, const QString& reason = QString());
    TMyImageIndexType ShownLook() const { return FShown; }

private:
    TMyImageIndexType FShown = tmi_Empty;
};

// An edit with its mark behind it, as one widget for a form or grid row.
QWidget* WithIdentityMark(QWidget* edit, TIdentityMark*& mark);
