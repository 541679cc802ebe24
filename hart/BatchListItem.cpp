/*
 * Keeps the steps of a batch and moves a caller's index over them. Control items decide how far to
 * go, separators are called and passed, and a command item halts the walk. The functions called on
 * the way may change the list, so each move reads Count() again afterwards.
 */
#include "hart/BatchListItem.h"

int TBatchList::Add(TBatchListItem item)
{
    FItems.push_back(std::move(item));
    return Count() - 1;
}

const TBatchListItem* TBatchList::Item(int index) const
{
    return index >= 0 && index < Count() ? &FItems[size_t(index)] : nullptr;
}

int TBatchList::NextBatchIndex(int index) const
{
    return index + 1 < Count() ? index + 1 : kBatchIndexNone;
}

int TBatchList::SkipPastSeparator(int index) const
{
    for (int i = index + 1; i < Count(); ++i) {
        if (!FItems[size_t(i)].SeparatorCFnc)
            continue;
        // A copy: the function may rebuild the list it lives in.
        TControlAndAnswerFnc fn = FItems[size_t(i)].SeparatorCFnc;
        // Fixed before the call, while Count() is read after it, so the index is checked against
        // the list the function leaves.
        const int after = i + 1;
        fn();
        return after < Count() ? after : kBatchIndexNone;
    }
    return kBatchIndexNone;
}

bool TBatchList::BatchGate(int& index, int* positions)
{
    auto pass = [&](int next) {
        if (positions && next != kBatchIndexNone)
            *positions += next - index;
        index = next;
    };
    for (;;) {
        const TBatchListItem* item = Item(index);
        if (!item) {
            Clear();
            return false;
        }
        if (item->IsSeparator()) {
            TControlAndAnswerFnc fn = item->SeparatorCFnc;
            fn();
            pass(NextBatchIndex(index));
            continue;
        }
        if (!item->IsControl())
            return true;
        TControlAndAnswerFnc fn = item->ControlAndAnswerFnc;
        switch (fn()) {
        case 1: pass(NextBatchIndex(index)); break;
        // Index 2 in a list of 6 becomes 4, and positions grows by 2.
        case 2: pass(index + 2 < Count() ? index + 2 : kBatchIndexNone); break;
        case 3: pass(SkipPastSeparator(index)); break;
        default:
            Clear();
            return false;
        }
    }
}
