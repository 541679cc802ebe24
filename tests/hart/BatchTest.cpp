/*
 * Checks how a batch list picks the item to run next and which commands an engine puts into its
 * prepared lists. BatchGate takes a position, asks the control item there what to do, and either
 * moves the index to the item to run or returns false. The first tests build lists by hand and
 * read the order of calls from a shared log. The later ones let the engine fill its own list and
 * read back the command numbers it sent.
 */
#include "hart/HARTGeneric.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A list of named items; calls are recorded in order.
struct Recorder {
    std::string log;
    TBatchListItem Command(char name)
    {
        // The lambda keeps a pointer to this recorder, so the recorder must outlive the list
        // holding the item.
        return { [this, name] { log += name; return true; }, {}, {}, {} };
    }
    TBatchListItem Control(char name, uint8_t result)
    {
        return { {}, {}, [this, name, result] { log += name; return result; }, {} };
    }
    TBatchListItem Separator(char name)
    {
        return { {}, {}, {}, [this, name] { log += name; return uint8_t(4); } };
    }
};

} // namespace

// Results 1 and 2 are steps from the control item at 0. Result 3 goes behind the next separator, 3
// + 1 = 4, and calls that separator on the way. 0 and an unlisted value such as 9 refuse and empty
// the list.
TEST(BatchGate, ControlResults)
{
    struct Case {
        const char* name;
        uint8_t result;
        bool passes;
        int index;
        std::string calls;
    };
    // Items: 0 control, 1 A, 2 B, 3 separator S, 4 C.
    for (const Case& c : { Case { "stop", 0, false, 0, "k" }, Case { "other", 9, false, 0, "k" },
             Case { "skip one", 1, true, 1, "k" }, Case { "skip two", 2, true, 2, "k" },
             Case { "past separator", 3, true, 4, "kS" } }) {
        Recorder r;
        TBatchList list;
        list.Add(r.Control('k', c.result));
        list.Add(r.Command('A'));
        list.Add(r.Command('B'));
        list.Add(r.Separator('S'));
        list.Add(r.Command('C'));
        int index = 0, positions = 0;
        EXPECT_EQ(list.BatchGate(index, &positions), c.passes) << c.name;
        EXPECT_EQ(r.log, c.calls) << c.name;
        if (c.passes) {
            EXPECT_EQ(index, c.index) << c.name;
            EXPECT_EQ(positions, c.index) << c.name;
        } else {
            EXPECT_TRUE(list.IsEmpty()) << c.name;
        }
    }
}

TEST(BatchGate, EndsSafelyPastTheEnd)
{
    Recorder r;
    TBatchList list;
    list.Add(r.Control('k', 3)); // no separator follows
    list.Add(r.Command('A'));
    int index = 0;
    EXPECT_FALSE(list.BatchGate(index));
    EXPECT_TRUE(list.IsEmpty());
    list.Add(r.Command('A'));
    // The control item at 1 asks for two steps, and 1 + 2 = 3 lies past the two items.
    list.Add(r.Control('k', 2));
    index = 1;
    EXPECT_FALSE(list.BatchGate(index));
    EXPECT_EQ(list.NextBatchIndex(0), kBatchIndexNone);
}

namespace {
class Batches : public ::testing::Test {
protected:
    // Runs the queries directly, without BatchGate, so items with an empty QueryFnc are passed
    // over. The command number is read right after its query, before the next query can replace
    // it.
    std::vector<uint16_t> SentCommands()
    {
        std::vector<uint16_t> sent;
        TBatchList& list = engine.BatchList();
        for (int i = 0; i < list.Count(); ++i)
            if (list.Item(i)->QueryFnc && list.Item(i)->QueryFnc())
                sent.push_back(engine.CmdTransmitted());
        return sent;
    }
    THART_Generic engine;
};
} // namespace

TEST_F(Batches, PreparedListsFollowTheRevision)
{
    engine.SetDeviceIDData({ true, 0, 0x010203, 0x26, 0x0A, 0, 5 });
    engine.PrepareIdentBatch();
    EXPECT_EQ(SentCommands(), (std::vector<uint16_t> { 13, 12, 1 }));
    // The identification batch is still in the list here, so an empty list shows that preparing
    // replaces the old content even when there is nothing to add.
    engine.PrepareGetDeviceStatusBatch();
    EXPECT_TRUE(engine.IsBatchListEmpty());
    engine.PrepareMeasBatch();
    EXPECT_EQ(SentCommands(), (std::vector<uint16_t> { 1, 2, 3 }));

    engine.SetDeviceIDData({ true, 0, 0x010203, 0x26, 0x0A01, 0, 7 });
    engine.PrepareIdentBatch();
    EXPECT_EQ(SentCommands(), (std::vector<uint16_t> { 13, 12, 1, 20 }));
    engine.PrepareGetDeviceStatusBatch();
    EXPECT_EQ(SentCommands(), (std::vector<uint16_t> { 48 }));
    engine.ClearBatchList();
    EXPECT_FALSE(engine.DisableAbortBatchListProcess());
}

TEST_F(Batches, IdentificationBatchEmptyRangeSendsNothing)
{
    engine.PrepareReadCmd000AndDevIDInfos(5, 3);
    int index = 0;
    EXPECT_FALSE(engine.BatchList().BatchGate(index));
    EXPECT_TRUE(engine.IsBatchListEmpty());
}

TEST_F(Batches, IdentificationBatchStopsAfterCommand0WhenIdentityReadsAreOff)
{
    engine.SetEnabledReadDevIDInfosAtDetect(false);
    engine.PrepareReadCmd000AndDevIDInfos(2, 2);
    TBatchList& list = engine.BatchList();
    int index = 0;
    ASSERT_TRUE(list.BatchGate(index));
    ASSERT_TRUE(list.Item(index)->QueryFnc());
    EXPECT_EQ(engine.CmdTransmitted(), 0);
    EXPECT_EQ(engine.ReadCmd000Batch_AktIndex(), 2);
    index = list.NextBatchIndex(index);
    EXPECT_FALSE(list.BatchGate(index)) << "the gate jumps past the separator, which is last";
}
