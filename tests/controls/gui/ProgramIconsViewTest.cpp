// The program's pictures load as images of their promised size, and the
// bound controls and list views show them; with TARVO_SHOWCASE_SECONDS set
// the icon grid stays on screen that long, so it can be looked at.
#include "controls/MyBaseControlWithPHForDTMView.h"
#include "controls/MyCustomListView.h"
#include "controls/ProgramIconsView.h"
#include "core/ParameterHolderV3.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>

#include <gtest/gtest.h>

TEST(ProgramIconsView, EveryPictureLoadsAtItsSize)
{
    for (const TProgramPicture& picture : ProgramPictures()) {
        const QString name = QLatin1String(picture.Name);
        SCOPED_TRACE(name.toStdString());
        const QPixmap pixmap = ProgramPixmap(name);
        // A null pixmap has size 0 x 0 and no alpha channel, so the test ends here instead of
        // adding misleading failures below; pictures after it in the list are then not checked.
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_EQ(pixmap.size(), QSize(picture.Width, picture.Height));
        // Icons are drawn on a transparent ground, device pictures on white.
        EXPECT_EQ(pixmap.hasAlphaChannel(), picture.Group != ppg_DevicePicture);
        EXPECT_FALSE(ProgramIcon(name).isNull());
    }
    EXPECT_TRUE(ProgramPixmap(QStringLiteral("no_such_picture")).isNull());
    EXPECT_TRUE(ProgramIcon(QStringLiteral("no_such_picture")).isNull());
}

TEST(ProgramIconsView, ImageListHoldsTheStatePicturesAtTheirIndices)
{
    TMyImageList list;
    for (TMyImageIndexType kind : { tmi_Empty, tmi_Valid, tmi_NotValid, tmi_Changed, tmi_Insecure, tmi_Refused }) {
        SCOPED_TRACE(int(kind));
        // Images are compared, not pixmaps: QImage compares by pixel content, which QPixmap does
        // not offer.
        const QImage shown = list.GetIcon(kind).toImage();
        ASSERT_FALSE(shown.isNull());
        // The refused mark is the parameter list's own picture.
        EXPECT_EQ(shown.size(), kind == tmi_Refused ? QSize(16, 16) : QSize(18, 18));
        EXPECT_EQ(shown, StateImagePixmap(kind).toImage());
    }
    // A swapped index follows the list's own indices, as a form may set them.
    list.ImageIndexChanged = 2;
    list.ImageIndexNotValid = 3;
    // Only slot 2 gets a new picture; slot 3 keeps what the list was built with. Changed now reads
    // slot 2 and not valid reads slot 3, so both lookups give the changed picture.
    list.SetImage(2, StateImagePixmap(tmi_Changed));
    EXPECT_EQ(list.GetIcon(tmi_Changed).toImage(), StateImagePixmap(tmi_Changed).toImage());
    EXPECT_EQ(list.GetIcon(tmi_NotValid).toImage(), StateImagePixmap(tmi_Changed).toImage()); // index 3 is still "changed"
}

// The composite is bound once; afterwards only the item is touched, so each new picture must come
// from the item's change reaching the control.
TEST(ProgramIconsView, BoundControlShowsThePictureOfItsState)
{
    TParameterHolderV3 holder;
    auto* level = static_cast<TFloatParamItem*>(holder.Parameters()->Add(1, ptype_Float, pst_NotSegmented, 10));
    level->SetUsed(true);
    level->SetSecurityLevel(0xC0FF);
    level->SetValue(12.5);
    level->SetValueOkSaved();
    QWidget owner;
    TMyImageList icons;
    TMyPHEditForDTM composite(&owner);
    composite.SetStateImageList(&icons);
    TCompPHSettings settings;
    settings.SetParameterNumberID(10);
    composite.SetCPHSettings(&settings);
    composite.SetParameterHolder(&holder);
    auto expectShown = [&](TMyImageIndexType kind) {
        EXPECT_EQ(composite.StateImage()->ShownState(), kind);
        EXPECT_EQ(composite.StateImage()->Picture().toImage(), StateImagePixmap(kind).toImage());
    };
    expectShown(tmi_Valid);
    level->SetValueInsecure(true);
    expectShown(tmi_Insecure);
    // The test does not take the insecure mark back before this call; the changed picture has to
    // show all the same.
    level->SetValueChangedState(true);
    expectShown(tmi_Changed);
}

TEST(ProgramIconsView, ListMarksScaleToTheRow)
{
    // Indices 0 to 6 have a mark; 7 and -1, one step outside on either side, give a null pixmap.
    // At 16 the mark is the stored picture pixel for pixel, at 12 it is scaled down.
    for (int index = 0; index <= 6; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ListStateImage(index, 16).size(), QSize(16, 16));
        EXPECT_EQ(ListStateImage(index, 16).toImage(), ListStateImagePixmap(index).toImage());
        EXPECT_EQ(ListStateImage(index, 12).size(), QSize(12, 12));
    }
    EXPECT_TRUE(ListStateImage(7, 16).isNull());
    EXPECT_TRUE(ListStateImage(-1, 16).isNull());
}

TEST(ProgramIconsView, IconGridShowcase)
{
    QWidget form;
    form.setWindowTitle(QStringLiteral("Program pictures"));
    auto* grid = new QGridLayout(&form);
    int n = 0;
    for (const TProgramPicture& picture : ProgramPictures()) {
        auto* image = new QLabel(&form);
        image->setPixmap(ProgramPixmap(QLatin1String(picture.Name)));
        image->setAlignment(Qt::AlignCenter);
        auto* caption = new QLabel(QLatin1String(picture.Name), &form);
        caption->setAlignment(Qt::AlignCenter);
        QFont small = caption->font();
        small.setPointSize(7);
        caption->setFont(small);
        // Each picture takes two grid rows, image above caption: for n = 23 the image is at row 4,
        // the caption at row 5, both in column 3.
        const int columns = 10;
        grid->addWidget(image, (n / columns) * 2, n % columns);
        grid->addWidget(caption, (n / columns) * 2 + 1, n % columns);
        EXPECT_FALSE(image->pixmap().isNull()) << picture.Name;
        ++n;
    }
    form.show();
    EXPECT_EQ(n, int(ProgramPictures().size()));
    // Gives 0 when the variable is unset or not a number, so the loop below ends at once and a
    // normal run does not wait.
    const int seconds = qEnvironmentVariableIntValue("TARVO_SHOWCASE_SECONDS");
    QElapsedTimer shown;
    shown.start();
    // The long long factor keeps the product from overflowing int at large values. Events are
    // handled inside the loop, as the window would not be painted without them.
    while (shown.elapsed() < seconds * 1000LL)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}
