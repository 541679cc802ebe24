#pragma once
// Nesting counter of BeginUpdate/EndUpdate with a pending-change flag.
// The first Begin opens the bracket (and clears the flag); the last End closes
// it; an End without a Begin does nothing.
#include <cstdint>

class TUpdateBracket {
public:
    // True when this call opened the outermost bracket.
    bool Begin()
    {
        const bool outer = FCount == 0;
        if (outer)
            FAnyChanged = false;
        ++FCount;
        return outer;
    }
    // True when this call closed the outermost bracket.
    bool End()
    {
        if (FCount <= 0)
            return false;
        --FCount;
        return FCount == 0;
    }
    // The whole bracket discipline: onOpen runs before the outermost bracket
    // opens; at the outermost end onChanged runs when something changed, then onClose.
    template <class FOpen>
    void Open(FOpen onOpen)
    {
        if (FCount == 0) {
            FAnyChanged = false;
            onOpen();
        }
        ++FCount;
    }
    template <class FChanged, class FClose>
    void Close(FChanged onChanged, FClose onClose)
    {
        if (!End())
            return;
        if (FAnyChanged)
            onChanged();
        FAnyChanged = false;
        onClose();
    }
    bool InProgress() const { return FCount != 0; }
    int32_t Depth() const { return FCount; }
    void MarkChanged() { FAnyChanged = true; }
    bool AnyChanged() const { return FAnyChanged; }
    void ClearChanged() { FAnyChanged = false; }

private:
    int32_t FCount = 0;
    bool FAnyChanged = false;
};
