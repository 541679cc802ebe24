// The info box shows the program's own picture of each device kind; with
// TARVO_SHOWCASE_SECONDS set one box per kind stays on screen that long.
#include "controls/ProgramIconsView.h"
#include "windows/DeviceInfoBoxFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Gives the first label that holds a pixmap, or null if there is none. The last test steps use
// that null to prove a picture was cleared.
const QLabel* ImageLabel(const TDeviceInfoBox& box)
{
    // The picture column is the one label that shows a pixmap.
    for (const QLabel* label : box.findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            return label;
    return nullptr;
}

} // namespace

TEST(DeviceInfoBoxPicture, EachKindShowsItsPictureAndNoneClears)
{
    struct TCase {
        TDevicePictureKind Kind;
        const char* Name;
    };
    const TCase cases[] = {
        { dpk_ZorGeneric, "Zorvane" },  { dpk_P350, "RX-527" },        { dpk_PL350, "PL-350" },
        { dpk_PQ450, "RZ-538" },        { dpk_KR610, "KR610 - Kelvaro" }, { dpk_TessamountY45, "Y45" },
        { dpk_TessamountKR610, "KR610" }, { dpk_GenericHART, "HART" },
    };
    QWidget form;
    form.setWindowTitle(QStringLiteral("Device pictures"));
    auto* grid = new QGridLayout(&form);
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* box = new TDeviceInfoBox(&form);
        box->SetDeviceName(QLatin1String(c.Name));
        box->SetDevicePictureKind(c.Kind);
        EXPECT_EQ(box->DevicePictureKind(), c.Kind);
        // QPixmap has no comparison of its contents, so both sides are turned into QImage, which
        // compares pixel by pixel.
        EXPECT_EQ(box->DevicePicture().toImage(), DevicePicturePixmap(c.Kind).toImage());
        box->setMinimumSize(300, 170);
        // Three boxes to a row: number 4 goes to row 4 / 3 = 1 and column 4 % 3 = 1.
        grid->addWidget(box, n / 3, n % 3);
        ++n;
    }
    form.show();
    // The layout sizes the labels only once the form is shown and its events are handled. The
    // widths compared below would mean nothing before that.
    QApplication::processEvents();
    for (const TDeviceInfoBox* box : form.findChildren<TDeviceInfoBox*>()) {
        const QLabel* image = ImageLabel(*box);
        ASSERT_NE(image, nullptr);
        EXPECT_LE(image->pixmap().width(), image->width()) << "scaled into its column";
    }
    // An unset or unreadable variable gives 0, so the loop below does not run in a normal test
    // run.
    const int seconds = qEnvironmentVariableIntValue("TARVO_SHOWCASE_SECONDS");
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < seconds * 1000LL)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

    TDeviceInfoBox box;
    box.SetDevicePictureKind(dpk_P350);
    // A picture is set first, so the empty result shows that dpk_None removes it.
    box.SetDevicePictureKind(dpk_None);
    EXPECT_TRUE(box.DevicePicture().isNull());
    EXPECT_EQ(ImageLabel(box), nullptr);
    // A picture given directly is no longer one of ours.
    box.SetDevicePictureKind(dpk_KR610);
    box.SetDevicePicture(ProgramPixmap(QStringLiteral("tree_device")));
    EXPECT_EQ(box.DevicePictureKind(), dpk_None);
}
