// The node window's device list on its own: every column of the list shows
// under its caption, and a user cannot drag one narrower than its minimum.
#include "GuiWait.h"
#include "app/NodeDeviceListView.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DeviceListColumns : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.resize(1200, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Presses on a column's right border and drags it to the left, as a user narrows a column.
    void DragBorderLeft(int column, int by)
    {
        QHeaderView* header = view.header();
        QWidget* port = header->viewport();
        const QPoint border(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, border);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(port, border - QPoint(by * step / 10, 0));
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, border - QPoint(by, 0));
    }

    TNodeDeviceListView view{nullptr};
};

TEST_F(DeviceListColumns, EveryColumnShowsUnderItsOwnCaption)
{
    QHeaderView* header = view.header();
    ASSERT_EQ(view.columnCount(), int(dlc_Count));
    ASSERT_EQ(header->count(), int(dlc_Count));
    QSet<QString> captions;
    for (int c = 0; c < dlc_Count; ++c) {
        SCOPED_TRACE(c);
        const QString caption = view.headerItem()->text(c);
        EXPECT_FALSE(caption.trimmed().isEmpty());
        captions.insert(caption);
        EXPECT_FALSE(header->isSectionHidden(c));
        EXPECT_EQ(caption, QCoreApplication::translate("TNodeDeviceListView", kDeviceListColumns[c].Caption));
        EXPECT_GE(header->sectionSize(c), kDeviceListColumns[c].MinWidth);
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << caption.toStdString() << " is cut";
    }
    EXPECT_EQ(captions.size(), qsizetype(dlc_Count)) << "two columns share a caption";
}

TEST_F(DeviceListColumns, ADraggedBorderStopsAtTheColumnsMinimum)
{
    // The last column fills the rest of the list and has no border to drag.
    for (int c = 0; c + 1 < dlc_Count; ++c) {
        SCOPED_TRACE(c);
        const int before = view.header()->sectionSize(c);
        DragBorderLeft(c, before + 100);
        EXPECT_EQ(view.header()->sectionSize(c), kDeviceListColumns[c].MinWidth) << "from " << before;
    }
    // A border dragged the other way still widens its column.
    const int before = view.header()->sectionSize(dlc_Tag);
    DragBorderLeft(dlc_Tag, -40);
    EXPECT_EQ(view.header()->sectionSize(dlc_Tag), before + 40);
}

} // namespace
