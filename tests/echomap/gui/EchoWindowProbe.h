#pragma once
// What a test reads of the model echo window that shows, from a file that
// does not include the window headers (the node headers clash with them).
struct TEchoWindowProbe {
    bool Found = false;
    bool KR610 = false;
    int UserSecurityLevel = -1;
    bool ADIncrementSeries = false;
    int EchoMapPoints = 0;
    bool WaitNoteShown = false;
};
TEchoWindowProbe ProbeShowingEchoWindow();
