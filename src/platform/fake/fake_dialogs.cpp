/*
 * Plays the user for the shared dialog engine: RunDialog takes the next script from the queue,
 * turns its actions into engine calls and records the control states before and after. Message
 * boxes are answered from a queue of their own. Both queues are used up from the front, so a test
 * fills them in the order its dialogs and boxes open.
 */
#include "platform/fake/fake_dialogs.hpp"

#include <unistd.h>

#include <utility>

#include "platform/backends.hpp"
#include "platform/dialog_engine.hpp"
#include "platform/process_end.hpp"

namespace plat::fake {
namespace {

void Snapshot(const DialogEngine& e, std::map<int, unsigned>* checks,
              std::map<int, std::string>* texts) {
  checks->clear();
  texts->clear();
  for (std::size_t i = 0; i < e.ControlCount(); ++i) {
    const ControlState& c = e.ControlAt(i);
    // Controls without an id would all land on the key -1.
    if (c.control->id < 0) continue;
    ControlKind kind = c.control->kind;
    if (kind == ControlKind::CheckBox || kind == ControlKind::RadioButton) {
      (*checks)[c.control->id] = c.check;
    } else if (IsEditKind(kind)) {
      (*texts)[c.control->id] = c.text;
    }
  }
}

void Perform(DialogEngine& e, const DialogAction& a) {
  switch (a.act) {
    case Act::Click:
      e.ClickId(a.id);
      break;
    case Act::SetCheck: {
      int index = e.IndexOf(a.id);
      if (index < 0) break;
      const ControlState& c = e.ControlAt(static_cast<std::size_t>(index));
      unsigned want = a.value ? BST_CHECKED : BST_UNCHECKED;
      // Clicking a check box toggles it, so one already in the wanted state must be left alone.
      if (c.check == want) break;
      ControlKind kind = c.control->kind;
      // A click can turn a radio button on but not off, so clearing one goes through SetCheck.
      if (kind == ControlKind::CheckBox || (kind == ControlKind::RadioButton && want)) {
        e.Click(static_cast<std::size_t>(index));
      } else {
        e.SetCheck(a.id, want);
      }
      break;
    }
    case Act::SetText: {
      int index = e.IndexOf(a.id);
      if (index >= 0) e.UserText(static_cast<std::size_t>(index), a.text);
      break;
    }
    case Act::Key:
      e.Key(static_cast<WParam>(a.id));
      break;
    case Act::Close:
      e.HostClose();
      break;
  }
}

}  // namespace

DialogAction Click(int id) { return DialogAction{Act::Click, id, 0, {}}; }
DialogAction SetCheck(int id, unsigned value) { return DialogAction{Act::SetCheck, id, value, {}}; }
DialogAction SetText(int id, std::string text) {
  return DialogAction{Act::SetText, id, 0, std::move(text)};
}
DialogAction Key(WParam virtualKey) {
  return DialogAction{Act::Key, static_cast<int>(virtualKey), 0, {}};
}
DialogAction Close() { return DialogAction{Act::Close, 0, 0, {}}; }

int FakeDialogs::ShowMessageBox(Handle owner, const std::string& text, const std::string& caption,
                                unsigned type) {
  boxes.push_back(BoxRecord{owner, text, caption, type});
  // Answers queued in boxAnswers stay untouched in this mode.
  if (boxesWaitForEnd) {
    // Real time: the fake clock does not pass by itself.
    while (!EndRequested()) ::usleep(5000);
    return BoxCloseAnswer(type);
  }
  if (boxAnswers.empty()) return IDOK;
  int answer = boxAnswers.front();
  boxAnswers.pop_front();
  return answer;
}

void FakeDialogs::RunDialog(DialogEngine& engine) {
  // The record is made now, so dialogs opened by this one's procedure come after it.
  std::size_t slot = dialogs.size();
  dialogs.emplace_back();
  {
    // This reference must not outlive the block: a dialog opened while the script runs grows the
    // vector and can move the records, so the end of the method looks the slot up again.
    DialogRecord& r = dialogs[slot];
    r.resourceId = engine.tmpl().resourceId;
    r.handle = engine.handle();
    r.caption = engine.Caption();
    Snapshot(engine, &r.checks, &r.texts);
    r.rect = engine.ScreenRect();
    r.cursor = cursor;
  }

  DialogScript script;
  if (!scripts.empty()) {
    // Taken off the queue before it runs, so a dialog opened by one of its actions gets the next
    // script and not this one again.
    script = std::move(scripts.front());
    scripts.pop_front();
  }
  for (const DialogAction& a : script) {
    // Checked before each action, so a dialog that ended in WM_INITDIALOG plays none of its
    // script.
    if (engine.Ended()) break;
    Perform(engine, a);
  }
  // Read before End is called, or a script that ran out would count as answered.
  bool answered = engine.Ended();
  if (!answered) engine.End(-1);

  DialogRecord& r = dialogs[slot];
  Snapshot(engine, &r.finalChecks, &r.finalTexts);
  r.result = engine.Result();
  r.answered = answered;
}

FakeDialogs& Dialogs() { return dynamic_cast<FakeDialogs&>(GetDialogBackend()); }

std::unique_ptr<DialogBackend> MakeDialogs() { return std::make_unique<FakeDialogs>(); }

}  // namespace plat::fake
