#include "windows/IdentityTextEditView.h"

#include "hart/DeviceIdentData.h"

#include <QLineEdit>
#include <QValidator>

namespace {
class TPackedASCIIFormValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = PackedASCIIForm(input);
        return Acceptable;
    }
};
} // namespace

void SetPackedASCIIEdit(QLineEdit* edit, int maxLength)
{
    edit->setMaxLength(maxLength);
    edit->setValidator(new TPackedASCIIFormValidator(edit));
}
