/*
 * Edits backslash-separated paths held in fixed buffers of kPathSize bytes: making them relative,
 * cutting off directories, and changing or numbering file names. Each function reads its input as
 * a bounded view, builds the result and stores it only if it fits with its terminator. Searching
 * and splitting both step over two-byte characters whole. MakeRelativePath splits the path and the
 * current directory into root and parts, normalises both and compares them part by part.
 */
#include "core/paths.hpp"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.hpp"
#include "platform/text.hpp"

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

// A buffer without a terminator inside kPathSize bytes is refused rather than
// read past.
bool ReadPath(const char* s, std::string_view* out) {
  const std::size_t len = strnlen(s, kPathSize);
  if (len == kPathSize) return false;
  *out = std::string_view(s, len);
  return true;
}

bool StorePath(char* out, std::string_view s) {
  if (s.size() >= kPathSize) return false;
  // memmove is needed because s may lie inside out itself, as when StripDirectory shifts a name to
  // the front of its own buffer.
  std::memmove(out, s.data(), s.size());
  out[s.size()] = '\0';
  return true;
}

// Two-byte characters are stepped over whole, so their second byte is never
// taken for the character searched for.
std::size_t FindLast(std::string_view s, char ch) {
  std::size_t found = kNotFound;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // In CP932 a second byte can equal the backslash, as in 95 5C. A lead byte at the very end has
    // no partner and is compared like any other byte.
    if (plat::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (s[i] == ch) found = i;
  }
  return found;
}

// ---- relative paths ----

struct SplitPath {
  std::string root;  // "" on this host's single tree, "X:" or "\\\\server\\share"
  bool absolute = false;
  std::vector<std::string> parts;
};

// Empty parts are kept, so "\a\b" gives "", "a" and "b"; Normalise drops the empty one later.
std::vector<std::string> SplitParts(std::string_view s) {
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (plat::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < s.size()) {
      part += c;
      part += s[++i];
    } else if (c == '\\') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

SplitPath Split(std::string_view s) {
  SplitPath p;
  if (s.size() >= 2 && IsAsciiLetter(s[0]) && s[1] == ':') {
    p.root = s.substr(0, 2);
    // Roots are compared exactly, so the drive letter is raised to make "c:" and "C:" equal.
    if (p.root[0] >= 'a') p.root[0] = static_cast<char>(p.root[0] - 'a' + 'A');
    s.remove_prefix(2);
    p.absolute = true;  // "X:name" is still on drive X, which is what counts here
  } else if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
    // "\\srv\pub\a" splits into "srv", "pub" and "a": the first two form the root "\\srv\pub" and
    // the rest become parts.
    std::vector<std::string> head = SplitParts(s.substr(2));
    p.root = "\\\\" + head[0] + "\\" + (head.size() > 1 ? head[1] : std::string());
    p.absolute = true;
    std::string rest;
    for (std::size_t i = 2; i < head.size(); ++i) rest += "\\" + head[i];
    // Emptying s keeps the shared split at the end from replacing the parts set here.
    s = std::string_view();
    p.parts = SplitParts(rest);
  } else if (!s.empty() && s[0] == '\\') {
    p.absolute = true;
  }
  if (!s.empty()) p.parts = SplitParts(s);
  return p;
}

// Folds "." and ".." and drops empty parts, the way the file choosers hand
// paths over already.
std::vector<std::string> Normalise(const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  for (const std::string& part : parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." at the root has nothing to remove and is dropped.
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(part);
  }
  return out;
}

std::string Join(const std::vector<std::string>& parts, std::size_t from) {
  std::string s;
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (!s.empty()) s += '\\';
    s += parts[i];
  }
  return s;
}

}  // namespace

// From "C:\game\data", the path "C:\game\music\a.mid" becomes "..\music\a.mid": one part is
// shared, one is left to climb out of, and the rest is appended. On false the buffer is unchanged.
bool MakeRelativePath(char* path) {
  std::string_view given;
  if (!ReadPath(path, &given) || given.empty()) return false;
  std::string cwdText;
  if (!plat::GetCurrentDirectory(&cwdText)) return false;

  const SplitPath cwd = Split(cwdText);
  if (!cwd.absolute) return false;
  SplitPath target = Split(given);
  if (!target.absolute) {
    // A relative path already lies in the current directory.
    std::vector<std::string> joined = cwd.parts;
    // Joining to the current directory first lets any ".." in the given path be folded together
    // with it.
    joined.insert(joined.end(), target.parts.begin(), target.parts.end());
    target.root = cwd.root;
    target.parts = std::move(joined);
  }
  if (target.root != cwd.root) return false;  // another drive

  // Names on this host differ by case, so parts are compared exactly.
  const std::vector<std::string> from = Normalise(cwd.parts);
  const std::vector<std::string> to = Normalise(target.parts);
  std::size_t common = 0;
  while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;

  std::string result;
  // The target is the current directory or lies below it, so the result starts with "." and the
  // current directory itself gives just ".".
  if (common == from.size()) {
    result = ".";
  } else {
    for (std::size_t i = common; i < from.size(); ++i) result += i == common ? ".." : "\\..";
  }
  const std::string rest = Join(to, common);
  if (!rest.empty()) result += "\\" + rest;
  return StorePath(path, result);
}

// A path without a backslash stays as it is, and one ending in a backslash becomes empty.
void StripDirectory(char* path) {
  std::string_view s;
  if (!ReadPath(path, &s)) return;
  const std::size_t slash = FindLast(s, '\\');
  if (slash == kNotFound) return;
  StorePath(path, s.substr(slash + 1));
}

// The extension comes without its dot: "save.dat" with "bak" gives "save.bak", an empty one gives
// "save." and null gives "save". The result is built apart from the buffers, so out may be the
// same as in.
bool ReplaceExtension(char* out, const char* in, const char* extension) {
  std::string_view s;
  if (!ReadPath(in, &s)) return false;
  const std::size_t dot = FindLast(s, '.');
  if (dot == kNotFound) {
    // With no dot the name is copied unchanged and false returned, whereas a refused input leaves
    // out untouched.
    StorePath(out, s);
    return false;
  }
  std::string result;
  if (extension != nullptr) {
    std::string_view ext;
    if (!ReadPath(extension, &ext)) return false;
    result.assign(s.substr(0, dot + 1));
    result.append(ext);
  } else {
    result.assign(s.substr(0, dot));
  }
  return StorePath(out, result);
}

// Gives the text after the last dot, without the dot, so "name." yields an empty string. On false,
// out is not written.
bool GetExtension(char* out, const char* path) {
  std::string_view s;
  if (!ReadPath(path, &s)) return false;
  const std::size_t dot = FindLast(s, '.');
  if (dot == kNotFound) return false;
  return StorePath(out, s.substr(dot + 1));
}

// Puts an underscore and both numbers before the last dot, with nothing between them: "shot.bmp"
// with 1 and 2 becomes "shot_12.bmp".
bool MakeNumberedName(char* out, const char* in, int a, int b) {
  std::string_view s;
  if (!ReadPath(in, &s)) return false;
  const std::size_t dot = FindLast(s, '.');
  if (dot == kNotFound) {
    StorePath(out, s);
    return false;
  }
  std::string result(s.substr(0, dot));
  result += '_';
  result += std::to_string(a);
  result += std::to_string(b);
  // The suffix is taken from the dot onward, so the dot comes back with it.
  result.append(s.substr(dot));
  return StorePath(out, result);
}
