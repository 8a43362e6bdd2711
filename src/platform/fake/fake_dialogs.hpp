#pragma once
// Dialog back end for tests: message boxes are recorded and answered from a
// list; each dialog runs a scripted list of user actions after WM_INITDIALOG
// and is recorded. Nothing waits, so a test never hangs.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/dialogs.hpp"
#include "platform/file_chooser.hpp"

namespace plat::fake {

struct BoxRecord {
  Handle owner = 0;
  std::string text;     // CP932
  std::string caption;  // CP932
  unsigned type = 0;
};

enum class Act {
  Click,     // the user clicks control `id`
  SetCheck,  // the user makes control `id` show `value` (see SetCheck below)
  SetText,   // the user types `text` (CP932) into edit control `id`, replacing its text
  Key,       // the user presses virtual key `id` (VK_RETURN, VK_ESCAPE, ...)
  Close,     // the user closes the program's window
};

struct DialogAction {
  Act act = Act::Click;
  int id = 0;
  unsigned value = 0;
  std::string text;
};

DialogAction Click(int id);
// An automatic check box is clicked when its state differs from value; a
// radio button is clicked when value is 1 and it is unchecked; anything else
// (clearing a radio button) is set as CheckDlgButton would, without a command.
DialogAction SetCheck(int id, unsigned value);
DialogAction SetText(int id, std::string text);
DialogAction Key(WParam virtualKey);
DialogAction Close();

using DialogScript = std::vector<DialogAction>;

struct DialogRecord {
  int resourceId = 0;
  Handle handle = 0;
  // As the procedure left them after WM_INITDIALOG.
  std::string caption;
  std::map<int, unsigned> checks;  // check boxes and radio buttons with an id
  std::map<int, std::string> texts;  // edit controls with an id
  Rect rect{};
  Point cursor{};
  // At the end.
  std::map<int, unsigned> finalChecks;
  std::map<int, std::string> finalTexts;
  LResult result = 0;
  bool answered = false;  // false: the script ran out before EndDialog (result -1)
};

// File choosers: each runs a scripted list of user actions and is recorded.
// Entries are named as the chooser lists them (CP932).
enum class FileAct {
  Name,       // the user types `text` into the name field
  Select,     // the user clicks the entry named `text`
  Open,       // the user double-clicks the entry named `text`
  Up,         // the user goes to the parent folder
  Filter,     // the user picks filter `index`
  Accept,     // the user presses the open or save button
  Cancel,     // the user cancels
  Overwrite,  // the user answers the overwrite question (`yes`)
  Close,      // the user closes the program's window
};

struct FileAction {
  FileAct act = FileAct::Accept;
  std::string text;
  std::size_t index = 0;
  bool yes = false;
};

FileAction TypeFileName(std::string cp932);
FileAction SelectFile(std::string name);
FileAction OpenItem(std::string name);
FileAction FolderUp();
FileAction PickFilter(std::size_t index);
FileAction AcceptFile();
FileAction CancelFile();
FileAction AnswerOverwrite(bool yes);
FileAction CloseDuringChooser();

using FileScript = std::vector<FileAction>;

struct FileChooserRecord {
  bool save = false;
  std::string title;   // CP932
  std::string folder;  // the folder it opened in, program form
  std::string name;    // the name field when it opened
  std::vector<std::string> entries;  // as first listed; folders end in "\\"
  std::vector<FileFilter> filters;
  // Seen while the script ran.
  std::vector<std::string> notices;
  std::vector<std::string> questions;
  std::vector<std::string> folders;  // every folder entered after the first
  std::vector<std::string> locations;  // the location line, as first shown and after each change
  // At the end.
  bool chosen = false;
  std::string result;
  bool answered = false;  // false: the script ran out (the chooser was cancelled)
};

class FakeDialogs : public DialogBackend, public FileChooserBackend {
 public:
  int ShowMessageBox(Handle owner, const std::string& text, const std::string& caption,
                     unsigned type) override;
  void RunDialog(DialogEngine& engine) override;
  void SetCursor(Point p) override { cursor = p; }
  Point Cursor() override { return cursor; }
  void RunFileChooser(FileChooser& chooser) override;

  // Set by tests.
  std::deque<int> boxAnswers;  // empty: IDOK
  // A box stays up, as one on the host does, until the program is asked to
  // end (EndRequested); it then closes with BoxCloseAnswer.
  bool boxesWaitForEnd = false;
  std::deque<DialogScript> scripts;  // one per dialog, in the order they open
  std::deque<FileScript> fileScripts;  // one per file chooser

  // Observed.
  std::vector<BoxRecord> boxes;
  std::vector<DialogRecord> dialogs;  // in the order they opened
  std::vector<FileChooserRecord> fileChoosers;
  Point cursor{};
};

// The installed fake (Startup(Host::Fake) or InstallFakes()).
FakeDialogs& Dialogs();

}  // namespace plat::fake
