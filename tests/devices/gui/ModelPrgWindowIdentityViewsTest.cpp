// The device's identity has two faces in a model programming window: the
// basic page's identity frame and the advanced "Device Identification" page.
// Whatever the user types into one, the other shows at once, and Send writes
// what both show.
#include "ModelPrgWindowOnLine.h"
#include "windows/DevIDAndInfoFrame.h"
#include "windows/HARTGenericPrgRules.h"

#include <QLineEdit>
#include <QSpinBox>

namespace {

class ModelIdentityViews : public ModelPrgWindowOnLine {
protected:
    // The page of the window that holds the widget, brought to the front.
    static void ShowPageOf(THARTZorModelPrgWForm& w, QWidget* widget)
    {
        for (QWidget* page = widget; page && page != &w; page = page->parentWidget())
            if (page->parentWidget() == w.DevicePrgPageControl)
                w.DevicePrgPageControl->setCurrentWidget(page);
    }
    static void TypeText(THARTZorModelPrgWForm& w, QWidget* edit, const QString& text)
    {
        ShowPageOf(w, edit);
        edit->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit))
            spin->selectAll();
        Type(edit, text);
    }
};

struct TIdentityView {
    const char* name;
    QWidget* advanced;
    QWidget* basic;
};

QString ShownText(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        return QString::number(spin->value());
    return {};
}

TEST_F(ModelIdentityViews, WhatOneViewTakesTheOtherShowsAndSendWrites)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100); // the opening read's own end settles first
        TDevIDAndInfo_Frame& f = *w.DevIDAndInfo_Frm;
        const std::vector<TIdentityView> views {
            {"tag", w.TagEdit, f.TagLineEdit()},
            {"descriptor", w.DesctriptorEdit, f.DescriptorLineEdit()},
            {"message", w.MessageEdit, f.MessageLineEdit()},
            {"address", w.PollingAddress, f.PollingAddressEdit()},
        };
        // Typed on the advanced page, shown on the basic one; and back.
        w.SetBasicAdvancedMode(false);
        for (const TIdentityView& v : views) {
            const QString typed = v.advanced == w.PollingAddress ? QStringLiteral("3") : QStringLiteral("ADV1");
            TypeText(w, v.advanced, typed);
            EXPECT_EQ(ShownText(v.advanced), typed) << v.name;
            EXPECT_EQ(ShownText(v.basic), typed) << v.name << ": the basic page shows what the advanced one holds";
        }
        w.SetBasicAdvancedMode(true);
        for (const TIdentityView& v : views) {
            const QString typed = v.advanced == w.PollingAddress ? QStringLiteral("4") : QStringLiteral("BAS2");
            TypeText(w, v.basic, typed);
            EXPECT_EQ(ShownText(v.advanced), typed) << v.name << ": the advanced page shows what the basic one holds";
        }
        // The case: the tag typed on the advanced page, Send from the basic one.
        w.SetBasicAdvancedMode(false);
        TypeText(w, w.TagEdit, QStringLiteral("P350X"));
        w.SetBasicAdvancedMode(true);
        EXPECT_EQ(f.TagLineEdit()->text(), QStringLiteral("P350X"));
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        const size_t before = line->Requests().size();
        Click(w.MentesGomb);
        ASSERT_TRUE(Idle(w));
        EXPECT_EQ(SentSince(before, 18), 1);
        EXPECT_EQ(device->Tag(), "P350X");
        EXPECT_EQ(device->Message(), "BAS2");
        EXPECT_EQ(device->PollingAddress(), 4);
        EXPECT_EQ(f.TagLineEdit()->text(), QStringLiteral("P350X")) << "the device's answer, shown in both";
        EXPECT_EQ(w.TagEdit->text(), QStringLiteral("P350X"));
    });
}

} // namespace
