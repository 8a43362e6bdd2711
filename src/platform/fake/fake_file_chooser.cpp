// The fake's file choosers: a scripted user, and a record of what was shown.
#include <utility>

#include "platform/fake/fake_dialogs.hpp"

namespace plat::fake {
namespace {

// The backslash exists only in the record; a script names a folder without it, since EntryIndex
// compares the bare name.
std::vector<std::string> Listing(const FileChooser& c) {
  std::vector<std::string> names;
  for (const FileChooser::Entry& e : c.Entries()) names.push_back(e.folder ? e.name + "\\" : e.name);
  return names;
}

// The entry of that name, or one past the end.
std::size_t EntryIndex(const FileChooser& c, const std::string& name) {
  const auto& entries = c.Entries();
  // Of two entries with the same name, the first is taken.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name == name) return i;
  }
  return entries.size();
}

// Select and Open look the name up in the list as it stands at that moment, so a script can name
// entries of a folder it entered one action earlier.
void Perform(FileChooser& c, const FileAction& a) {
  switch (a.act) {
    case FileAct::Name: c.SetName(a.text); break;
    case FileAct::Select: c.SelectEntry(EntryIndex(c, a.text)); break;
    case FileAct::Open: c.OpenEntry(EntryIndex(c, a.text)); break;
    case FileAct::Up: c.GoUp(); break;
    case FileAct::Filter: c.SetFilter(a.index); break;
    case FileAct::Accept: c.Accept(); break;
    case FileAct::Cancel: c.Cancel(); break;
    case FileAct::Overwrite: c.AnswerOverwrite(a.yes); break;
    case FileAct::Close: c.HostClose(); break;
  }
}

}  // namespace

FileAction TypeFileName(std::string cp932) { return FileAction{FileAct::Name, std::move(cp932), 0, false}; }
FileAction SelectFile(std::string name) { return FileAction{FileAct::Select, std::move(name), 0, false}; }
FileAction OpenItem(std::string name) { return FileAction{FileAct::Open, std::move(name), 0, false}; }
FileAction FolderUp() { return FileAction{FileAct::Up, {}, 0, false}; }
FileAction PickFilter(std::size_t index) { return FileAction{FileAct::Filter, {}, index, false}; }
FileAction AcceptFile() { return FileAction{FileAct::Accept, {}, 0, false}; }
FileAction CancelFile() { return FileAction{FileAct::Cancel, {}, 0, false}; }
FileAction AnswerOverwrite(bool yes) { return FileAction{FileAct::Overwrite, {}, 0, yes}; }
FileAction CloseDuringChooser() { return FileAction{FileAct::Close, {}, 0, false}; }

void FakeDialogs::RunFileChooser(FileChooser& chooser) {
  // The record is reached by index throughout, because a reference would not survive the vector
  // growing.
  const std::size_t slot = fileChoosers.size();
  fileChoosers.emplace_back();
  {
    FileChooserRecord& r = fileChoosers[slot];
    r.save = chooser.IsSave();
    r.title = chooser.Title();
    r.folder = chooser.Folder();
    r.locations.push_back(chooser.Location());
    r.name = chooser.Name();
    r.entries = Listing(chooser);
    r.filters = chooser.Filters();
  }
  FileScript script;
  if (!fileScripts.empty()) {
    script = std::move(fileScripts.front());
    fileScripts.pop_front();
  }
  for (const FileAction& a : script) {
    chooser.Poll();
    // Tested after the poll, so a chooser found ended there drops this action and the rest of the
    // script.
    if (chooser.Ended()) break;
    // Copies of the state before the action; the comparisons below need the old values once
    // Perform has changed the chooser.
    const std::string folder = chooser.Folder();
    const std::string notice = chooser.Notice();
    const std::string question = chooser.Question();
    Perform(chooser, a);
    // What came up with this action (a line that stays is noted once).
    FileChooserRecord& r = fileChoosers[slot];
    // Only the wording is compared, so a notice raised again with the same text adds no second
    // line.
    if (!chooser.Notice().empty() && chooser.Notice() != notice) r.notices.push_back(chooser.Notice());
    if (chooser.AskingOverwrite() && chooser.Question() != question) r.questions.push_back(chooser.Question());
    // Going from folder A to B and back in two actions records B, then A; an action that stays in
    // the same folder records nothing.
    if (chooser.Folder() != folder) {
      r.folders.push_back(chooser.Folder());
      r.locations.push_back(chooser.Location());
    }
  }
  FileChooserRecord& r = fileChoosers[slot];
  // Must come before the Cancel below, which ends the chooser and would make a script that ran out
  // look answered.
  r.answered = chooser.Ended();
  if (!chooser.Ended()) chooser.Cancel();
  r.chosen = chooser.Chosen();
  r.result = chooser.Result();
}

}  // namespace plat::fake
