#pragma once
// gtest prints a QString as its text, never as the bytes of the object
// ("2-byte object <50-00>"). Every test file has it (tests/CMakeLists.txt);
// it names QString without including Qt, so a test that uses no Qt keeps
// Qt's keywords ("slots", "signals") out of its way.
#include <concepts>
#include <ostream>

class QString;

template <class T>
    requires std::same_as<T, QString>
void PrintTo(const T& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
