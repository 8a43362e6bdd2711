#pragma once
// The live state of one modal dialog: its controls, caption and place, its
// result, and every call into its procedure. Back ends only draw it and turn
// the user's doings into the "user actions" below, so the fake used by tests
// and the real dialogs behave alike.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.hpp"
#include "platform/input.hpp"
#include "platform/window.hpp"

namespace plat {

// Dialog units to pixels. We fix the base units of a 9-point face at 96 dpi
// (12-pixel characters, 6 pixels average width): one horizontal unit is 6/4
// pixel and one vertical unit 12/8 pixel, rounded as the host rounds them.
constexpr int kDialogBaseUnitX = 6;
constexpr int kDialogBaseUnitY = 12;
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);

// The frame drawn round every dialog, and the caption bar of those that have one.
constexpr int kDialogFrame = 3;
constexpr int kDialogCaptionBar = 20;

// Dialog handles: 0x1000 + nesting depth (1 for the outermost), never the
// main window's 1.
constexpr Handle kDialogHandleBase = 0x1000;

// One control of a live dialog.
struct ControlState {
  const DialogControl* control = nullptr;
  unsigned check = BST_UNCHECKED;
  std::string text;       // CP932; multi-line edits separate lines with CR LF
  unsigned revision = 0;  // counts texts set by the program, so a back end can refresh
};

// The user's close request and messages posted to the program while a dialog
// runs. The queue belongs to the main window, and a modal dialog does not
// dispatch it; messages that arrive meanwhile are held and put back, in order,
// when the dialog is over. A WM_CLOSE to the main window or a WM_QUIT that
// arrives while the dialog runs (Esc in the editor's dialogs posts one) ends
// the dialog, as the owner's end would on the host.
class HeldMessages {
 public:
  // Takes every waiting message; returns true when one of those asks the
  // program to close or quit.
  bool Drain();
  // Puts the held messages back, then WM_CLOSE to the main window when
  // closeMain is set and none was held.
  void Restore(bool closeMain);

 private:
  std::vector<Message> held_;
  bool quit_ = false;
  WParam quitCode_ = 0;
};

class DialogEngine {
 public:
  DialogEngine(const DialogTemplate& tmpl, Handle owner, DialogProc proc, LParam param);
  ~DialogEngine();
  DialogEngine(const DialogEngine&) = delete;
  DialogEngine& operator=(const DialogEngine&) = delete;

  // Sends WM_INITDIALOG with the caller's param.
  void Init();
  // Called once the modal loop is over: puts back held messages and, when
  // the user closed the window, re-posts that as WM_CLOSE to the main window.
  void Finish();

  Handle handle() const { return handle_; }
  Handle owner() const { return owner_; }
  const DialogTemplate& tmpl() const { return tmpl_; }
  bool Ended() const { return ended_; }
  LResult Result() const { return result_; }
  void End(LResult result);

  // User actions. Each does nothing once the dialog has ended.
  // A click on a control: an automatic check box toggles, an automatic radio
  // button checks itself and clears the rest of its group, then buttons of
  // every kind send WM_COMMAND (id, BN_CLICKED).
  void Click(std::size_t index);
  bool ClickId(int id);
  // A press of the left button on the dialog's client area outside any
  // control (client pixels).
  void MouseDown(Point client);
  // A key: WM_KEYDOWN first; when the procedure leaves it, Enter presses the
  // default button and Esc sends IDCANCEL, as the host's dialog manager does.
  void Key(WParam virtualKey);
  // Text the user typed into an edit control, kept within its byte limit.
  void UserText(std::size_t index, std::string_view cp932);
  // The user closes the program's window while the dialog is up.
  void HostClose();
  // Looks at messages that arrived since the last look (see HeldMessages).
  void Poll();

  // The program's side, through the free functions of dialogs.hpp.
  bool SetCheck(int id, unsigned check);
  unsigned Check(int id) const;
  bool SetText(int id, std::string_view cp932);
  const std::string* Text(int id) const;
  void SetCaption(std::string_view cp932) { caption_ = cp932; }
  const std::string& Caption() const { return caption_; }
  Rect ScreenRect() const { return rect_; }
  void Move(Rect rect) { rect_ = rect; }

  // Layout, in pixels.
  std::size_t ControlCount() const { return controls_.size(); }
  const ControlState& ControlAt(std::size_t index) const { return controls_[index]; }
  int IndexOf(int id) const;  // -1 when absent
  // The client area's top-left corner relative to the dialog's rectangle.
  Point ClientOffset() const;
  // A control's rectangle relative to the client area.
  Rect ControlRect(std::size_t index) const;
  // Id of the default push button, IDOK when there is none.
  int DefaultButtonId() const;
  // Most CP932 bytes an edit control holds.
  std::size_t EditLimit(std::size_t index) const;
  // A text as the control keeps it: an edit's first line (single-line) or
  // its lines with CR LF (multi-line), cut to the byte limit without halving
  // a two-byte character or a CR LF pair; other controls keep any text.
  std::string FitText(std::size_t index, std::string_view cp932) const;

  // Live dialogs, innermost last.
  static DialogEngine* Find(Handle dialog);
  static std::size_t Depth();

 private:
  LResult Call(std::uint32_t message, WParam wParam, LParam lParam);
  void CloseDialog();
  void AfterAction();
  void SetRadio(std::size_t index);

  const DialogTemplate& tmpl_;
  Handle owner_;
  DialogProc proc_;
  LParam param_;
  Handle handle_;
  std::vector<ControlState> controls_;
  std::string caption_;
  Rect rect_{};
  bool ended_ = false;
  LResult result_ = 0;
  bool hostClosed_ = false;
  HeldMessages held_;
};

// Whether a control kind is an edit control.
bool IsEditKind(ControlKind kind);

}  // namespace plat
