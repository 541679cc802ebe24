// One rule gives a chosen name its extension, whoever asks: the echo and
// threshold dialogs and the parameter and table savers' filters.
#include "core/FileNames.h"
#include "files/ParameterFileTexts.h"
#include "files/VMTFrameFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNameRule, EveryDialogGivesANameItsExtensionAlike)
{
    const struct {
        const char* name;
        const char* withPar;
    } cases[] = {
        { "", "" },                             // no name, no file
        { "/t/set1", "/t/set1.par" },
        { "/t/set1.txt", "/t/set1.par" },
        { "/t/set1.", "/t/set1.par" },          // a trailing dot: an empty extension
        { "/t/a.b.", "/t/a.b.par" },
        { "/t/a.b.c", "/t/a.b.par" },
        { "/t/.ths", "/t/.ths.par" },           // a leading dot starts no extension
        { "/t/.hidden.txt", "/t/.hidden.par" },
        { "/t.d/a", "/t.d/a.par" },
        { "a.b.", "a.b.par" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(FileNameWithExtension(name, QStringLiteral("par")), QString::fromLatin1(c.withPar));
        EXPECT_EQ(ParameterSaveFileNameByFilter(name, 1), QString::fromLatin1(c.withPar));
        QString withLin = QString::fromLatin1(c.withPar);
        if (!withLin.isEmpty())
            withLin.replace(withLin.size() - 3, 3, QStringLiteral("lin"));
        EXPECT_EQ(VMTSaveFileNameByFilter(name, 1), withLin);
    }
}

} // namespace
