// Small text helpers every layer may use: hex digits, percent coding and UTF-8 checks.
#pragma once

#include <string>
#include <string_view>

namespace sorvek::text {

// The value of one hexadecimal digit, or -1.
int hex_value(char c);

// Percent-encodes every byte but ASCII letters, digits, "-", "_" and "~", so the text stays one
// path segment: "/", "?", "#" and dot segments ("..") cannot reach another resource.
std::string percent_encode(std::string_view text);

// Replaces each "%" followed by two hexadecimal digits with that byte; anything else stays.
std::string percent_decode(std::string_view text);

// Whether the text holds a control character (U+0000 to U+001F, U+007F). None belongs in a path,
// a URL, a header or a name, and a NUL would cut the text wherever a C string takes it.
bool has_control(std::string_view text);

// The text with each control character written as "\u00XX" (JSON's form), so an error text shows a
// name whole, also past a NUL; every other byte stays as it is.
std::string escape_controls(std::string_view text);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool valid_utf8(std::string_view bytes);

}  // namespace sorvek::text
