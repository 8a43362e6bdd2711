#pragma once
// Message boxes and modal dialogs built from dialog resources, drawn inside
// the main window. Every text is CP932.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.hpp"
#include "platform/window.hpp"

namespace plat {

// Message box types and results.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBox(Handle owner, const char* text, const char* caption, unsigned type);
// The answer of a box closed without a button (by the host, or because the
// program is asked to end): Cancel where there is one, No for a box that only
// asks yes or no, else OK.
int BoxCloseAnswer(unsigned type);

// Dialog resources, as data. Positions and sizes are dialog units.
enum class ControlKind {
  Static,        // static text
  Picture,       // static picture frame
  GroupBox,
  RadioButton,   // automatic radio button; a group runs to the next GroupBox or non-radio
  CheckBox,      // automatic check box
  PushButton,
  DefPushButton,
  Edit,          // single-line edit; `limit` CP932 bytes
  MultiLineEdit, // several lines, Enter makes a new line; lines end in CR LF
};

struct DialogControl {
  int id = -1;  // -1 for controls without an id
  ControlKind kind = ControlKind::Static;
  const char* text = "";
  int x = 0, y = 0, width = 0, height = 0;
  int limit = 0;  // edit controls: most CP932 bytes; 0 means kDefaultEditLimit
};

constexpr int kDefaultEditLimit = 30000;

struct DialogTemplate {
  int resourceId = 0;
  int width = 0, height = 0;  // dialog units
  const char* fontFace = "";
  int pointSize = 9;
  const char* caption = "";
  std::vector<DialogControl> controls;
  bool captionBar = true;      // a caption bar above the client area
  bool centerOnMouse = false;  // opens centred on the mouse pointer
};

constexpr unsigned BST_UNCHECKED = 0;
constexpr unsigned BST_CHECKED = 1;
// High word of WM_COMMAND's wParam for a button click.
constexpr unsigned BN_CLICKED = 0;
// wParam of WM_LBUTTONDOWN.
constexpr WParam MK_LBUTTON = 0x0001;

// The procedure gets WM_INITDIALOG (lParam = param), WM_COMMAND (low word of
// wParam = control id), WM_LBUTTONDOWN, WM_KEYDOWN for Enter and Esc (left to
// the dialog: Enter presses the default button, Esc sends IDCANCEL) and
// WM_CLOSE when the program's window is closed (left: IDCANCEL; a dialog still
// up after that ends with 0). DialogBoxParam returns the value given to
// EndDialog.
using DialogProc = LResult (*)(Handle dialog, std::uint32_t message, WParam wParam,
                               LParam lParam);
LResult DialogBoxParam(const DialogTemplate& tmpl, Handle owner, DialogProc proc, LParam param);
bool EndDialog(Handle dialog, LResult result);
bool CheckDlgButton(Handle dialog, int id, unsigned check);
unsigned IsDlgButtonChecked(Handle dialog, int id);
bool SetDlgItemText(Handle dialog, int id, const char* text);
int GetDlgItemText(Handle dialog, int id, char* out, int size);
// Caption and rectangle of a dialog (screen pixels); window functions of
// window.hpp do not apply to dialogs.
bool SetDialogCaption(Handle dialog, const char* text);
bool GetDialogRect(Handle dialog, Rect* rect);
bool MoveDialog(Handle dialog, int x, int y, int width, int height);
// The mouse pointer, in screen pixels.
bool SetCursorPos(int x, int y);
bool GetCursorPos(Point* p);

// What a dialog back end provides. The dialog engine (control states, radio
// groups, the procedure calls) is shared; a back end only shows a dialog and
// turns the user's clicks into engine calls.
class DialogEngine;
class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  virtual int ShowMessageBox(Handle owner, const std::string& text, const std::string& caption,
                             unsigned type) = 0;
  // Runs the modal loop until the engine reports that the dialog ended; called
  // after WM_INITDIALOG, also when the procedure already ended the dialog there.
  virtual void RunDialog(DialogEngine& engine) = 0;
  virtual void SetCursor(Point p) = 0;
  virtual Point Cursor() = 0;
};

void SetDialogBackend(std::unique_ptr<DialogBackend> backend);
DialogBackend& GetDialogBackend();

}  // namespace plat
