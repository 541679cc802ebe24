// Units the device sets by another parameter's value, on the simulator over a
// pseudo-terminal: P01 from Level to Volume sent, the device holds P10 and P11
// in the primary value's unit from then on. The window reads them back in the
// same run, so no page shows, takes or writes them in the unit they had: a
// file giving P10 in metres is refused, a file saved afterwards records the
// device's unit, and the program takes its own file, also after a Refresh.
#include "ModelPrgWindowOneValue.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The parameters read (131) among the requests from index first on.
std::vector<int> ParamReadsFrom(const std::vector<sim::LineRecord>& requests, size_t first)
{
    std::vector<int> out;
    for (size_t i = first; i < requests.size(); ++i)
        if (const sim::Bytes d = LongFrameData(requests[i].bytes, 131); !d.empty())
            out.push_back(int(d[0]));
    return out;
}

QString FileText(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool WriteText(const QString& name, const QString& text)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) > 0;
}

// The item element of one parameter in a saved file.
QString ItemOf(const QString& file, int number)
{
    const QRegularExpression item(QStringLiteral("<Item [^>]*ID=\"%1\"[^>]*/>").arg(number));
    return item.match(file).captured(0);
}

constexpr uint8_t kCubicMetre = 43;
constexpr uint8_t kMetre = 45;

class ModelWindowUnitsFollow : public ModelWindowOneValue {};

} // namespace

TEST_F(ModelWindowUnitsFollow, UnitsThatFollowTheModeAreReadBackAfterTheSend)
{
    ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350));
    ASSERT_TRUE(device->SetParam(1, 1)); // Level
    ASSERT_TRUE(device->SetParam(10, 1.5));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = dir.filePath(QStringLiteral("after.par"));
    const QString metres = dir.filePath(QStringLiteral("metres.par"));
    Run([&](THARTZorModelPrgWForm& w) {
        TZorOldItemState held;
        ASSERT_TRUE(ZorReadOldItem(w.Items(), 10, held));
        ASSERT_EQ(held.UnitCode, kMetre) << "a level is in metres";
        TPHCustomComboBox* mode = BasicCombo(w, 1, pdst_DigitA);
        ASSERT_NE(mode, nullptr);
        ASSERT_TRUE(Pick(mode, 2)); // Volume

        // The Send: P01, then P10 and P11 read back in the same run.
        const size_t send = line->Requests().size();
        ASSERT_TRUE(Press(w, TSendPage::BasicSend)) << Shown(asked);
        const QStringList writes = WritesFrom(send);
        const std::vector<int> reads = ParamReadsFrom(line->Requests(), send);
        QStringList readNames;
        for (int n : reads)
            readNames << QStringLiteral("P%1").arg(n, 2, 10, QLatin1Char('0'));
        RecordProperty("Send of P01 = Volume", (writes.join(QLatin1Char(' ')) + QStringLiteral(" | read back: ")
                                                + readNames.join(QLatin1Char(' '))).toStdString());
        ASSERT_EQ(writes.size(), 1) << Shown(writes);
        EXPECT_TRUE(writes.first().startsWith(QStringLiteral("P01="))) << Shown(writes);
        EXPECT_NE(std::find(reads.begin(), reads.end(), 10), reads.end()) << Shown(readNames);
        EXPECT_NE(std::find(reads.begin(), reads.end(), 11), reads.end()) << Shown(readNames);
        ASSERT_EQ(int(device->Param(1).value), 2);

        // Every page shows P10 and P11 in the device's unit, as the device's values.
        for (int n : {10, 11}) {
            SCOPED_TRACE(n);
            ASSERT_TRUE(ZorReadOldItem(w.Items(), n, held));
            const TRealParamItem* real = w.ParameterHolderV3()->Parameters()->RealParameterItems()->GetItemByParamNumberID(n);
            ASSERT_NE(real, nullptr);
            RecordProperty(QStringLiteral("P%1 after the Send").arg(n).toStdString(),
                           QStringLiteral("list %1 %2 (code %3) changed=%4; model %5 %6 (code %7) changed=%8; basic mark %9")
                               .arg(held.Value).arg(held.Unit).arg(held.UnitCode).arg(held.Changed)
                               .arg(real->Value()).arg(real->ValueUnit()).arg(real->ValueUnitCode()).arg(real->ValueChanged())
                               .arg(QLatin1String(MarkName(BasicMark(w, n))))
                               .toStdString());
            EXPECT_EQ(held.UnitCode, kCubicMetre);
            EXPECT_EQ(real->ValueUnitCode(), kCubicMetre);
            EXPECT_NE(real->ValueUnit(), QStringLiteral("m"));
            EXPECT_NEAR(held.Value, device->Param(n).value, 1e-6);
            EXPECT_FALSE(held.Changed);
            EXPECT_EQ(MarkName(BasicMark(w, n)), std::string("device"));
        }

        // A file saved now records the device's unit; one that gives P10 in metres is refused.
        FileAnswer = saved;
        w.Action_SaveSettingsToFile->trigger();
        const QString text = FileText(saved);
        const QString p10 = ItemOf(text, 10);
        RecordProperty("P10 in the file saved after the Send", p10.toStdString());
        EXPECT_TRUE(p10.contains(QStringLiteral("UnitCode=\"%1\"").arg(kCubicMetre))) << p10.toStdString();
        QString inMetres = p10;
        inMetres.replace(QRegularExpression(QStringLiteral("UnitCode=\"\\d+\"")), QStringLiteral("UnitCode=\"%1\"").arg(kMetre));
        inMetres.replace(QRegularExpression(QStringLiteral(" Unit=\"[^\"]*\"")), QStringLiteral(" Unit=\"m\""));
        inMetres.replace(QRegularExpression(QStringLiteral("Value=\"[^\"]*\"")), QStringLiteral("Value=\"2.5\""));
        ASSERT_TRUE(WriteText(metres, QString(text).replace(p10, inMetres)));

        const double device10 = device->Param(10).value;
        asked.clear();
        FileAnswer = metres;
        w.Action_LoadSettingsFromFile->trigger();
        Spin(50);
        ASSERT_TRUE(WaitIdle(w));
        RecordProperty("Load of P10 = 2.5 m", Shown(asked));
        ASSERT_TRUE(ZorReadOldItem(w.Items(), 10, held));
        EXPECT_FALSE(held.Changed) << "a value in metres is not taken for one in the device's unit";
        EXPECT_NEAR(held.Value, device10, 1e-6);
        EXPECT_FALSE(asked.isEmpty()) << "the load says that not all of the file was taken";
        const size_t again = line->Requests().size();
        if (w.MentesGomb->isEnabled())
            Press(w, TSendPage::BasicSend);
        for (const QString& wr : WritesFrom(again))
            EXPECT_FALSE(wr.startsWith(QStringLiteral("P10="))) << Shown(WritesFrom(again));
        EXPECT_NEAR(device->Param(10).value, device10, 1e-6);

        // The program takes its own file, before and after a Refresh.
        for (const bool refresh : {false, true}) {
            SCOPED_TRACE(refresh ? "after Refresh" : "before Refresh");
            if (refresh) {
                QTest::mouseClick(w.DownloadDeviceSettingsFromDeviceGomb, Qt::LeftButton);
                Spin(50);
                ASSERT_TRUE(WaitIdle(w));
            }
            asked.clear();
            FileAnswer = saved;
            w.Action_LoadSettingsFromFile->trigger();
            Spin(50);
            ASSERT_TRUE(WaitIdle(w));
            EXPECT_FALSE(asked.join(QLatin1Char(' ')).contains(QStringLiteral("does not convert"))) << Shown(asked);
            ASSERT_TRUE(ZorReadOldItem(w.Items(), 10, held));
            EXPECT_EQ(held.UnitCode, kCubicMetre);
            EXPECT_FALSE(held.Changed);
        }
        FileAnswer.clear();
    });
}
