// The node window's device list on its own: every column of the list shows
// under its caption with its row's text, and a user cannot drag one narrower
// than its minimum.
#include "GuiWait.h"
#include "app/NodeDeviceListView.h"
#include "core/HARTDeviceCodes.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLocale>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <array>
#include <span>
#include <utility>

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

// Every cell shows what its column's row makes of the device: the found
// device's record when the row is added, its engine once its identity is shown.
TEST_F(DeviceListColumns, EveryCellShowsItsColumnsText)
{
    THART_Generic engine;
    TDevice found;
    found.Saddress = 3;
    found.DevID = 0x12ab34;
    found.DevFactID = hartcodes::kMakerManufacturerCode;
    found.DevTypeID = hartcodes::kDevTypeP350;
    found.DevHARTType = 5;
    engine.SetDeviceIDData(found);
    engine.SetTag(QStringLiteral("LEVEL-1"));
    engine.SetDescriptor(QStringLiteral("TANK 4"));
    engine.SetMessage(QStringLiteral("CHECKED"));
    engine.SetDate(45000);
    const QLocale userLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // What today's columns show, word for word: when the row is added for the
    // found device, and once its identity is shown. A column added later is
    // held to the rules below the table alone.
    struct TShown {
        TDeviceListColumn Column;
        const char* Added;
        const char* Identity;
    };
    const TShown shown[] = {
        { dlc_No, "1", "1" },
        { dlc_Address, "3", "5" },
        { dlc_Tag, "", "LEVEL-1" },
        { dlc_Descriptor, "", "TANK 4" },
        { dlc_Date, "", "15.03.2023" }, // the user's short form with a four-digit year (German here)
        { dlc_Message, "", "CHECKED" },
        { dlc_Factory, "ZORVANE", "ZORVANE" },
        { dlc_DeviceTypeID, "161", "161" },
        { dlc_DeviceID, "12ab34", "12ab34" },
    };
    const auto literal = [&](TDeviceListColumn column) -> const TShown* {
        for (const TShown& s : shown)
            if (s.Column == column)
                return &s;
        return nullptr;
    };
    for (const TDeviceRowState state : {drs_Valid, drs_InvalidDevID}) {
        SCOPED_TRACE(int(state));
        // The status of a row without a valid device ID warns, from its adding on.
        const std::string status = state == drs_Valid ? "" : "WARNING: Invalid DeviceID!";
        view.ClearRows();
        const int row = view.AddDeviceRow(found, state);
        ASSERT_EQ(row, 0);
        for (const TDeviceListColumnInfo& info : kDeviceListColumns) {
            SCOPED_TRACE(info.Caption);
            if (const TShown* s = literal(info.Column)) {
                EXPECT_EQ(view.CellText(row, info.Column).toStdString(), s->Added);
            }
        }
        EXPECT_EQ(view.CellText(row, dlc_Status).toStdString(), status);

        // The device's answers moved it to address 5 since it was found.
        TDevice now = found;
        now.Saddress = 5;
        engine.SetDeviceIDData(now);
        view.ShowIdentity(row, &engine);
        for (const TDeviceListColumnInfo& info : kDeviceListColumns) {
            SCOPED_TRACE(info.Caption);
            if (const TShown* s = literal(info.Column)) {
                EXPECT_EQ(view.CellText(row, info.Column).toStdString(), s->Identity);
            }
            if (info.Column != dlc_Status) {
                EXPECT_FALSE(view.CellText(row, info.Column).isEmpty()) << "a column shows nothing of the device";
            }
        }
        EXPECT_EQ(view.CellText(row, dlc_Status).toStdString(), status) << "the identity leaves the status";
        engine.SetDeviceIDData(found);
    }
    QLocale::setDefault(userLocale);
}

// A column that widened to a long status goes back to its width once the
// rows go (a detection that finds nothing): the columns after it stay in view.
TEST_F(DeviceListColumns, ColumnsThatNarrowBackDoSoWhenTheRowsGo)
{
    view.resize(900, 200);
    TDevice found;
    found.Saddress = 1;
    found.DevID = 0x12ab34;
    for (int row = 0; row < 2; ++row) {
        ASSERT_EQ(view.AddDeviceRow(found, drs_Valid), row);
        view.SetCellText(row, dlc_Status, QString::fromLatin1(kDeviceRowNotConfirmedText));
    }
    ASSERT_GT(view.columnWidth(dlc_Status), kDeviceListColumns[dlc_Status].Width);
    view.ClearRows();
    for (const TDeviceListColumnInfo& info : kDeviceListColumns) {
        if (info.ShrinksBack) {
            EXPECT_EQ(view.columnWidth(info.Column), std::max(info.Width, view.header()->sectionSizeHint(info.Column)))
                << info.Caption;
        }
    }
    QCoreApplication::processEvents();
    EXPECT_LE(view.header()->sectionViewportPosition(dlc_DeviceID) + view.columnWidth(dlc_DeviceID),
              view.viewport()->width())
        << "Device ID out of view";
}

// A column's row without its text, caption or width, or out of order, is
// refused by the check the table must pass to build.
TEST(DeviceListColumnRows, ARowWithoutItsTextIsRefused)
{
    static_assert(DeviceListColumnsComplete(kDeviceListColumns));
    constexpr auto withRow = [](TDeviceListColumnInfo row) {
        std::array<TDeviceListColumnInfo, std::size(kDeviceListColumns)> rows {};
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = kDeviceListColumns[i];
        rows[size_t(row.Column)] = row;
        return rows;
    };
    constexpr TDeviceListColumnInfo status = kDeviceListColumns[dlc_Status];
    static_assert(DeviceListColumnsComplete(withRow(status)));
    static_assert(!DeviceListColumnsComplete(withRow({dlc_Status, status.Caption, nullptr, status.Writes, 50, 160, true, true})));
    static_assert(!DeviceListColumnsComplete(withRow({dlc_Status, status.Caption, status.Text, 0, 50, 160, true, true})));
    static_assert(!DeviceListColumnsComplete(withRow({dlc_Status, "", status.Text, status.Writes, 50, 160, true, true})));
    static_assert(!DeviceListColumnsComplete(withRow({dlc_Status, status.Caption, status.Text, status.Writes, 50, 40, true, true})));
    constexpr std::span<const TDeviceListColumnInfo> lastMissing(kDeviceListColumns, std::size(kDeviceListColumns) - 1);
    static_assert(!DeviceListColumnsComplete(lastMissing));
    constexpr auto swapped = [] {
        std::array<TDeviceListColumnInfo, std::size(kDeviceListColumns)> rows {};
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = kDeviceListColumns[i];
        std::swap(rows[1], rows[2]);
        return rows;
    }();
    static_assert(!DeviceListColumnsComplete(swapped));
    SUCCEED();
}

} // namespace
