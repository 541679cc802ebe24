// The number boxes of the parameter and table dialogs typed into key by key
// under de_DE, hu_HU and en_US, each case through the dialog's OK: what the
// box shows is the number the dialog takes. Runs once more with
// LANG=de_DE.UTF-8, so the C library has the comma too.
#include "common/TypedNumberCases.h"
#include "core/MessageService.h"
#include "files/EditParameterForm.h"
#include "files/ParameterEditForm.h"
#include "files/V3VMTEditForm.h"
#include "tables/VMTContainerV3.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts a scripted message service in place for the length of each test, so a message from a dialog
// is recorded instead of waiting for a user. FService must stay declared before FScope, which is
// built from it: members are destroyed in reverse order, so the scope ends while its service still
// exists.
class DialogNumberBoxTyping : public ::testing::Test {
protected:
    DialogNumberBoxTyping() : FScope(FService) {}
    TScriptedMessageService FService;
    TMessageServiceScope FScope;
};

} // namespace

// The offline viewer's and the parameter editor's "Edit parameter value".
TEST_F(DialogNumberBoxTyping, EditParameterValueTakesWhatItShows)
{
    for (const typednumbers::TTypedNumberCase& c : typednumbers::kCases) {
        // Must come before the form is built, since a Qt widget without a parent takes the default
        // locale at its construction. It lives for one pass, so each case types into boxes made
        // under its own locale.
        const typednumbers::TDefaultLocaleScope scope(c.Locale);
        for (bool integer : { false, true }) {
            TParameterItems items;
            TParameterItem* it = items.AddUsed();
            it->SetParameterNumberID(5);
            it->SetValueType(integer ? t_pvalue_integer : t_pvalue_single);
            it->SetValueDecimalNum(3);
            it->SetValue(0);
            TEditParameterForm form;
            form.SetParameterItem(it);
            form.show();
            // One arm is cast to the common base so that the other converts to it; pointers to two
            // sibling spin box classes give the conditional operator no common type.
            QAbstractSpinBox* box = integer ? static_cast<QAbstractSpinBox*>(form.IntegerEdit()) : form.SingleEdit();
            const QString what = typednumbers::Describe(c, integer ? "integer page" : "floating page");
            typednumbers::TypeOver(box, c.Keys);
            // The text is checked before OK, so a failure tells typing apart from taking the value
            // over.
            EXPECT_EQ(box->text(), QLatin1String(integer ? c.IntegerShows : c.DecimalShows)) << what.toStdString();
            form.OkButton()->click();
            EXPECT_FLOAT_EQ(it->Value(), float(integer ? c.IntegerTakes : c.DecimalTakes)) << what.toStdString();
        }
    }
}

// The programming window's Advanced -> Parameters editor.
TEST_F(DialogNumberBoxTyping, ParameterEditDialogTakesWhatItShows)
{
    for (const typednumbers::TTypedNumberCase& c : typednumbers::kCases) {
        const typednumbers::TDefaultLocaleScope scope(c.Locale);
        for (bool integer : { false, true }) {
            TParameterEditForm form;
            form.SetParameterIsIntNum(integer);
            form.SetParameterValue(0);
            form.show();
            // The cast is not checked at run time, so ValueEdit() has to be a spin box in both the
            // integer and the floating mode.
            auto* box = static_cast<QAbstractSpinBox*>(form.ValueEdit());
            const QString what = typednumbers::Describe(c, integer ? "integer parameter" : "floating parameter");
            typednumbers::TypeOver(box, c.Keys);
            EXPECT_EQ(box->text(), QLatin1String(integer ? c.IntegerShows : c.DecimalShows)) << what.toStdString();
            form.OkButton()->click();
            // No parameter item is involved here; the result is read back from the form after its
            // OK.
            EXPECT_FLOAT_EQ(form.ParameterValue(), float(integer ? c.IntegerTakes : c.DecimalTakes)) << what.toStdString();
        }
    }
}

// The table's "VMT values" dialog, both fields.
TEST_F(DialogNumberBoxTyping, VMTValuesPairTakesWhatItShows)
{
    for (const typednumbers::TTypedNumberCase& c : typednumbers::kCases) {
        const typednumbers::TDefaultLocaleScope scope(c.Locale);
        // Holds the table that the point is added to. Declared before the form, it outlives the
        // form that edits the point.
        TVMTableHolder_V3 holder;
        TVMTableItem_V3* point = holder.VMTable()->Add();
        TV3VMTEditForm form;
        form.SetVMTDataMode(tvmtd_DevData);
        form.SetEditItem(point);
        form.show();
        for (QDoubleSpinBox* box : { form.SourceValueSpE, form.OutputValueSpE }) {
            typednumbers::TypeOver(box, c.Keys);
            EXPECT_EQ(box->text(), QLatin1String(c.DecimalShows)) << typednumbers::Describe(c, "VMT value").toStdString();
        }
        // One click has to take over both fields, so the two values are compared only after both
        // boxes were typed into.
        form.OkGomb->click();
        EXPECT_FLOAT_EQ(float(point->InputValue()), float(c.DecimalTakes)) << typednumbers::Describe(c, "VMT source").toStdString();
        EXPECT_FLOAT_EQ(float(point->OutputValue()), float(c.DecimalTakes)) << typednumbers::Describe(c, "VMT output").toStdString();
    }
}
