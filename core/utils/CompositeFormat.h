// Composite formatting of designer-set formats: "Level {0}", "{0:F0}/{1:F0}",
// "{0} lvl". An item is {index[:format]}; "{{" and "}}" are literal braces.
// Invariant: '.' as the decimal point, ',' as the group separator.
//
//   {n}       integers in decimal, floats in their shortest round-trip form,
//             strings as they are
//   {n:Fd}    fixed, d decimals (F = F2), halves away from zero (36.5 -> "37")
//   {n:Nd}    as Fd with groups of three digits (N = N2)
//   {n:0.00}  as Fd with as many decimals as the pattern's zeros after '.'
//
// A malformed item or an index past the arguments is logged and written as
// it stands, so a bad designer format shows on screen instead of crashing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace Kestrine {

class FormatArg {
public:
    FormatArg(int value) : _value(static_cast<int64_t>(value)) {}
    FormatArg(int64_t value) : _value(value) {}
    FormatArg(float value) : _value(static_cast<double>(value)), _isFloat(true) {}
    FormatArg(double value) : _value(value) {}
    FormatArg(std::string_view value) : _value(value) {}
    FormatArg(const char* value) : _value(std::string_view(value)) {}
    FormatArg(const std::string& value) : _value(std::string_view(value)) {}

    const std::variant<int64_t, double, std::string_view>& Value() const { return _value; }
    // Single-precision values print their shortest float form.
    bool IsFloat() const { return _isFloat; }

private:
    std::variant<int64_t, double, std::string_view> _value;
    bool _isFloat = false;
};

std::string CompositeFormat(std::string_view format, std::initializer_list<FormatArg> args);

} // namespace Kestrine
