#pragma once
// Strict reading of the numbers in a threshold settings file. Its values go
// to the device: a present attribute that does not hold a number of its kind
// refuses the whole file, never a default in its place.
#include <QString>
#include <cstdint>
#include <limits>
#include <pugixml.hpp>
#include <type_traits>

namespace thresholdxml {

enum class TRead { Missing, Ok, Bad };

// Decimal integers only ("0x10" and "1e3" are refused), within [lo, hi].
TRead ReadInteger(pugi::xml_node n, const char* name, int64_t lo, int64_t hi, int64_t& value);
// Finite reals with '.' (or the locale's separator).
TRead ReadReal(pugi::xml_node n, const char* name, double& value);
// "true"/"false" in any case, or 1/0.
TRead ReadBool(pugi::xml_node n, const char* name, bool& value);

// Reads every attribute a file element holds, remembering the first bad one.
class TStrictReader {
public:
    explicit TStrictReader(pugi::xml_node n)
        : FNode(n)
    {
    }
    template <class T, class FSet>
    void Read(const char* name, FSet set);
    bool Failed() const { return !FProblem.isEmpty(); }
    // Why the element was refused: the attribute, its text and what it must hold.
    const QString& Problem() const { return FProblem; }
    void Refuse(const QString& problem)
    {
        if (FProblem.isEmpty())
            FProblem = problem;
    }

private:
    void RefuseInteger(const char* name, int64_t lo, int64_t hi);
    void RefuseReal(const char* name);
    void RefuseBool(const char* name);

    pugi::xml_node FNode;
    QString FProblem;
};

template <class T, class FSet>
void TStrictReader::Read(const char* name, FSet set)
{
    if (Failed())
        return;
    if constexpr (std::is_same_v<T, QString>) {
        if (pugi::xml_attribute a = FNode.attribute(name))
            set(QString::fromUtf8(a.value()));
    } else if constexpr (std::is_same_v<T, bool>) {
        bool v = false;
        const TRead r = ReadBool(FNode, name, v);
        if (r == TRead::Ok)
            set(v);
        else if (r == TRead::Bad)
            RefuseBool(name);
    } else if constexpr (std::is_floating_point_v<T>) {
        double v = 0;
        const TRead r = ReadReal(FNode, name, v);
        if (r == TRead::Ok)
            set(T(v));
        else if (r == TRead::Bad)
            RefuseReal(name);
    } else {
        constexpr int64_t lo = int64_t(std::numeric_limits<T>::min());
        constexpr int64_t hi = int64_t(std::numeric_limits<T>::max());
        int64_t v = 0;
        const TRead r = ReadInteger(FNode, name, lo, hi, v);
        if (r == TRead::Ok)
            set(T(v));
        else if (r == TRead::Bad)
            RefuseInteger(name, lo, hi);
    }
}

} // namespace thresholdxml
