// Numbers the device holds as 4-byte floats, in every file that stores them:
// written in the shortest form that reads back to the same float ("0.3"),
// never with the float's noise ("0.300000011920929").
#include "FilesTestSupport.h"
#include "SaverWorld.h"

#include "tables/EchoInfoStorageHolderComp.h"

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

// A file read back from an older program carries the float's noise in its
// text ("2.11100006103516"). What the device holds as a 4-byte float is written
// again in its shortest form whatever text it was read from: the threshold
// file, the echo-map file and the parameter file, each loaded from noisy text
// and saved again.
TEST(SavedFloatText, FloatNoiseReadFromAnOlderFileIsNotWrittenAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto noisy = [](QByteArray text) {
        return text.replace("=\"2.111\"", "=\"2.11100006103516\"")
            .replace("=\"0.3\"", "=\"0.300000011920929\"")
            .replace("=\"0,3\"", "=\"0,300000011920929\"");
    };
    const auto clean = [](const QByteArray& text) {
        return !text.contains("0000610351") && !text.contains("000001192");
    };

    TThresholdCurveDescriptorSettings th;
    th.UserSettingsSet()->SetGainMultiplier(1, double(2.111f));
    th.SetThresholdOffsetValue(double(0.3f));
    th.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(0)->SetDistValue(double(0.3f));
    th.UserSettingsSet()->MaskThresholdSettings()->ThresholdSettingsItems()->GetItem(0)->SetDistWidthValue(double(0.3f));
    th.UserSettingsSet()->SetAut_width_abs(double(0.3f));
    const QByteArray thOld = noisy(th.SaveToBytes(SetTypeBit(tSType_UserSet), false));
    ASSERT_FALSE(clean(thOld));
    TThresholdCurveDescriptorSettings thBack;
    ASSERT_EQ(thBack.LoadFromBytes(thOld, false, true), 1) << thBack.LastLoadError().toStdString();
    const QByteArray thNew = thBack.SaveToBytes(SetTypeBit(tSType_UserSet), false);
    EXPECT_TRUE(clean(thNew)) << thNew.toStdString();
    for (const char* form : { "GainMultipliers2=\"2.111\"", "ThresholdOffset=\"0.3\"", "DistValue=\"0.3\"",
                              "DistWidthValue=\"0.3\"", "Aut_width_abs=\"0.3\"" })
        EXPECT_TRUE(thNew.contains(form)) << form;

    TEchoInfoStorageHolder echo;
    echo.EchoInfoParameters()->FindItemByParamNumberID(4)->SetValue(double(0.3f));
    echo.EchoList()->AddNewItem(double(0.3f), double(2.111f), QString());
    echo.SetMDistValue(double(0.3f));
    const QByteArray datOld = noisy(echo.SaveToBytes(false));
    ASSERT_FALSE(clean(datOld));
    TEchoInfoStorageHolder echoBack;
    ASSERT_GT(echoBack.LoadFromBytes(datOld, false, false), 0);
    const QByteArray datNew = echoBack.SaveToBytes(false);
    EXPECT_TRUE(clean(datNew)) << datNew.toStdString();

    // The parameter file's values are held as floats already.
    TSaverWorld world;
    world.params.Parameters()->GetItem(0)->SetValue(0.3f);
    const QString par = dir.filePath(QStringLiteral("p.par"));
    ASSERT_GT(world.paramSaver.SaveToFile(par, true), 0);
    const QByteArray parOld = noisy(FileBytes(par));
    ASSERT_FALSE(clean(parOld));
    ASSERT_GT(world.paramSaver.LoadFromBytes(parOld, par), 0);
    ASSERT_GT(world.paramSaver.SaveToFile(par, true), 0);
    EXPECT_TRUE(clean(FileBytes(par))) << FileBytes(par).toStdString();
}

} // namespace
