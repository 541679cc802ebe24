/*
 * Checks how questions to the user are answered, first with no service installed and then with a
 * scripted one put in place by a scope object. The scripted service gives its prepared answers in
 * order, falls back to the safe answer when they run out, and records what was asked. Scopes nest,
 * and leaving one brings back the service that was active before.
 */
#include "core/MessageService.h"

#include <gtest/gtest.h>

TEST(MessageService, WithoutAServiceEveryQuestionGetsTheAnswerThatChangesNothing)
{
    struct Case { TMsgButtons buttons; TMsgButton expected; };
    // No is preferred to Cancel when both are offered, and Ok is given only where it is the sole
    // button.
    for (const Case& c : {Case{mb_Yes | mb_No, mb_No}, Case{mb_Ok | mb_Cancel, mb_Cancel},
                          Case{mb_Abort | mb_Retry | mb_Ignore, mb_Abort}, Case{mb_Ok, mb_Ok},
                          Case{mb_Yes | mb_No | mb_YesToAll | mb_NoToAll | mb_Cancel, mb_No}}) {
        EXPECT_EQ(AskUser(nullptr, mk_Question, "q", c.buttons), c.expected) << c.buttons;
    }
    EXPECT_FALSE(ConfirmUser(nullptr, "Delete?"));
    EXPECT_EQ(MessageService().ExecForm(nullptr), 0);
}

TEST(MessageService, ScriptedServiceAnswersInOrderRecordsAndIsRestoredAfterItsScope)
{
    TScriptedMessageService script;
    script.Answers = {mb_Yes, mb_Cancel};
    {
        TMessageServiceScope scope(script);
        EXPECT_TRUE(ConfirmUser(nullptr, "first"));
        EXPECT_EQ(AskUser(nullptr, mk_Warning, "second", mb_Ok | mb_Cancel), mb_Cancel);
        ShowMessage(nullptr, mk_Error, "third"); // script empty: safe answer
        {
            TScriptedMessageService inner;
            // While this scope lives the outer script neither answers nor records, so "inner" is
            // missing from its texts below.
            TMessageServiceScope innerScope(inner);
            ShowMessage(nullptr, mk_Information, "inner");
            EXPECT_EQ(inner.Asked.size(), 1u);
        }
        ShowMessage(nullptr, mk_Information, "fourth");
    }
    EXPECT_EQ(script.AskedTexts(), "first\nsecond\nthird\nfourth");
    EXPECT_EQ(script.Asked[1].Kind, mk_Warning);
    EXPECT_EQ(script.Asked[0].DefaultButton, mb_No);
    // Out of scope the safe service answers again and nothing more is recorded.
    ShowMessage(nullptr, mk_Information, "after");
    EXPECT_EQ(script.Asked.size(), 4u);
}

TEST(MessageService, ScriptedFormsRunThroughTheRunner)
{
    TScriptedMessageService script;
    TMessageServiceScope scope(script);
    QObject form;
    // Without a runner the form is not run and 0 comes back, but it is still recorded, hence two
    // entries at the end.
    EXPECT_EQ(MessageService().ExecForm(&form), 0);
    script.FormRunner = [&](QObject* f) { return f == &form ? 1 : 0; };
    EXPECT_EQ(MessageService().ExecForm(&form), 1);
    EXPECT_EQ(script.FormsRun.size(), 2u);
}
