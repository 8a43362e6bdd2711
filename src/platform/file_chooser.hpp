#pragma once
// The open and save file choosers, drawn inside the program's window in a
// modal loop. Paths go in and out in the program's form (CP932, backslashes);
// the folders shown are the host's.
//
// FileChooser holds what the user sees and what each of his doings does, so
// the ImGui back end and the fake used by tests behave alike: a back end only
// draws it and turns clicks and keys into its user actions.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog_engine.hpp"
#include "platform/types.hpp"

namespace plat {

// Flags of the chooser record, with the values the program's callers use.
constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
constexpr std::uint32_t OFN_HIDEREADONLY = 0x00000004;
constexpr std::uint32_t OFN_NOCHANGEDIR = 0x00000008;
constexpr std::uint32_t OFN_ENABLEHOOK = 0x00000020;
constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x00001000;
constexpr std::uint32_t OFN_NONETWORKBUTTON = 0x00020000;
constexpr std::uint32_t OFN_EXPLORER = 0x00080000;

// The most bytes a chosen path may take, its NUL included.
constexpr std::size_t kMaxChooserPath = 260;

struct OpenFileName {
  Handle owner = 0;
  // Pairs of a description and its patterns ("*.a;*.b"), each ended by a
  // NUL, and one more NUL at the end.
  const char* filter = nullptr;
  char* file = nullptr;      // in: a proposed name (save); out: the chosen path
  std::uint32_t maxFile = 0; // bytes of file
  const char* initialDir = nullptr;
  const char* title = nullptr;
  const char* defExt = nullptr;  // added to a typed name without an extension
  std::uint32_t flags = 0;
};

// True when a file was chosen; its full path is then in ofn->file. The
// current directory is never changed.
bool GetOpenFileName(OpenFileName* ofn);
bool GetSaveFileName(OpenFileName* ofn);

struct FileFilter {
  std::string description;            // CP932
  std::vector<std::string> patterns;  // "*.stgkx*", ...
};
std::vector<FileFilter> ParseFileFilter(const char* filter);
// "*" any run, "?" one character; letters compare without case, as the
// host's file dialogs do.
bool MatchesPattern(std::string_view name, std::string_view pattern);
bool MatchesAnyPattern(std::string_view name, const std::vector<std::string>& patterns);

class FileChooser {
 public:
  struct Entry {
    std::string name;  // CP932
    bool folder = false;
  };

  FileChooser(const OpenFileName& ofn, bool save);

  // What is shown.
  bool IsSave() const { return save_; }
  const std::string& Title() const { return title_; }
  const std::string& Folder() const { return folderShown_; }  // program form, absolute
  // The folder as the user knows it, for the location line: "/" between
  // names, relative to the program folder when inside it ("." for the folder
  // itself), else the host's absolute path. CP932.
  const std::string& Location() const { return location_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  const std::vector<FileFilter>& Filters() const { return filters_; }
  std::size_t FilterIndex() const { return filterIndex_; }
  const std::string& Name() const { return name_; }
  const std::string& Notice() const { return notice_; }  // an error line, or empty
  bool AskingOverwrite() const { return !question_.empty(); }
  const std::string& Question() const { return question_; }

  bool Ended() const { return ended_; }
  bool Chosen() const { return chosen_; }
  const std::string& Result() const { return result_; }  // the chosen path, program form

  // User actions; each does nothing once the chooser has ended, and nothing
  // but the answer is taken while the overwrite question is up.
  void SetName(std::string_view cp932);
  void SelectEntry(std::size_t index);  // a file's name goes into the name field
  void OpenEntry(std::size_t index);    // a folder opens, a file is chosen
  void GoUp();
  void SetFilter(std::size_t index);
  void Accept();
  void Cancel();
  void AnswerOverwrite(bool replace);
  // The user closes the program's window: the chooser is cancelled and the
  // close request goes to the program once the chooser is gone.
  void HostClose();
  // Messages that arrived meanwhile are held; a close or quit request among
  // them cancels the chooser.
  void Poll();
  // After the modal loop: the held messages go back to the queue.
  void Finish();

 private:
  void Enter(const std::string& hostFolder);
  void Refresh();
  void Choose(const std::string& programPath);
  void End(bool chosen);
  const std::vector<std::string>& Patterns() const;

  bool save_;
  std::uint32_t flags_;
  std::size_t maxFile_;
  std::string title_;
  std::string defExt_;
  std::string folder_;  // host form
  std::string folderShown_;
  std::string location_;
  std::vector<Entry> entries_;
  std::vector<FileFilter> filters_;
  std::size_t filterIndex_ = 0;
  std::vector<std::string> typedPatterns_;  // a name with wildcards filters the list
  std::string name_;
  std::string notice_;
  std::string question_;
  std::string pending_;
  bool ended_ = false;
  bool chosen_ = false;
  bool hostClosed_ = false;
  std::string result_;
  HeldMessages held_;
};

// What a chooser back end provides: the modal loop, until the chooser ends.
class FileChooserBackend {
 public:
  virtual ~FileChooserBackend() = default;
  virtual void RunFileChooser(FileChooser& chooser) = 0;
};

// The chooser's back end: the one set here, else the installed dialog back
// end when it draws choosers too (the fake does), else the ImGui one of the
// real program.
void SetFileChooserBackend(std::unique_ptr<FileChooserBackend> backend);
std::unique_ptr<FileChooserBackend> MakeImGuiFileChooser();

}  // namespace plat
