/*
 * Gives the program a set of free functions for dialogs that work on handles. Calls about one
 * dialog look up its live engine and report failure or a neutral value when there is none; message
 * boxes and the cursor go to the installed back end. DialogBoxParam ties the two together: it
 * builds an engine on the stack, lets the back end run it and returns its result. A back end must
 * be installed before any call that needs one.
 */
#include "platform/dialogs.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dialog_engine.hpp"
#include "platform/text.hpp"

namespace plat {
namespace {

std::unique_ptr<DialogBackend>& Slot() {
  static std::unique_ptr<DialogBackend> backend;
  return backend;
}

}  // namespace

// Destroys the back end installed before, so references from GetDialogBackend must not be kept
// across this call.
void SetDialogBackend(std::unique_ptr<DialogBackend> backend) { Slot() = std::move(backend); }

DialogBackend& GetDialogBackend() {
  if (!Slot()) {
    std::fprintf(stderr, "platform: no dialog back end installed\n");
    std::abort();
  }
  return *Slot();
}

int MessageBox(Handle owner, const char* text, const char* caption, unsigned type) {
  return GetDialogBackend().ShowMessageBox(owner, text ? text : "", caption ? caption : "", type);
}

// The low four bits choose the button set, and other flags are masked off. A yes/no box has no
// cancel button, so closing it counts as no.
int BoxCloseAnswer(unsigned type) {
  switch (type & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
  }
}

LResult DialogBoxParam(const DialogTemplate& tmpl, Handle owner, DialogProc proc, LParam param) {
  DialogBackend& backend = GetDialogBackend();
  DialogEngine engine(tmpl, owner, proc, param);
  // The held messages go back even when a procedure throws.
  struct FinishOnExit {
    // Declared after the engine and so destroyed before it: Finish runs while the engine is still
    // whole and in the live list.
    DialogEngine& e;
    ~FinishOnExit() { e.Finish(); }
  } finish{engine};
  engine.Init();
  // Also when the procedure ended the dialog while it initialised it: the
  // back end then only takes note.
  backend.RunDialog(engine);
  // Stays 0 if nothing ended the dialog with another result.
  return engine.Result();
}

bool EndDialog(Handle dialog, LResult result) {
  DialogEngine* e = DialogEngine::Find(dialog);
  if (!e) return false;
  // Only marks the dialog as ended; the engine can still be found by its handle until
  // DialogBoxParam returns.
  e->End(result);
  return true;
}

bool CheckDlgButton(Handle dialog, int id, unsigned check) {
  DialogEngine* e = DialogEngine::Find(dialog);
  return e && e->SetCheck(id, check);
}

unsigned IsDlgButtonChecked(Handle dialog, int id) {
  DialogEngine* e = DialogEngine::Find(dialog);
  return e ? e->Check(id) : BST_UNCHECKED;
}

bool SetDlgItemText(Handle dialog, int id, const char* text) {
  DialogEngine* e = DialogEngine::Find(dialog);
  return e && e->SetText(id, text ? text : "");
}

// Copies at most size - 1 bytes and a terminator, never half of a two-byte
// character; returns the bytes copied.
int GetDlgItemText(Handle dialog, int id, char* out, int size) {
  if (!out || size <= 0) return 0;
  // Set before the lookup, so an unknown dialog or control leaves an empty string.
  out[0] = '\0';
  DialogEngine* e = DialogEngine::Find(dialog);
  const std::string* text = e ? e->Text(id) : nullptr;
  if (!text) return 0;
  // One byte is kept for the terminator; with size 1 nothing is copied.
  std::size_t n = Cp932FitBytes(*text, static_cast<std::size_t>(size - 1));
  std::memcpy(out, text->data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

bool SetDialogCaption(Handle dialog, const char* text) {
  DialogEngine* e = DialogEngine::Find(dialog);
  if (!e) return false;
  e->SetCaption(text ? text : "");
  return true;
}

bool GetDialogRect(Handle dialog, Rect* rect) {
  DialogEngine* e = DialogEngine::Find(dialog);
  if (!e || !rect) return false;
  *rect = e->ScreenRect();
  return true;
}

bool MoveDialog(Handle dialog, int x, int y, int width, int height) {
  DialogEngine* e = DialogEngine::Find(dialog);
  if (!e || width < 0 || height < 0) return false;
  // Right and bottom lie just past the dialog: x 10 and width 200 give right 210.
  e->Move(Rect{x, y, x + width, y + height});
  return true;
}

bool SetCursorPos(int x, int y) {
  GetDialogBackend().SetCursor(Point{x, y});
  return true;
}

// The engine's constructor also calls this to place dialogs centred on the mouse.
bool GetCursorPos(Point* p) {
  if (!p) return false;
  *p = GetDialogBackend().Cursor();
  return true;
}

}  // namespace plat
