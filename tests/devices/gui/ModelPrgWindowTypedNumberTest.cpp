// A number typed in the P350 window's Advanced -> Parameters editor under the
// user's locale goes on the line as the editor showed it: '.' is the decimal
// separator where the locale does not group with it (hu_HU, en_US) and is
// refused where it does (de_DE), never dropped out of the number. Runs once
// more with LANG=de_DE.UTF-8, so the C library has the comma too.
#include "ModelPrgWindowLine.h"
#include "ModelPrgWindowOnLine.h"
#include "common/TypedNumberCases.h"
#include "files/ParameterEditForm.h"
#include "files/ParameterRowsModel.h"
#include "files/ParametersFrame.h"

#include <QAbstractSpinBox>
#include <QPushButton>

namespace {

class ModelWindowTypedNumber : public ModelPrgWindowLine {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350)); }
};

struct TTypedP05 {
    const char* Locale;
    const char* Keys;
    const char* Shows;    // the editor's box after the keys
    const char* Row;      // the Parameters list's value afterwards
    Bytes Data;           // command 132's data
    double Held;          // what the device then holds
};

} // namespace

TEST_F(ModelWindowTypedNumber, P05TypedInTheParametersEditorGoesOnTheLineAsTheEditorShowsIt)
{
    const TTypedP05 cases[] = {
        { "de_DE", "0,5", "0,5", "0,500", { 0x05, 0x3F, 0x00, 0x00, 0x00 }, 0.5 },
        // '.' groups under de_DE: the key is refused, the box shows 05 and 5 m is what goes.
        { "de_DE", "0.5", "05", "5,000", { 0x05, 0x40, 0xA0, 0x00, 0x00 }, 5.0 },
        { "hu_HU", "0.5", "0,5", "0,500", { 0x05, 0x3F, 0x00, 0x00, 0x00 }, 0.5 },
        { "en_US", "1.25", "1.25", "1.250", { 0x05, 0x3F, 0xA0, 0x00, 0x00 }, 1.25 },
    };
    Run([&](THARTZorModelPrgWForm& w) {
        w.SetBasicAdvancedMode(false);
        TParameters_Frame* f = w.Parameters_Frm;
        ASSERT_NE(f, nullptr);
        for (const TTypedP05& c : cases) {
            SCOPED_TRACE(std::string(c.Keys) + " under " + c.Locale);
            const typednumbers::TDefaultLocaleScope locale(c.Locale);
            QString shown;
            OtherForm = [&](QObject* object) -> int {
                auto* edit = qobject_cast<TParameterEditForm*>(object);
                if (!edit)
                    return -1;
                auto* box = static_cast<QAbstractSpinBox*>(edit->ValueEdit());
                typednumbers::TypeOver(box, c.Keys);
                shown = box->text();
                QTest::mouseClick(edit->OkButton(), Qt::LeftButton);
                return edit->result();
            };
            ASSERT_TRUE(f->SelectParameter(5));
            f->EditSelectedParameter();
            OtherForm = nullptr;
            EXPECT_EQ(shown, QLatin1String(c.Shows));
            const int r = f->Rows()->RowOfNumber(5);
            ASSERT_GE(r, 0);
            EXPECT_EQ(f->Rows()->Row(r).Value, QLatin1String(c.Row));

            const size_t before = line->Requests().size();
            ASSERT_TRUE(w.MentesGomb->isEnabled());
            w.MentesGomb->click();
            ASSERT_TRUE(WaitIdle(w));
            std::vector<Bytes> written;
            for (size_t i = before; i < line->Requests().size(); ++i)
                if (const Bytes d = LongFrameData(line->Requests()[i].bytes, 132); !d.empty())
                    written.push_back(d);
            ASSERT_EQ(written.size(), 1u) << Shown(asked);
            EXPECT_EQ(written[0], c.Data);
            EXPECT_DOUBLE_EQ(device->Param(5).value, c.Held);
        }
    });
}
