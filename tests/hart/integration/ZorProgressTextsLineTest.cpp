// The progress a batch run shows (the wait dialog's text, the engine's name
// of the command just answered) counts the items done of all to do.
#include "ZorLineSupport.h"

#include "tables/VMTContainer.h"

using namespace zortest;

namespace {

// Collects one text per answered request, through the hook that the run calls after the engine has
// accepted a reply. A repeated attempt therefore adds no text.
class ZorProgressTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line.Open());
        ASSERT_TRUE(line.Identify(engine));
        line.OnAnswered = [this](THART_ZorGeneric& e) { texts << e.GetCommandNameStr(e.CmdReceived()); };
    }
    QStringList Run()
    {
        // Emptied first, so that each batch is judged by its own texts.
        texts.clear();
        const RunResult r = line.Run(engine);
        EXPECT_TRUE(r.Ok) << r.Message.toStdString();
        return texts;
    }
    // Leaves out the texts of other commands that the same batch may send.
    static QStringList Starting(const QStringList& all, const QString& head)
    {
        QStringList out;
        for (const QString& t : all)
            if (t.startsWith(head))
                out << t;
        return out;
    }
    // One joined string makes a mismatch readable in the test output.
    static std::string Lines(const QStringList& texts) { return texts.join(QLatin1Char('\n')).toStdString(); }

    ZorLine line;
    TPageEngine engine;
    QStringList texts;
};

TEST_F(ZorProgressTexts, TablePairsAndPagesCountDoneOfTotal)
{
    // Three pairs give four writes, because a closing item follows the last pair and carries no
    // number.
    for (int i = 1; i <= 3; ++i)
        engine.VMT_Table()->AddNewItem(float(i), float(i * 2), QString());
    engine.PrepareVMTWriteBatch();
    EXPECT_EQ(Lines(Starting(Run(), QStringLiteral("Write single data pair"))),
              Lines({ QStringLiteral("Write single data pair to VM table (01/03)"),
                            QStringLiteral("Write single data pair to VM table (02/03)"),
                            QStringLiteral("Write single data pair to VM table (03/03)"),
                            QStringLiteral("Write single data pair to VM table (Closing item)") }));

    // With page mode off the pairs are read one by one, after a first request for the table size.
    // They are the three pairs written above, so the two batches must stay in this order.
    engine.SetFastTableByPageReadWriteModeEnabled(false);
    engine.PrepareVMTReadBatch();
    EXPECT_EQ(Lines(Starting(Run(), QStringLiteral("Read single data pair"))),
              Lines({ QStringLiteral("Read single data pair from VM table, read table size..."),
                            QStringLiteral("Read single data pair from VM table (01/03)"),
                            QStringLiteral("Read single data pair from VM table (02/03)"),
                            QStringLiteral("Read single data pair from VM table (03/03)") }));

    // Parameters on two pages of the device's table, read page by page.
    engine.SetFastTableByPageReadWriteModeEnabled(true);
    // Cleared first, so that only the parameters listed below are asked for.
    engine.ClearParamTableChecked();
    for (int n : { 4, 5, 6, 7, 8, 10, 40, 41 })
        engine.SetParamChecked(n, true);
    engine.PrepareParamReadBatch();
    const QStringList pages = Starting(Run(), QStringLiteral("Read parameters table page"));
    // Without this check an empty list would pass the loop unnoticed.
    ASSERT_FALSE(pages.isEmpty());
    // The total is taken from the run itself; the texts must count up to it without gaps or
    // repeats. Both numbers are padded to two digits, so the first of two pages reads (01/02).
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i].toStdString(), QStringLiteral("Read parameters table pages (%1/%2)")
                                              .arg(i + 1, 2, 10, QLatin1Char('0'))
                                              .arg(pages.size(), 2, 10, QLatin1Char('0'))
                                              .toStdString());
}

} // namespace
