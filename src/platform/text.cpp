#include "platform/text.hpp"

#include <iconv.h>

#include <cerrno>

namespace plat {
namespace {

// One converter per direction and thread: iconv descriptors keep shift state
// and must not be shared, and the loading thread opens files too.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // skipBad tells how many input bytes make up the character that failed to
  // convert; each such character becomes one "?".
  std::string Run(std::string_view in, std::size_t (*skipBad)(std::string_view rest)) {
    std::string out;
    if (!Ok()) {
      // No converter on this system: keep ASCII, mark the rest.
      for (char c : in) out += (static_cast<unsigned char>(c) < 0x80) ? c : '?';
      return out;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (r != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a character cut at the end): replace it.
      std::size_t skip = skipBad(std::string_view(src, srcLeft));
      src += skip;
      srcLeft -= skip;
      out += '?';
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

std::size_t SkipBadCp932(std::string_view rest) {
  if (rest.size() >= 2 && IsLeadByte(static_cast<unsigned char>(rest[0]))) return 2;
  return 1;
}

std::size_t SkipBadUtf8(std::string_view rest) {
  auto c = static_cast<unsigned char>(rest[0]);
  std::size_t n = 1;
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) n = 3;
  else if (c >= 0xF0 && c <= 0xF4) n = 4;
  // Only skip continuation bytes that are really there.
  std::size_t i = 1;
  while (i < n && i < rest.size() && (static_cast<unsigned char>(rest[i]) & 0xC0) == 0x80) ++i;
  return i;
}

Converter& ToUtf8() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}

Converter& ToCp932() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

}  // namespace

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string Cp932ToUtf8(std::string_view cp932) { return ToUtf8().Run(cp932, SkipBadCp932); }

std::string Utf8ToCp932(std::string_view utf8) { return ToCp932().Run(utf8, SkipBadUtf8); }

std::size_t Cp932FitBytes(std::string_view text, std::size_t maxBytes) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t n =
        (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    if (i + n > maxBytes) break;
    i += n;
  }
  return i;
}

}  // namespace plat
