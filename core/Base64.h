#pragma once
// Base64 of the echo-map and threshold-curve files: standard alphabet with '='
// padding, CR LF between lines of 76 characters (none after the last line).
#include <QByteArray>

QByteArray Base64Encode(const QByteArray& data);

// Strict: CR, LF, blanks and tabs are ignored anywhere; any other character outside
// the alphabet, a length that is no multiple of 4, or padding other than one or two
// '=' at the very end fails, leaving data unchanged.
bool Base64Decode(const QByteArray& text, QByteArray& data);
