#pragma once
// A titled panel that collapses to its header button (the status windows'
// roll-outs). The button's colour can be set apart from its state.
#include <QColor>
#include <QWidget>

#include <functional>

class QToolButton;
class QVBoxLayout;

class TRollOutView : public QWidget {
public:
    explicit TRollOutView(const QString& caption, QWidget* parent = nullptr);

    QVBoxLayout* ContentLayout() const { return FContentLayout; }
    bool Collapsed() const { return FCollapsed; }
    // Sets the state; OnCollapsedChanged runs only for a real change.
    void SetCollapsed(bool value);
    void SetButtonColor(const QColor& color);
    QColor ButtonColor() const { return FButtonColor; }

    std::function<void(bool collapsed)> OnCollapsedChanged;

private:
    QToolButton* FButton;
    QWidget* FContent;
    QVBoxLayout* FContentLayout;
    QColor FButtonColor;
    bool FCollapsed = false;
};
