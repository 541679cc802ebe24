#pragma once
// The bottom row of the modem windows: buttons on the right, none a default
// button, so Enter stays with the edits.
#include <initializer_list>

class QHBoxLayout;
class QPushButton;

QHBoxLayout* ModemButtonRow(std::initializer_list<QPushButton*> buttons);
