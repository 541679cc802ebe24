/*
 * Gives line edits a validator that rewrites their text into packed ASCII form as it changes.
 */
#include "windows/IdentityTextEditView.h"

#include "hart/DeviceIdentData.h"

#include <QLineEdit>
#include <QValidator>

namespace {
class TPackedASCIIFormValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Input is changed in place and always accepted, so no character is blocked here.
    State validate(QString& input, int&) const override
    {
        input = PackedASCIIForm(input);
        return Acceptable;
    }
};
} // namespace

QValidator* NewPackedASCIIFormValidator(QObject* parent)
{
    return new TPackedASCIIFormValidator(parent);
}

void SetPackedASCIIEdit(QLineEdit* edit, int maxLength)
{
    edit->setMaxLength(maxLength);
    edit->setValidator(NewPackedASCIIFormValidator(edit));
}
