/*
 * Builds a row layout without a parent from non-null buttons; the caller has to place it.
 */
#include "app/ModemButtonRowView.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* ModemButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    return row;
}
