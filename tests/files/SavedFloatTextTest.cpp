// Numbers the device holds as 4-byte floats, in every file that stores them:
// written in the shortest form that reads back to the same float ("0.3"),
// never with the float's noise ("0.300000011920929").
#include "FilesTestSupport.h"
#include "SaverWorld.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace filestest;
using fulldisk::TSaverWorld;

namespace {

TEST(SavedFloatText, FloatValuesAreWrittenInTheirShortestForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TSaverWorld world;
    world.params.Parameters()->GetItem(0)->SetValue(0.3f); // as read from the device
    world.table.AddNewItem(0.3f, 0.2f, QString());
    world.table.ReNumbering();
    world.threshold.UserSettingsSet()->SetGainMultiplier(0, double(0.3f));
    world.threshold.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(0)->SetDistValue(
        double(0.2f));
    auto saver = [](TSaveAndLoader& s) { return [&s](const QString& path) { return s.SaveToFile(path, true) > 0; }; };
    const struct {
        const char* fileName;
        std::function<bool(const QString&)> save;
        QStringList shortForms;
    } cases[] = {
        { "p.par", saver(world.paramSaver), { QStringLiteral("Value=\"0[.,]3\"") } },
        { "p.xml", saver(world.paramSaver), { QStringLiteral("Value=\"0[.,]3\"") } },
        { "t.lin", saver(world.vmtSaver), { QStringLiteral("InputValue=\"0[.,]3\""), QStringLiteral("OutputValue=\"0[.,]2\"") } },
        { "t.xml", saver(world.vmtSaver), { QStringLiteral("InputValue=\"0[.,]3\""), QStringLiteral("OutputValue=\"0[.,]2\"") } },
        { "list.xml", [&](const QString& path) { return world.params.SaveToFile(path, true) > 0; },
          { QStringLiteral("Value=\"0,3\"") } },
        { "th.xml", [&](const QString& path) { return world.threshold.SaveToFile(path, 0, true, false) > 0; },
          { QStringLiteral("GainMultipliers1=\"0.3\""), QStringLiteral("DistValue=\"0.2\"") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        const QString path = dir.filePath(QLatin1String(c.fileName));
        ASSERT_TRUE(c.save(path));
        const QString text = QString::fromUtf8(FileBytes(path));
        for (const QString& form : c.shortForms)
            EXPECT_TRUE(text.contains(QRegularExpression(form))) << form.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("00000001192")) || text.contains(QStringLiteral("00000000298")))
            << text.toStdString();
    }
}

} // namespace
