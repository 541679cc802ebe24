/*
 * Stacks a header button over a content widget and hides or shows the content when the button is
 * clicked. Clicks and outside calls both end in SetCollapsed, which keeps the flag, the visibility
 * and the arrow in step. Callers fill the panel through ContentLayout.
 */
#include "windows/RollOutView.h"

#include <QToolButton>
#include <QVBoxLayout>

TRollOutView::TRollOutView(const QString& caption, QWidget* parent)
    : QWidget(parent), FButton(new QToolButton(this)), FContent(new QWidget(this)),
      FContentLayout(new QVBoxLayout(FContent))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    FButton->setText(caption);
    FButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FButton->setArrowType(Qt::DownArrow);
    FButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FButton->setAutoFillBackground(true);
    FContentLayout->setContentsMargins(2, 0, 2, 2);
    layout->addWidget(FButton);
    layout->addWidget(FContent);
    connect(FButton, &QToolButton::clicked, this, [this] { SetCollapsed(!FCollapsed); });
}

void TRollOutView::SetCollapsed(bool value)
{
    if (value == FCollapsed)
        return;
    // The flag is set before the callback runs, so a handler that asks Collapsed() gets the new
    // state.
    FCollapsed = value;
    FContent->setVisible(!value);
    FButton->setArrowType(value ? Qt::RightArrow : Qt::DownArrow);
    if (OnCollapsedChanged)
        OnCollapsedChanged(value);
}

void TRollOutView::SetButtonColor(const QColor& color)
{
    FButtonColor = color;
    QPalette p = FButton->palette();
    p.setColor(QPalette::Button, color);
    FButton->setPalette(p);
    // An invalid colour empties the style sheet, which takes the earlier background rule away.
    FButton->setStyleSheet(color.isValid() ? QStringLiteral("QToolButton { background-color: %1; }").arg(color.name()) : QString());
}
