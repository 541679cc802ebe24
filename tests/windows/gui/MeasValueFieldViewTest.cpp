// A measured value is repainted only from its first changed digit on: what the
// window shows must always be the new value as if drawn whole.
#include "common/ShownPixels.h"
#include "windows/MeasValueFieldView.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(MeasValueField, AValueRepaintedInPartIsShownAsIfDrawnWhole)
{
    QWidget window;
    auto* field = new TMeasValueField(QStringLiteral("0.000 m"), &window);
    field->setGeometry(4, 4, 120, 20);
    window.resize(140, 30);
    ASSERT_TRUE(ShowForPixels(window));
    const QString values[] = {
        QStringLiteral("6.832 m"),   QStringLiteral("6.833 m"),   QStringLiteral("6.83 m"),
        QStringLiteral("16.830 m"),  QStringLiteral("-0.001 mA"), QStringLiteral("11.000 mA"),
        QStringLiteral("11.000 m"),  QString(),                   QStringLiteral("7.125 m"),
        // Longer than the field: cut, then a value that fits again.
        QStringLiteral("123456789012345678901234567890 m3"), QStringLiteral("7.126 m"),
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        field->setText(value);
        EXPECT_EQ(ShownPixels(field), DrawnWhole(field));
    }
}

} // namespace
