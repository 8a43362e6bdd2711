// placeholder
#include <cstring>
#include "platform/files.hpp"
#include "platform/text.hpp"
namespace plat {
// Turns program paths and open modes into what std::fopen takes. OpenFile passes the path through
// ToHostPath, which makes each backslash a slash, and drops every 't' from the mode, so "rt" opens
// as "r".
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
std::string Cp932ToUtf8(std::string_view s) { return std::string(s); }
std::string Utf8ToCp932(std::string_view s) { return std::string(s); }
std::string ToHostPath(const char* p) { std::string s(p); for (auto& c : s) if (c=='\\') c='/'; return s; }
std::FILE* OpenFile(const char* path, const char* mode) { std::string m; for (const char* q = mode; *q; ++q) if (*q != 't') m += *q; return std::fopen(ToHostPath(path).c_str(), m.c_str()); }
FileFaults& GetFileFaults() { static FileFaults f; return f; }
}
