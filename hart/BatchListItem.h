#pragma once
// One step of a device's command batch and the list that holds the steps.
// The engine fills the list; the network runs it with the helpers below.
#include <cstdint>
#include <functional>
#include <vector>

using TQueryFnc = std::function<bool()>;
using TIndexFnc = std::function<uint8_t()>;
using TControlAndAnswerFnc = std::function<uint8_t()>;

// What a step's control function answers: end the batch, go on, or go on
// past the next step.
namespace batchstep {
inline constexpr uint8_t kStop = 0, kGoOn = 1, kSkipNext = 2;
}

// Index value meaning "no further item".
constexpr int kBatchIndexNone = 255;
// IndexFnc result meaning "this step is done".
constexpr uint8_t kBatchIndexDone = 255;

struct TBatchListItem {
    TQueryFnc QueryFnc;                     // builds this step's request; true when a frame was built
    TIndexFnc IndexFnc;                     // after an answer: 255 done, else send the step again
    TControlAndAnswerFnc ControlAndAnswerFnc; // on arrival: 0 stop, 1 skip one, 2 skip two, 3 past the next separator
    TControlAndAnswerFnc SeparatorCFnc;      // marks a separator; called when the runner passes it

    bool IsControl() const { return bool(ControlAndAnswerFnc); }
    bool IsSeparator() const { return !ControlAndAnswerFnc && bool(SeparatorCFnc); }
};

class TBatchList {
public:
    int Add(TBatchListItem item);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    // nullptr for an index out of range.
    const TBatchListItem* Item(int index) const;

    // The following index, or kBatchIndexNone after the last item.
    int NextBatchIndex(int index) const;
    // Calls the first separator after index and returns the index behind it,
    // or kBatchIndexNone when there is none or nothing follows it.
    int SkipPastSeparator(int index) const;
    // Applies control and separator items from index on until a command item
    // is current (true). A stop, or running past the end, clears the list
    // (false). positions counts the items passed.
    bool BatchGate(int& index, int* positions = nullptr);

private:
    std::vector<TBatchListItem> FItems;
};
