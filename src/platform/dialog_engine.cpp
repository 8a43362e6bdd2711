/*
 * Keeps the state of modal dialogs and turns the user's actions into calls to the dialog
 * procedure. The constructor lays out the controls and adds the engine to a shared list, through
 * which the program's calls find it by handle. Init must come first, then the user actions, then
 * Finish, which puts the held messages back in the queue. After calling the procedure, clicks,
 * presses and keys look at the queue through AfterAction, since a message posted there may close
 * the dialog. Ending only sets a flag and the result, so code that calls the procedure checks
 * ended_ again afterwards.
 */
#include "platform/dialog_engine.hpp"

#include <algorithm>

#include "platform/text.hpp"

namespace plat {
namespace {

constexpr Handle kMainWindow = 1;

// Pointers the list does not own: each engine adds itself when built and takes itself out when
// destroyed.
std::vector<DialogEngine*>& Live() {
  static std::vector<DialogEngine*> live;
  return live;
}

bool IsCheckable(ControlKind kind) {
  return kind == ControlKind::CheckBox || kind == ControlKind::RadioButton;
}

bool IsButton(ControlKind kind) {
  return IsCheckable(kind) || kind == ControlKind::PushButton ||
         kind == ControlKind::DefPushButton;
}

// The id goes in the low 16 bits and the code in the high 16: id 5 with code 1 gives 0x10005.
WParam CommandWParam(int id, unsigned code) {
  return (static_cast<WParam>(id) & 0xFFFF) | (static_cast<WParam>(code & 0xFFFF) << 16);
}

// Multi-line edits keep CR LF; a lone LF (from pasted or typed text) becomes one.
std::string NormaliseLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Looks back at the input, not at out, so CR LF passes unchanged while two bare LFs become two
    // CR LF pairs.
    if (c == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += c;
  }
  return out;
}

// Single-line edits stop at the first line end, as the host's do.
std::string FirstLine(std::string_view text) {
  // Without a line end this is npos, and substr then takes the whole text.
  std::size_t end = text.find_first_of("\r\n");
  return std::string(text.substr(0, end));
}

}  // namespace

int DialogUnitsToPixelsX(int units) {
  // Rounded to nearest, halves away from zero.
  int n = units * kDialogBaseUnitX;
  // Integer division cuts toward zero, so a negative value is rounded as its positive mirror: 3
  // units are 18/4 = 4.5 and give 5, -3 units give -5.
  return n >= 0 ? (n + 2) / 4 : -((-n + 2) / 4);
}

int DialogUnitsToPixelsY(int units) {
  int n = units * kDialogBaseUnitY;
  return n >= 0 ? (n + 4) / 8 : -((-n + 4) / 8);
}

bool IsEditKind(ControlKind kind) {
  return kind == ControlKind::Edit || kind == ControlKind::MultiLineEdit;
}

// --- HeldMessages ---

bool HeldMessages::Drain() {
  bool close = false;
  Message m;
  while (PeekMessage(&m)) {
    // A quit is remembered apart from the held messages so that Restore can post it after them; of
    // several, the last code counts.
    if (m.message == WM_QUIT) {
      quit_ = true;
      quitCode_ = m.wParam;
      close = true;
      continue;
    }
    // Such a close is both reported and held, so it ends the dialog now and still reaches the main
    // window later.
    if (m.window == kMainWindow && m.message == WM_CLOSE) close = true;
    held_.push_back(m);
  }
  return close;
}

void HeldMessages::Restore(bool closeMain) {
  // Collects late arrivals first; left in the queue, they would come before the older messages
  // posted back below.
  Drain();
  bool closeHeld = false;
  for (const Message& m : held_) {
    if (m.window == kMainWindow && m.message == WM_CLOSE) closeHeld = true;
    PostMessage(m.window, m.message, m.wParam, m.lParam);
  }
  held_.clear();
  if (closeMain && !closeHeld) PostMessage(kMainWindow, WM_CLOSE, 0, 0);
  if (quit_) PostQuitMessage(static_cast<int>(quitCode_));
  quit_ = false;
}

// --- DialogEngine ---

DialogEngine::DialogEngine(const DialogTemplate& tmpl, Handle owner, DialogProc proc,
                           LParam param)
    : tmpl_(tmpl), owner_(owner), proc_(proc), param_(param) {
  Live().push_back(this);
  // The engine is already in the list, so the outermost dialog gets 0x1001 and one nested in it
  // 0x1002. Handles stay distinct as long as inner dialogs go before outer ones.
  handle_ = kDialogHandleBase + Live().size();
  caption_ = tmpl.caption ? tmpl.caption : "";
  controls_.reserve(tmpl.controls.size());
  for (const DialogControl& c : tmpl.controls) {
    ControlState s;
    // Points into the caller's template, which must outlive the engine.
    s.control = &c;
    controls_.push_back(std::move(s));
  }
  // A second pass, because FitText reads the control's kind and limit through controls_.
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const char* text = controls_[i].control->text;
    controls_[i].text = FitText(i, text ? text : "");
  }

  Point offset = ClientOffset();
  int width = DialogUnitsToPixelsX(tmpl.width) + 2 * offset.x;
  // offset.y already holds the top frame and any caption bar, so only the bottom frame is added:
  // 50 units with a caption bar give 75 + 23 + 3 = 101 pixels.
  int height = DialogUnitsToPixelsY(tmpl.height) + offset.y + kDialogFrame;
  Point at{};
  if (tmpl.centerOnMouse) {
    Point mouse{};
    GetCursorPos(&mouse);
    Rect desktop = GetDesktopRect();
    // Kept on the desktop, as the host keeps it.
    at.x = std::clamp(mouse.x - width / 2, desktop.left,
                      std::max(desktop.left, desktop.right - width));
    // The inner max keeps the upper bound from falling below the lower one, which clamp does not
    // allow; a dialog taller than the desktop starts at its top edge.
    at.y = std::clamp(mouse.y - height / 2, desktop.top,
                      std::max(desktop.top, desktop.bottom - height));
  } else if (const DialogEngine* parent = Find(owner)) {
    // A template without a position opens at the owner's client origin.
    Point o = parent->ClientOffset();
    at = Point{parent->rect_.left + o.x, parent->rect_.top + o.y};
  } else {
    at = ClientToScreen(owner, Point{0, 0});
  }
  rect_ = Rect{at.x, at.y, at.x + width, at.y + height};
}

DialogEngine::~DialogEngine() {
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

DialogEngine* DialogEngine::Find(Handle dialog) {
  for (DialogEngine* e : Live()) {
    if (e->handle_ == dialog) return e;
  }
  return nullptr;
}

std::size_t DialogEngine::Depth() { return Live().size(); }

LResult DialogEngine::Call(std::uint32_t message, WParam wParam, LParam lParam) {
  // Without a procedure the answer is 0, the same as a message left alone, so the default handling
  // of keys and closing still applies.
  if (!proc_) return 0;
  return proc_(handle_, message, wParam, lParam);
}

void DialogEngine::Init() {
  // What was waiting before the dialog opened is not the dialog's business.
  held_.Drain();
  Call(WM_INITDIALOG, 0, param_);
  // The procedure may have posted a close or quit while initialising; this acts on it before the
  // modal loop starts.
  AfterAction();
}

// hostClosed_ is set by HostClose alone. A close that came through the queue is among the held
// messages and needs no second post.
void DialogEngine::Finish() { held_.Restore(hostClosed_); }

void DialogEngine::End(LResult result) {
  // The first result stands; later calls change nothing.
  if (ended_) return;
  ended_ = true;
  result_ = result;
}

void DialogEngine::AfterAction() {
  if (held_.Drain()) CloseDialog();
}

void DialogEngine::Poll() {
  // Once the dialog has ended, new messages stay queued until Finish collects them.
  if (!ended_) AfterAction();
}

// The host's order for closing a dialog: WM_CLOSE, which the dialog manager
// turns into IDCANCEL when the procedure leaves it. A procedure that ignores
// both would keep the program from closing, so the dialog then ends with 0,
// the cancel result of every dialog of this program.
void DialogEngine::CloseDialog() {
  if (ended_) return;
  LResult handled = Call(WM_CLOSE, 0, 0);
  if (!ended_ && handled == 0) Call(WM_COMMAND, CommandWParam(IDCANCEL, BN_CLICKED), 0);
  // Also reached when the procedure answered WM_CLOSE with nonzero but did not end the dialog.
  if (!ended_) End(0);
}

void DialogEngine::HostClose() {
  // Set even if the dialog has already ended, so that Finish still passes the close on to the main
  // window.
  hostClosed_ = true;
  CloseDialog();
}

void DialogEngine::SetRadio(std::size_t index) {
  // The group: the run of consecutive radio buttons round this one.
  std::size_t first = index;
  while (first > 0 && controls_[first - 1].control->kind == ControlKind::RadioButton) --first;
  // With a check box, three radio buttons and a push button, index 2 gives first = 1, and the loop
  // sets controls 1 to 3. A control of another kind between radio buttons splits the group.
  for (std::size_t i = first;
       i < controls_.size() && controls_[i].control->kind == ControlKind::RadioButton; ++i) {
    controls_[i].check = (i == index) ? BST_CHECKED : BST_UNCHECKED;
  }
}

void DialogEngine::Click(std::size_t index) {
  if (ended_ || index >= controls_.size()) return;
  ControlState& c = controls_[index];
  ControlKind kind = c.control->kind;
  if (!IsButton(kind)) return;
  if (kind == ControlKind::CheckBox) {
    c.check = c.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
  } else if (kind == ControlKind::RadioButton) {
    SetRadio(index);
  }
  // The check state has changed by now, so the procedure reads the new one. A control with a
  // negative id changes state without a command.
  if (c.control->id >= 0) Call(WM_COMMAND, CommandWParam(c.control->id, BN_CLICKED), 0);
  AfterAction();
}

bool DialogEngine::ClickId(int id) {
  int index = IndexOf(id);
  if (index < 0) return false;
  Click(static_cast<std::size_t>(index));
  return true;
}

void DialogEngine::MouseDown(Point client) {
  if (ended_) return;
  // x fills the low 16 bits and y the high 16: (10, 20) becomes 0x0014000A.
  LParam pos = static_cast<LParam>((static_cast<std::uint32_t>(client.x) & 0xFFFF) |
                                   ((static_cast<std::uint32_t>(client.y) & 0xFFFF) << 16));
  Call(WM_LBUTTONDOWN, MK_LBUTTON, pos);
  AfterAction();
}

void DialogEngine::Key(WParam virtualKey) {
  if (ended_) return;
  LResult handled = Call(WM_KEYDOWN, virtualKey, 0);
  if (!ended_ && handled == 0) {
    if (virtualKey == static_cast<WParam>(VK_RETURN)) {
      // Sent directly rather than through Click, so it also works when the id is the IDOK fallback
      // and no such control exists.
      Call(WM_COMMAND, CommandWParam(DefaultButtonId(), BN_CLICKED), 0);
    } else if (virtualKey == VK_ESCAPE) {
      Call(WM_COMMAND, CommandWParam(IDCANCEL, BN_CLICKED), 0);
    }
  }
  AfterAction();
}

void DialogEngine::UserText(std::size_t index, std::string_view cp932) {
  if (ended_ || index >= controls_.size() || !IsEditKind(controls_[index].control->kind)) return;
  // The procedure is not told, and revision stays put because the text did not come from the
  // program.
  controls_[index].text = FitText(index, cp932);
}

std::size_t DialogEngine::EditLimit(std::size_t index) const {
  int limit = controls_[index].control->limit;
  return static_cast<std::size_t>(limit > 0 ? limit : kDefaultEditLimit);
}

std::string DialogEngine::FitText(std::size_t index, std::string_view cp932) const {
  ControlKind kind = controls_[index].control->kind;
  if (!IsEditKind(kind)) return std::string(cp932);
  std::string text = kind == ControlKind::Edit ? FirstLine(cp932) : NormaliseLineEnds(cp932);
  // The limit applies after line ends are normalised, so added CRs count. With limit 3, "ab" CR LF
  // first fits 3 bytes, then drops to 2 below.
  std::size_t fit = Cp932FitBytes(text, EditLimit(index));
  // Never leave half of a CR LF pair behind.
  if (fit > 0 && fit < text.size() && text[fit - 1] == '\r' && text[fit] == '\n') --fit;
  text.resize(fit);
  return text;
}

int DialogEngine::IndexOf(int id) const {
  // Controls with negative ids cannot be looked up; where ids repeat, the first control wins.
  if (id < 0) return -1;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i].control->id == id) return static_cast<int>(i);
  }
  return -1;
}

// Sets this control alone: checking a radio button here does not clear its group, and no command
// is sent.
bool DialogEngine::SetCheck(int id, unsigned check) {
  int index = IndexOf(id);
  if (index < 0) return false;
  ControlState& c = controls_[static_cast<std::size_t>(index)];
  // Only check boxes and radio buttons keep a state; others take no notice.
  if (IsCheckable(c.control->kind)) c.check = check ? BST_CHECKED : BST_UNCHECKED;
  return true;
}

unsigned DialogEngine::Check(int id) const {
  int index = IndexOf(id);
  if (index < 0) return BST_UNCHECKED;
  return controls_[static_cast<std::size_t>(index)].check;
}

bool DialogEngine::SetText(int id, std::string_view cp932) {
  int index = IndexOf(id);
  if (index < 0) return false;
  auto i = static_cast<std::size_t>(index);
  controls_[i].text = FitText(i, cp932);
  ++controls_[i].revision;
  return true;
}

// The pointer leads into the live control, so a later change of the text shows through it and it
// must not outlive the engine.
const std::string* DialogEngine::Text(int id) const {
  int index = IndexOf(id);
  if (index < 0) return nullptr;
  return &controls_[static_cast<std::size_t>(index)].text;
}

Point DialogEngine::ClientOffset() const {
  return Point{kDialogFrame, kDialogFrame + (tmpl_.captionBar ? kDialogCaptionBar : 0)};
}

Rect DialogEngine::ControlRect(std::size_t index) const {
  const DialogControl& c = *controls_[index].control;
  int left = DialogUnitsToPixelsX(c.x);
  int top = DialogUnitsToPixelsY(c.y);
  // Converts the far edges rather than the size, so neighbours meet without gaps: x 1 and width 1
  // run from pixel 2 to 3, though one unit alone rounds to 2.
  return Rect{left, top, DialogUnitsToPixelsX(c.x + c.width), DialogUnitsToPixelsY(c.y + c.height)};
}

int DialogEngine::DefaultButtonId() const {
  for (const ControlState& c : controls_) {
    if (c.control->kind == ControlKind::DefPushButton && c.control->id >= 0) return c.control->id;
  }
  return IDOK;
}

}  // namespace plat
