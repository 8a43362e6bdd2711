#pragma once
// CP932 (Shift-JIS) text: lead bytes and conversion to and from UTF-8.
#include <string>
#include <string_view>

namespace plat {

// First byte of a two-byte CP932 character: 0x81-0x9F and 0xE0-0xFC.
bool IsLeadByte(unsigned char c);

// Conversions; a byte sequence that does not convert becomes "?" so that no
// text is ever lost entirely.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// Length in bytes of the longest prefix of text that fits in maxBytes without
// cutting a two-byte character.
std::size_t Cp932FitBytes(std::string_view text, std::size_t maxBytes);

}  // namespace plat
