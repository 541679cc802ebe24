#pragma once
// The edits of the identity's packed ASCII texts (tag, descriptor, message):
// small letters show as the capitals the device keeps; every other character
// stays as typed, for the page to refuse with the reason.
class QLineEdit;
class QObject;
class QValidator;

void SetPackedASCIIEdit(QLineEdit* edit, int maxLength);
// The validator that shows small letters as capitals (no length limit), for
// an edit that takes other values too.
QValidator* NewPackedASCIIFormValidator(QObject* parent);
