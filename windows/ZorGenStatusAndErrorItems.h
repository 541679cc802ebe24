#pragma once
// The maker's 16 status and 16 error bits: their texts and colours, and what a
// status window shows for a pair of words (rows, fills, roll-out buttons and
// its caption). The forms only draw what these say.
#include "windows/TColorTable.h"

#include <QString>

#include <array>
#include <cstdint>

struct TStatusBitItem {
    const char* Text; // untranslated; translated in the table's context
    TColor Color;     // fill of a checked row; clNone leaves the fill alone
};
using TStatusBitItems = std::array<TStatusBitItem, 16>;

struct TStatusErrorItemTable {
    const char* Context;
    TStatusBitItems Status; // bit 0 first
    TStatusBitItems Error;
};

// The maker's generic device: every status bit lime, errors 0-7 red, 8-15 yellow.
const TStatusErrorItemTable& ZorGenStatusErrorItems();

struct TStatusRow {
    QString Text;
    bool Checked = false;
    TColor Fill = TColors::clNone; // clNone: the list's own colour
};
using TStatusRows = std::array<TStatusRow, 16>;

// One list's rows for one word: row i checked by bit i, filled with its colour while checked.
TStatusRows StatusRows(const char* context, const TStatusBitItems& items, uint16_t word);
// A collapsed roll-out's button shows `given` while a bit of its list is set;
// otherwise (and whenever it is expanded) the button face.
TColor RollOutButtonColor(bool collapsed, uint16_t word, TColor given);

// Caption of a status window: with the node's identity when the window
// belongs to a node, with the two IDs when both are known, else empty (the
// form keeps its own caption).
struct TStatusCaptionSource {
    bool OwnerIsNode = false;
    int NodeID = -1;
    int DevID = -1;
    int FactoryID = 0;
    int TypeID = 0;
    uint32_t DeviceID = 0;
};
QString DeviceStatusCaption(const TStatusCaptionSource& source);
