// Texts of the board's dialogs that take numbers or names, filled in safely: a dialog file's text
// is used as a pattern only when each of its conversions matches the value given for it.
#pragma once

#include <string>
#include <vector>

struct M3FormatArg {
    bool IsText = false;
    int Value = 0;
    std::string Text;
    M3FormatArg(int value) : Value(value) {}                                  // NOLINT: implicit on purpose
    M3FormatArg(const char* text) : IsText(true), Text(text ? text : "") {}  // NOLINT
};

// The pattern filled with the values: "%d"/"%i" (flags "-+ 0", a width of at most two digits)
// take a number, "%s" (flag "-", the same width) a text, "%%" is a percent sign. A pattern whose
// conversions do not take the values in order (a wrong kind, more conversions than values, any
// other conversion) is returned as it stands. Fewer conversions than values are fine.
std::string M3FormatText(const std::string& pattern, const std::vector<M3FormatArg>& args);
