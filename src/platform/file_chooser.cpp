/*
 * Runs the open and save choosers, from the caller's record to the path written back into it.
 * RunChooser builds a FileChooser, lets the back end drive it, returns the held messages and
 * copies the result. The chooser keeps folder_ in the host's form, while the names it shows and
 * returns are CP932, so paths are converted on the way in and out. Changes of folder go through
 * Enter, which lists the folder with Refresh. Accept sorts a typed name into pattern, folder or
 * file, and both Choose and Cancel finish through End.
 */
#include "platform/file_chooser.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/dialogs.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace plat {
namespace fs = std::filesystem;

namespace {

constexpr char kOpenTitle[] = "開く";
constexpr char kSaveTitle[] = "名前を付けて保存";

std::unique_ptr<FileChooserBackend>& Slot() {
  static std::unique_ptr<FileChooserBackend> backend;
  return backend;
}

// An installed chooser, else the dialog back end when it chooses files too (the fake).
FileChooserBackend* Backend() {
  if (Slot()) return Slot().get();
  // The cast gives null when the dialog back end does not choose files; RunChooser then treats the
  // call as cancelled.
  return dynamic_cast<FileChooserBackend*>(&GetDialogBackend());
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A lead byte at the very end has no partner and counts as a single character, so a caller can
// skip the second byte without running past the text.
bool IsLead(std::string_view s, std::size_t i) {
  return IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size();
}

// The part after the last separator (either kind), two-byte aware.
std::size_t NameStart(std::string_view s) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The second byte of a CP932 character can equal a backslash, as in 0x95 0x5C; skipping the
    // pair keeps it from splitting the name.
    if (IsLead(s, i)) {
      ++i;
      continue;
    }
    if (s[i] == '\\' || s[i] == '/') start = i + 1;
  }
  return start;
}

// CP932 second bytes start at 0x40, above both marks, so a search byte by byte cannot hit half a
// character.
bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// A default extension is only a plain one; "stgkx*;rplkx*" names a family.
bool IsPlainExtension(const std::string& ext) {
  return !ext.empty() && ext.find_first_of("*?;.\\/") == std::string::npos;
}

std::string HostAbsolute(const std::string& host) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(host), ec);
  if (ec) return host;
  // This works on the text alone and does not resolve symbolic links: "/a/b/.." becomes "/a/", and
  // the loop below makes that "/a".
  std::string s = p.lexically_normal().string();
  // "/a/b/" and "/a/b" are the same folder.
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool HostIsDirectory(const std::string& host) {
  std::error_code ec;
  return fs::is_directory(fs::path(host), ec);
}

bool HostExists(const std::string& host) {
  std::error_code ec;
  return fs::exists(fs::path(host), ec);
}

// The program folder is the current directory.
std::string LocationOf(const std::string& hostFolder) {
  std::error_code ec;
  const fs::path base = fs::current_path(ec);
  std::string shown = hostFolder;
  if (!ec) {
    const fs::path inside = fs::path(hostFolder).lexically_relative(base.lexically_normal());
    // With the program in /home/p, /home/p/save is shown as "save" and /home/p as ".", while /home
    // comes out as ".." and keeps its absolute form.
    if (!inside.empty() && *inside.begin() != "..") shown = inside.string();
  }
  return Utf8ToCp932(shown);
}

std::string Cp932Text(const std::string& format, const std::string& a) {
  std::string out;
  // Only the first "%s" is replaced, and as plain text, so percent signs in a file name stay as
  // they are.
  const std::size_t at = format.find("%s");
  if (at == std::string::npos) return format;
  out = format.substr(0, at) + a + format.substr(at + 2);
  return out;
}

bool RunChooser(OpenFileName* ofn, bool save) {
  if (!ofn || !ofn->file || ofn->maxFile == 0) return false;
  FileChooser chooser(*ofn, save);
  FileChooserBackend* backend = Backend();
  if (backend) {
    backend->RunFileChooser(chooser);
  }
  // A back end that returns early, or none at all, counts as a cancel.
  if (!chooser.Ended()) chooser.Cancel();
  // The held messages have to go back whether or not a file was chosen, so this stands before the
  // return below.
  chooser.Finish();
  if (!chooser.Chosen()) return false;
  const std::string& path = chooser.Result();
  // Accept refuses a path that does not fit maxFile_ with its NUL, and maxFile_ is never more than
  // ofn->maxFile; this copy relies on that check.
  std::memcpy(ofn->file, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

bool GetOpenFileName(OpenFileName* ofn) { return RunChooser(ofn, false); }
bool GetSaveFileName(OpenFileName* ofn) { return RunChooser(ofn, true); }

void SetFileChooserBackend(std::unique_ptr<FileChooserBackend> backend) { Slot() = std::move(backend); }

// ---- filters

std::vector<FileFilter> ParseFileFilter(const char* filter) {
  std::vector<FileFilter> out;
  if (!filter) return out;
  const char* p = filter;
  // An empty description is the NUL that closes the list. "Text\0*.txt;*.log\0\0" gives one filter
  // with the patterns "*.txt" and "*.log".
  while (*p) {
    FileFilter f;
    f.description = p;
    p += std::strlen(p) + 1;
    if (!*p) {
      // A description without patterns is taken as its own pattern list.
      f.patterns.push_back("*");
      out.push_back(std::move(f));
      break;
    }
    std::string patterns = p;
    p += patterns.size() + 1;
    std::size_t start = 0;
    for (;;) {
      const std::size_t semi = patterns.find(';', start);
      std::string one = patterns.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      // Empty pieces, as from "*.a;;*.b" or a trailing semicolon, are dropped.
      if (!one.empty()) f.patterns.push_back(one);
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    out.push_back(std::move(f));
  }
  return out;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Iterative matching with one back-track point for the last "*".
  std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // The last "*" takes one more character and the rest of the pattern starts over. For "abab"
      // against "*ab", the first "ab" uses up the pattern too early; the star then grows to one
      // and to two characters, and the second "ab" matches at the end.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // "*.*" also takes a name without a dot, as the host's dialogs do.
  if (p < pattern.size() && pattern.substr(p) == ".*") return true;
  return p == pattern.size();
}

bool MatchesAnyPattern(std::string_view name, const std::vector<std::string>& patterns) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [name](const std::string& p) { return MatchesPattern(name, p); });
}

// ---- the chooser

FileChooser::FileChooser(const OpenFileName& ofn, bool save)
    : save_(save),
      flags_(ofn.flags),
      maxFile_(std::min<std::size_t>(ofn.maxFile, kMaxChooserPath)),
      title_(ofn.title && *ofn.title ? ofn.title : (save ? kSaveTitle : kOpenTitle)),
      defExt_(ofn.defExt ? ofn.defExt : ""),
      filters_(ParseFileFilter(ofn.filter)) {
  std::string start;
  if (ofn.initialDir && *ofn.initialDir) start = HostAbsolute(ToHostPath(ofn.initialDir));
  // The current directory is the fallback when initialDir is absent or is not a folder.
  if (start.empty() || !HostIsDirectory(start)) start = HostAbsolute(".");
  // A proposed name with a folder opens in that folder.
  std::string proposed(ofn.file, strnlen(ofn.file, ofn.maxFile));
  const std::size_t nameAt = NameStart(proposed);
  if (nameAt > 0) {
    const std::string folder = HostAbsolute(ToHostPath(proposed.substr(0, nameAt).c_str()));
    if (HostIsDirectory(folder)) start = folder;
  }
  // Only the part after the last separator is kept, even when the folder in front of it does not
  // exist.
  name_ = proposed.substr(nameAt);
  // Enter lists the folder at once and needs the parsed filters, so it comes last.
  Enter(start);
}

// Typed patterns win over the selected filter, and "*" serves when there is no filter. The result
// is a reference, which is why the fallback list is static.
const std::vector<std::string>& FileChooser::Patterns() const {
  static const std::vector<std::string> all = {"*"};
  if (!typedPatterns_.empty()) return typedPatterns_;
  if (filterIndex_ < filters_.size()) return filters_[filterIndex_].patterns;
  return all;
}

void FileChooser::Enter(const std::string& hostFolder) {
  folder_ = hostFolder;
  folderShown_ = FromHostPath(folder_);
  location_ = LocationOf(folder_);
  // Refresh reads folder_, so it must follow the assignment above.
  Refresh();
}

void FileChooser::Refresh() {
  entries_.clear();
  std::error_code ec;
  std::vector<Entry> folders;
  std::vector<Entry> files;
  for (fs::directory_iterator it(fs::path(folder_), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string host = it->path().filename().string();
    if (host.empty() || host[0] == '.') continue;  // hidden, and this program's temporaries
    // A separate error code keeps one entry of unreadable type from ending the loop; such an entry
    // is treated as a file.
    std::error_code typeError;
    const bool folder = it->is_directory(typeError);
    Entry e{FromHostPath(host), folder};
    if (folder) {
      folders.push_back(std::move(e));
    } else if (MatchesAnyPattern(e.name, Patterns())) {
      files.push_back(std::move(e));
    }
  }
  auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  // Folders come first, each group in byte order of its CP932 names, and the patterns are applied
  // to files alone.
  entries_ = std::move(folders);
  entries_.insert(entries_.end(), files.begin(), files.end());
}

void FileChooser::SetName(std::string_view cp932) {
  if (ended_ || AskingOverwrite()) return;
  // The limit of 259 bytes leaves room for the NUL within kMaxChooserPath.
  name_.assign(cp932.substr(0, Cp932FitBytes(cp932, kMaxChooserPath - 1)));
  notice_.clear();
}

void FileChooser::SelectEntry(std::size_t index) {
  if (ended_ || AskingOverwrite() || index >= entries_.size()) return;
  if (!entries_[index].folder) SetName(entries_[index].name);
}

void FileChooser::OpenEntry(std::size_t index) {
  if (ended_ || AskingOverwrite() || index >= entries_.size()) return;
  // The entry is copied because Enter refills entries_, which would leave a reference dangling.
  const Entry e = entries_[index];
  if (e.folder) {
    notice_.clear();
    Enter(HostAbsolute(folder_ + "/" + ToHostPath(e.name.c_str())));
    return;
  }
  SetName(e.name);
  Accept();
}

void FileChooser::GoUp() {
  if (ended_ || AskingOverwrite()) return;
  notice_.clear();
  // HostAbsolute folds the ".." away, so "/a/b" leads to "/a", and the root stays the root.
  Enter(HostAbsolute(folder_ + "/.."));
}

void FileChooser::SetFilter(std::size_t index) {
  if (ended_ || AskingOverwrite() || index >= filters_.size()) return;
  filterIndex_ = index;
  // Typed patterns outrank the filter, so they must go before the new choice can show in the list.
  typedPatterns_.clear();
  Refresh();
}

// Does one of four things: filters the list, opens a folder, leaves a notice or question, or ends
// the chooser with a path. The order of the tests matters, since a name is treated as a file only
// after it has proved to be neither a pattern nor an existing folder.
void FileChooser::Accept() {
  if (ended_ || AskingOverwrite() || name_.empty()) return;
  notice_.clear();
  if (HasWildcard(name_)) {
    // A pattern typed as the name filters the list.
    typedPatterns_.clear();
    std::size_t start = 0;
    for (;;) {
      const std::size_t semi = name_.find(';', start);
      std::string one = name_.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      if (!one.empty()) typedPatterns_.push_back(one);
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    name_.clear();
    Refresh();
    return;
  }
  const bool absolute = name_[0] == '\\' || name_[0] == '/';
  std::string host = ToHostPath(name_.c_str());
  // A relative name is joined to the open folder: "sub\a.txt" in /home/p becomes
  // /home/p/sub/a.txt.
  host = HostAbsolute(absolute ? host : folder_ + "/" + host);
  if (HostIsDirectory(host)) {
    name_.clear();
    Enter(host);
    return;
  }
  const std::string fileName = name_.substr(NameStart(name_));
  // With the default extension "txt", "score" becomes "score.txt" while "score.v2" is kept. This
  // follows the folder test, so a folder's name typed without an extension still opens it, and
  // precedes the length and existence tests, which need the final path.
  if (fileName.find('.') == std::string::npos && IsPlainExtension(defExt_)) host += "." + defExt_;
  const std::string program = FromHostPath(host);
  // The length is measured in the program's form because those are the bytes copied out; with a
  // limit of 260, a path may have 259.
  if (program.size() + 1 > maxFile_) {
    notice_ = "パスが長すぎます。";
    return;
  }
  const bool exists = HostExists(host);
  if (!save_) {
    // Without this flag a missing file is accepted, and the caller gets a path that may not exist.
    if ((flags_ & OFN_FILEMUSTEXIST) && !exists) {
      notice_ = Cp932Text("「%s」が見つかりません。ファイル名を確かめてください。", program);
      return;
    }
    Choose(program);
    return;
  }
  const std::string parent = fs::path(host).parent_path().string();
  if (!HostIsDirectory(parent)) {
    notice_ = Cp932Text("フォルダー「%s」が見つかりません。", FromHostPath(parent));
    return;
  }
  if (exists && (flags_ & OFN_OVERWRITEPROMPT)) {
    // The question text is itself the state: while it is not empty, AskingOverwrite holds off the
    // other edits and pending_ keeps the path for AnswerOverwrite.
    question_ = Cp932Text("%s は既に存在します。\n上書きしますか？", program);
    pending_ = program;
    return;
  }
  Choose(program);
}

void FileChooser::AnswerOverwrite(bool replace) {
  if (ended_ || !AskingOverwrite()) return;
  question_.clear();
  const std::string path = std::move(pending_);
  pending_.clear();
  // On a refusal the chooser stays open with name_ unchanged, so the user can edit it.
  if (replace) Choose(path);
}

void FileChooser::Choose(const std::string& programPath) {
  result_ = programPath;
  End(true);
}

// This also works while the overwrite question is up, and clears it so that AskingOverwrite is
// false once the chooser has ended.
void FileChooser::Cancel() {
  if (ended_) return;
  question_.clear();
  End(false);
}

void FileChooser::End(bool chosen) {
  ended_ = true;
  chosen_ = chosen;
}

void FileChooser::HostClose() {
  if (ended_) return;
  // Finish later passes this flag to Restore, which is how a window close is told apart from a
  // plain cancel.
  hostClosed_ = true;
  Cancel();
}

void FileChooser::Poll() {
  // Drain stands first so that it runs even after the chooser has ended.
  if (held_.Drain() && !ended_) Cancel();
}

void FileChooser::Finish() { held_.Restore(hostClosed_); }

}  // namespace plat
