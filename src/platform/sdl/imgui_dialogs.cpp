// Message boxes and dialogs drawn with Dear ImGui inside the main window, over
// the last presented frame, each in its own modal loop.
#include <SDL.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imgui.h"
#include "platform/backends.hpp"
#include "platform/dialog_engine.hpp"
#include "platform/process_end.hpp"
#include "platform/sdl/imgui_ui.hpp"
#include "platform/sdl/sdl_host.hpp"

namespace plat {
namespace {

using ui::FromUi;
using ui::HeadlessDriver;
using ui::Inbox;
using ui::kFontPixels;
using ui::ToUi;

constexpr Handle kMainWindow = 1;
// Frames follow input quickly, then slow down while nothing happens (the
// caret still blinks).
constexpr int kFrameWaitMs = 16;
constexpr int kIdleWaitMs = 200;
// Counted from the last activity: the first 7 waits ask for 16 ms, and from the 8th on they ask
// for 200 ms.
constexpr int kBusyFrames = 8;

// Message box layout, in pixels.
constexpr int kBoxButtonWidth = 75;
constexpr int kBoxButtonHeight = 23;
constexpr int kBoxMargin = 12;
constexpr int kBoxIcon = 32;
// Wrap width of the text, used both to measure it and to draw it.
constexpr float kBoxTextWidth = 440.0f;

ImU32 Rgb(int r, int g, int b) { return IM_COL32(r, g, b, 255); }

// Where a screen rectangle of the given size lands in the 640 x 480 client
// area: through the main window's position, kept inside the window.
ImVec2 PlaceInWindow(Rect screen) {
  Point origin = ClientToScreen(kMainWindow, Point{0, 0});
  int x = screen.left - origin.x;
  int y = screen.top - origin.y;
  // A dialog 300 wide asked for at x = 500 lands at 340. One wider than the frame gets an upper
  // bound of 0, since std::clamp needs a low bound no greater than the high one.
  x = std::clamp(x, 0, std::max(0, kFrameWidth - screen.Width()));
  y = std::clamp(y, 0, std::max(0, kFrameHeight - screen.Height()));
  return ImVec2(static_cast<float>(x), static_cast<float>(y));
}

// The look of the host's boxes and dialogs.
ui::Look MakeLook() {
  ui::Look look;
  look.cursorChanges = false;
  ImGuiStyle& s = look.style;
  // Fills in the whole colour table, so it has to come before the single colours set below.
  ImGui::StyleColorsLight(&s);
  s.WindowPadding = ImVec2(0, 0);
  s.WindowRounding = 0;
  // ImGui draws no border or padding of its own, because DrawWindowFrame paints the frame and the
  // controls are placed by exact position.
  s.WindowBorderSize = 0;
  s.FramePadding = ImVec2(3, 1);
  s.FrameRounding = 0;
  s.FrameBorderSize = 1;
  s.ItemInnerSpacing = ImVec2(4, 0);
  s.ScrollbarSize = 14;
  s.ScrollbarRounding = 0;
  ImVec4* c = s.Colors;
  c[ImGuiCol_Text] = ImVec4(0, 0, 0, 1);
  c[ImGuiCol_WindowBg] = ImVec4(0.94f, 0.94f, 0.94f, 1);
  c[ImGuiCol_ChildBg] = ImVec4(1, 1, 1, 1);
  c[ImGuiCol_Border] = ImVec4(0.55f, 0.55f, 0.55f, 1);
  c[ImGuiCol_FrameBg] = ImVec4(1, 1, 1, 1);
  c[ImGuiCol_FrameBgHovered] = ImVec4(0.90f, 0.95f, 1, 1);
  c[ImGuiCol_FrameBgActive] = ImVec4(0.80f, 0.89f, 0.97f, 1);
  c[ImGuiCol_CheckMark] = ImVec4(0, 0, 0, 1);
  c[ImGuiCol_Button] = ImVec4(0.88f, 0.88f, 0.88f, 1);
  c[ImGuiCol_ButtonHovered] = ImVec4(0.90f, 0.95f, 1, 1);
  c[ImGuiCol_ButtonActive] = ImVec4(0.80f, 0.89f, 0.97f, 1);
  c[ImGuiCol_TextSelectedBg] = ImVec4(0.20f, 0.45f, 0.85f, 0.45f);
  return look;
}

// The frame and, when there is one, the caption bar round a box or dialog.
void DrawWindowFrame(ImDrawList* dl, ImVec2 pos, ImVec2 size, bool captionBar,
                     const std::string& captionUtf8) {
  ImVec2 end(pos.x + size.x, pos.y + size.y);
  dl->AddRectFilled(pos, end, Rgb(240, 240, 240));
  dl->AddRect(pos, end, Rgb(100, 100, 100));
  dl->AddRect(ImVec2(pos.x + 1, pos.y + 1), ImVec2(end.x - 1, end.y - 1), Rgb(255, 255, 255));
  if (!captionBar) return;
  ImVec2 barFrom(pos.x + kDialogFrame, pos.y + kDialogFrame);
  ImVec2 barTo(end.x - kDialogFrame, pos.y + kDialogFrame + kDialogCaptionBar);
  dl->AddRectFilledMultiColor(barFrom, barTo, Rgb(10, 36, 106), Rgb(166, 202, 240),
                              Rgb(166, 202, 240), Rgb(10, 36, 106));
  // Keeps a long caption inside the bar instead of running over the frame and beyond the box.
  dl->PushClipRect(barFrom, barTo, true);
  dl->AddText(ImVec2(barFrom.x + 4, barFrom.y + (kDialogCaptionBar - kFontPixels) / 2),
              Rgb(255, 255, 255), captionUtf8.c_str());
  dl->PopClipRect();
}

// --- dialogs ---

struct EditBuffer {
  // Revision of the control text last copied into utf8. DrawEdit copies again when the control's
  // revision differs from it.
  unsigned revision = ~0u;
  std::string utf8;
};

// Input noted while a frame is drawn and carried out by RunDialog after the frame is finished.
// With mouseDown set, client holds the place of the press; otherwise index names the clicked
// control.
struct PendingAction {
  bool mouseDown = false;
  std::size_t index = 0;
  Point client{};
};

// What one RunDialog call keeps between frames. It borrows the engine, which must outlive it, and
// edits has one entry for each control, so a control's index is also its buffer's index.
struct DialogView {
  explicit DialogView(DialogEngine& e) : engine(e), edits(e.ControlCount()) {}
  DialogEngine& engine;
  std::vector<EditBuffer> edits;
  std::vector<PendingAction> pending;
  // Stays true until the dialog has been drawn once as the innermost level, which is when the
  // first edit control is given the keyboard focus.
  bool firstFrame = true;
  // Counts dialogs shown: each gets ids of its own, so that an edit still
  // active from the last dialog never lends this one its text.
  int serial = 0;
};

// Lives on DrawEdit's stack for one InputText call. The callback runs inside that call, so the
// pointers are still good.
struct EditCallbackData {
  DialogEngine* engine;
  std::size_t index;
  std::string* buffer;
};

// Keeps the typed text within what the control holds in CP932, and shows
// what a character without a CP932 form becomes.
int EditCallback(ImGuiInputTextCallbackData* data) {
  auto* ud = static_cast<EditCallbackData*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    // ImGui asks for room here. Resizing may move the string's storage, so Buf has to be pointed
    // at the new place before ImGui writes on.
    ud->buffer->resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = ud->buffer->data();
    return 0;
  }
  if (data->EventFlag == ImGuiInputTextFlags_CallbackEdit) {
    // A copy, because the edits below change data->Buf while the comparison and the replacement
    // need the old and new text whole.
    std::string typed(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    std::string kept = ToUi(ud->engine->FitText(ud->index, FromUi(typed)));
    if (kept != typed) {
      int cursor = data->CursorPos;
      // The text is replaced through ImGui's own helpers, which keep BufTextLen right and mark the
      // buffer as changed; without that mark ImGui would not take the new text over.
      data->DeleteChars(0, data->BufTextLen);
      data->InsertChars(0, kept.c_str(), kept.c_str() + kept.size());
      // The cursor is a byte offset. If it stood at 10 and the kept text is 6 bytes long, it goes
      // to 6; in a text that is still long enough it stays where it was.
      data->CursorPos = std::min(cursor, data->BufTextLen);
      // Collapses the selection, as its old ends could lie past the end of the shortened text.
      data->SelectionStart = data->SelectionEnd = data->CursorPos;
    }
  }
  return 0;
}

// Draws one edit control over its UTF-8 buffer and hands typed text back to the engine. The buffer
// is refilled from the control only when the revision has moved, so a text set by the program
// shows up while an unchanged one is not converted again every frame.
void DrawEdit(DialogView& v, std::size_t i, ImVec2 size, Inbox& in, bool focus) {
  DialogEngine& e = v.engine;
  const ControlState& c = e.ControlAt(i);
  EditBuffer& b = v.edits[i];
  if (b.revision != c.revision) {
    b.revision = c.revision;
    b.utf8 = ToUi(c.text);
  }
  EditCallbackData ud{&e, i, &b.utf8};
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackEdit;
  // Applies to the next item submitted, so nothing else may be drawn between this and the input
  // field.
  if (focus) ImGui::SetKeyboardFocusHere();
  bool changed = false;
  if (c.control->kind == ControlKind::MultiLineEdit) {
    // The size passed counts the terminating zero, which std::string keeps beyond its capacity.
    // Longer text goes through the resize branch of EditCallback.
    changed = ImGui::InputTextMultiline("##edit", b.utf8.data(), b.utf8.capacity() + 1, size, flags,
                                        EditCallback, &ud);
    in.multiLineActive = ImGui::IsItemActive();
  } else {
    flags |= ImGuiInputTextFlags_AutoSelectAll;
    // A single-line field takes its height from the font and twice the padding, not from a size
    // argument. With a font of kFontPixels this makes it 2 pixels lower than the control; a very
    // low control gets no padding rather than a negative one.
    float padY = std::max(0.0f, (size.y - kFontPixels) / 2 - 1);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(3, padY));
    ImGui::SetNextItemWidth(size.x);
    changed = ImGui::InputText("##edit", b.utf8.data(), b.utf8.capacity() + 1, flags, EditCallback,
                               &ud);
    ImGui::PopStyleVar();
  }
  if (changed) e.UserText(i, FromUi(b.utf8));
}

// Draws one dialog from the engine's current state. Clicks are queued in v.pending and not passed
// on here, because the engine may run a procedure that opens another box, and that box needs an
// ImGui frame of its own.
void DrawDialog(DialogView& v, Inbox& in, bool active) {
  DialogEngine& e = v.engine;
  Rect r = e.ScreenRect();
  ImVec2 pos = PlaceInWindow(r);
  ImVec2 size(static_cast<float>(r.Width()), static_cast<float>(r.Height()));
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  if (active) ImGui::SetNextWindowFocus();
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                           ImGuiWindowFlags_NoScrollWithMouse;
  // An outer dialog stays visible but takes no mouse or keyboard input while another level is on
  // top.
  if (!active) flags |= ImGuiWindowFlags_NoInputs;
  char name[32];
  // The handle makes the name unique among open dialogs. Two Begin calls with one name would add
  // both dialogs' controls to the same ImGui window.
  std::snprintf(name, sizeof name, "##dialog%lx", static_cast<unsigned long>(e.handle()));
  ImGui::Begin(name, nullptr, flags);
  ImGui::PushID(v.serial);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  DrawWindowFrame(dl, pos, size, e.tmpl().captionBar, ToUi(e.Caption()));

  Point off = e.ClientOffset();
  ImU32 text = Rgb(0, 0, 0);
  // After the first frame this starts as true, so the focus is not pulled back to the first edit
  // control once the user has moved it.
  bool focusDone = !v.firstFrame;
  if (!active) in.multiLineActive = false;
  for (std::size_t i = 0; i < e.ControlCount(); ++i) {
    const ControlState& c = e.ControlAt(i);
    Rect cr = e.ControlRect(i);
    ImVec2 at(static_cast<float>(off.x + cr.left), static_cast<float>(off.y + cr.top));
    ImVec2 csize(static_cast<float>(cr.Width()), static_cast<float>(cr.Height()));
    // Items are placed relative to the window (at), while the draw list takes absolute positions
    // (screenAt). Mixing them up shifts a control by the dialog's own position.
    ImVec2 screenAt(pos.x + at.x, pos.y + at.y);
    std::string label = ToUi(c.text);
    // Separates controls that share a label, and the edit fields, which all use "##edit".
    ImGui::PushID(static_cast<int>(i));
    ImGui::SetCursorPos(at);
    switch (c.control->kind) {
      case ControlKind::Static:
        // Drawn, not an item: clicks on it reach the dialog, as on the host.
        dl->AddText(ImGui::GetFont(), kFontPixels, screenAt, text, label.c_str(), nullptr,
                    csize.x);
        break;
      case ControlKind::Picture:
        break;
      case ControlKind::GroupBox: {
        // The top line of the border runs through the middle of the caption's first line.
        float mid = screenAt.y + kFontPixels / 2;
        dl->AddRect(ImVec2(screenAt.x, mid), ImVec2(screenAt.x + csize.x, screenAt.y + csize.y),
                    Rgb(160, 160, 160));
        ImVec2 t = ImGui::CalcTextSize(label.c_str());
        ImVec2 tAt(screenAt.x + 6, screenAt.y);
        // Paints a gap in the border behind the caption, in the dialog's background colour and 2
        // pixels wider on both sides. Without a caption the line has to stay unbroken, so the
        // patch is left out.
        if (!label.empty()) {
          dl->AddRectFilled(ImVec2(tAt.x - 2, tAt.y), ImVec2(tAt.x + t.x + 2, tAt.y + t.y),
                            Rgb(240, 240, 240));
        }
        dl->AddText(tAt, text, label.c_str());
        break;
      }
      case ControlKind::RadioButton:
        // The mark shown comes from the engine. A click is just queued, and the next frame shows
        // whatever the engine made of it.
        if (ImGui::RadioButton(label.c_str(), c.check == BST_CHECKED) && active) {
          v.pending.push_back(PendingAction{false, i, {}});
        }
        break;
      case ControlKind::CheckBox: {
        // A throwaway copy: ImGui flips it on a click, but the engine's check state remains the
        // one that counts.
        bool checked = c.check == BST_CHECKED;
        if (ImGui::Checkbox(label.c_str(), &checked) && active) {
          v.pending.push_back(PendingAction{false, i, {}});
        }
        break;
      }
      case ControlKind::PushButton:
      case ControlKind::DefPushButton: {
        bool def = c.control->kind == ControlKind::DefPushButton;
        // The default button gets a thicker blue border. The two pushes must be undone under the
        // same condition after the button, or the style would leak into later controls.
        if (def) {
          ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
          ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.0f, 0.33f, 0.75f, 1));
        }
        if (ImGui::Button(label.c_str(), csize) && active) {
          v.pending.push_back(PendingAction{false, i, {}});
        }
        if (def) {
          ImGui::PopStyleColor();
          ImGui::PopStyleVar();
        }
        break;
      }
      case ControlKind::Edit:
      case ControlKind::MultiLineEdit: {
        bool focus = !focusDone && active;
        // The first edit control uses up the chance, even in a dialog that is not active. Nothing
        // is lost then, as firstFrame stays true until an active frame.
        focusDone = true;
        DrawEdit(v, i, csize, in, focus);
        break;
      }
    }
    ImGui::PopID();
  }

  // Tested after all controls have been submitted, since ImGui knows only then whether one of them
  // lies under the mouse.
  bool pressOnDialog =
      ImGui::IsWindowHovered() && ImGui::IsMouseClicked(0) && !ImGui::IsAnyItemHovered();
  if (active && pressOnDialog) {
    ImVec2 m = ImGui::GetIO().MousePos;
    // From frame coordinates to the dialog's client area. With pos.x = 100 and off.x = 3, a press
    // at x = 150 gives client x = 47.
    Point client{static_cast<int>(m.x - pos.x) - off.x, static_cast<int>(m.y - pos.y) - off.y};
    // Presses on the frame or caption bar are left out. The width loses the frame on both sides;
    // the height loses off.y at the top and one frame at the bottom.
    if (client.x >= 0 && client.y >= 0 && client.x < r.Width() - 2 * kDialogFrame &&
        client.y < r.Height() - off.y - kDialogFrame) {
      v.pending.push_back(PendingAction{true, 0, client});
    }
  }
  ImGui::PopID();
  ImGui::End();
  if (active) v.firstFrame = false;
}

// --- message boxes ---

struct BoxButton {
  // Never 0 in the tables below, because 0 stands for no answer yet in the box loop.
  int result;
  const char* labelUtf8;
};

// The low four bits of type choose the buttons, and any set not listed gives a single OK. The
// order matters: the first button is drawn as the default and is the answer to Enter.
std::vector<BoxButton> BoxButtons(unsigned type) {
  const char* ok = "OK";
  const char* cancel = reinterpret_cast<const char*>(u8"キャンセル");
  const char* yes = reinterpret_cast<const char*>(u8"はい(Y)");
  const char* no = reinterpret_cast<const char*>(u8"いいえ(N)");
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, ok}, {IDCANCEL, cancel}};
    case MB_YESNOCANCEL: return {{IDYES, yes}, {IDNO, no}, {IDCANCEL, cancel}};
    case MB_YESNO: return {{IDYES, yes}, {IDNO, no}};
    default: return {{IDOK, ok}};
  }
}

int CloseAnswer(unsigned type) { return BoxCloseAnswer(type); }

// Esc answers Cancel, or OK in a box with only that; a yes/no box takes no Esc.
int EscapeAnswer(unsigned type) { return (type & 0xF) == MB_YESNO ? 0 : CloseAnswer(type); }

struct BoxView {
  std::string textUtf8;
  std::string captionUtf8;
  unsigned type = 0;
  // Result of the pressed button, or 0 while none has been pressed; ShowMessageBox reads it after
  // each frame.
  int clicked = 0;
};

void DrawIcon(ImDrawList* dl, ImVec2 at, unsigned type) {
  ImU32 fill;
  const char* mark;
  switch (type & 0xF0) {
    case MB_ICONERROR: fill = Rgb(200, 30, 30); mark = "x"; break;
    case MB_ICONQUESTION: fill = Rgb(30, 80, 200); mark = "?"; break;
    case MB_ICONWARNING: fill = Rgb(230, 180, 0); mark = "!"; break;
    case MB_ICONINFORMATION: fill = Rgb(30, 80, 200); mark = "i"; break;
    // Leaves before fill and mark are read, as they have no value for other icon bits. DrawBox
    // still keeps the icon's space free in that case.
    default: return;
  }
  float r = kBoxIcon / 2.0f;
  ImVec2 centre(at.x + r, at.y + r);
  dl->AddCircleFilled(centre, r, fill, 24);
  ImFont* font = ImGui::GetFont();
  float px = kFontPixels * 2;
  ImVec2 t = font->CalcTextSizeA(px, FLT_MAX, 0, mark);
  dl->AddText(font, px, ImVec2(centre.x - t.x / 2, centre.y - t.y / 2), Rgb(255, 255, 255), mark);
}

// Works out the whole layout anew from the text each frame, so nothing has to be kept but the
// BoxView. The box is as wide as its widest part, and centred in the frame.
void DrawBox(BoxView& v, bool active) {
  std::vector<BoxButton> buttons = BoxButtons(v.type);
  bool icon = (v.type & 0xF0) != 0;
  // Must use the same wrap width as the AddText call below, or the measured height would not fit
  // the lines drawn.
  ImVec2 text = ImGui::CalcTextSize(v.textUtf8.c_str(), nullptr, false, kBoxTextWidth);
  float contentW = text.x + (icon ? kBoxIcon + kBoxMargin : 0);
  // Buttons with gaps of 6 between them: three take 3 * 75 + 2 * 6 = 237 pixels.
  float buttonsW = buttons.size() * kBoxButtonWidth + (buttons.size() - 1) * 6.0f;
  float captionW = ImGui::CalcTextSize(v.captionUtf8.c_str()).x + 40;
  float innerW = std::max({contentW, buttonsW, captionW, 120.0f});
  float contentH = std::max(text.y, icon ? static_cast<float>(kBoxIcon) : 0.0f);
  // The three margins in the height lie above the content, between content and buttons, and below
  // the buttons.
  ImVec2 size(innerW + 2 * (kBoxMargin + kDialogFrame),
              kDialogFrame * 2 + kDialogCaptionBar + kBoxMargin * 3 + contentH + kBoxButtonHeight);
  // Keeps the position below from going negative when the text is very long.
  size.x = std::min(size.x, static_cast<float>(kFrameWidth));
  size.y = std::min(size.y, static_cast<float>(kFrameHeight));
  ImVec2 pos((kFrameWidth - size.x) / 2, (kFrameHeight - size.y) / 2);

  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  if (active) ImGui::SetNextWindowFocus();
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground;
  if (!active) flags |= ImGuiWindowFlags_NoInputs;
  ImGui::Begin("##messagebox", nullptr, flags);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  DrawWindowFrame(dl, pos, size, true, v.captionUtf8);

  float top = pos.y + kDialogFrame + kDialogCaptionBar + kBoxMargin;
  float left = pos.x + kDialogFrame + kBoxMargin;
  if (icon) {
    DrawIcon(dl, ImVec2(left, top), v.type);
    left += kBoxIcon + kBoxMargin;
  }
  // Centres the text on the content's height. Next to the 32 pixel icon, a text 16 pixels high
  // starts 8 pixels down; a taller text starts at the top.
  float textTop = top + (contentH - text.y) / 2;
  dl->AddText(ImGui::GetFont(), kFontPixels, ImVec2(left, textTop), Rgb(0, 0, 0),
              v.textUtf8.c_str(), nullptr, kBoxTextWidth);

  // Relative to the window, as SetCursorPos expects, unlike left and top, which are absolute for
  // the draw list.
  float bx = (size.x - buttonsW) / 2;
  float by = size.y - kDialogFrame - kBoxMargin - kBoxButtonHeight;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    ImGui::SetCursorPos(ImVec2(bx + i * (kBoxButtonWidth + 6.0f), by));
    bool def = i == 0;
    if (def) {
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
      ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.0f, 0.33f, 0.75f, 1));
    }
    if (ImGui::Button(buttons[i].labelUtf8, ImVec2(kBoxButtonWidth, kBoxButtonHeight)) && active) {
      v.clicked = buttons[i].result;
    }
    if (def) {
      ImGui::PopStyleColor();
      ImGui::PopStyleVar();
    }
  }
  if (active && ((v.type & 0xF) == MB_YESNO || (v.type & 0xF) == MB_YESNOCANCEL)) {
    // The false turns key repeat off, so a held key counts once. These keys are tested after the
    // buttons and win over a click in the same frame.
    if (ImGui::IsKeyPressed(SDL_SCANCODE_Y, false)) v.clicked = IDYES;
    if (ImGui::IsKeyPressed(SDL_SCANCODE_N, false)) v.clicked = IDNO;
  }
  ImGui::End();
}

// A box when there is no window to draw in (before the main window exists):
// the host's own message box.
int HostMessageBox(const std::string& text, const std::string& caption, unsigned type) {
  std::vector<BoxButton> buttons = BoxButtons(type);
  // The SDL structure keeps bare pointers into these strings and into data, so they have to live
  // until the box has returned.
  std::string textUtf8 = ToUi(text);
  std::string captionUtf8 = ToUi(caption);
  std::vector<SDL_MessageBoxButtonData> data;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    Uint32 flags = 0;
    if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // For a yes/no box EscapeAnswer is 0, which matches no button, so none of them gets the Esc
    // key.
    if (buttons[i].result == EscapeAnswer(type)) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    data.push_back(SDL_MessageBoxButtonData{flags, buttons[i].result, buttons[i].labelUtf8});
  }
  SDL_MessageBoxData box{};
  box.flags = (type & 0xF0) == MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
              : (type & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                : SDL_MESSAGEBOX_INFORMATION;
  box.title = captionUtf8.c_str();
  box.message = textUtf8.c_str();
  box.numbuttons = static_cast<int>(data.size());
  box.buttons = data.data();
  // Opened before the check: a signal that came earlier is seen by EndRequested, a later one finds
  // the scope in place. In the other order, one arriving between the two would be missed by both.
  HostBoxScope endable;
  // Asked to end already: nobody waits for this box.
  if (EndRequested()) return CloseAnswer(type);
  int answer = 0;
  // SDL reports failure by a non-zero return, and a box closed without a button by the id -1. Both
  // end in the close answer, with the text written to stderr in case it was never seen.
  if (SDL_ShowMessageBox(&box, &answer) != 0 || answer <= 0) {
    if (EndRequested()) return CloseAnswer(type);  // its helper was ended
    std::fprintf(stderr, "%s: %s\n", captionUtf8.c_str(), textUtf8.c_str());
    return CloseAnswer(type);
  }
  return answer;
}

// --- the back end ---

class ImGuiDialogs : public DialogBackend {
 public:
  ~ImGuiDialogs() override { ui::ResetInboxes(); }

  int ShowMessageBox(Handle owner, const std::string& text, const std::string& caption,
                     unsigned type) override {
    if (HeadlessDriver()) {
      // Nobody can press a button here; the box is written out and closed.
      std::fprintf(stderr, "%s: %s\n", ToUi(caption).c_str(), ToUi(text).c_str());
      return CloseAnswer(type);
    }
    // A successful Begin is paired with the End in LevelGuard::Release. When it fails there is no
    // window to draw in.
    if (!ui_->Begin()) return HostMessageBox(text, caption, type);
    BoxView view{ToUi(text), ToUi(caption), type, 0};
    Inbox in;
    Level level{&in, [&view](bool active) { DrawBox(view, active); }};
    Push(level);
    // Declared after view, in and level, so it is destroyed before them: the stacks hold pointers
    // to these locals and must drop them first.
    LevelGuard guard{this};
    int answer = 0;
    bool closed = false;
    while (answer == 0) {
      sdl::PumpEvents();
      if (in.close) {
        answer = CloseAnswer(type);
        closed = true;
        break;
      }
      for (WParam key : in.keys) {
        if (key == static_cast<WParam>(VK_RETURN)) answer = BoxButtons(type).front().result;
        if (key == VK_ESCAPE && EscapeAnswer(type) != 0) answer = EscapeAnswer(type);
        if (answer != 0) break;
      }
      in.keys.clear();
      if (answer != 0) break;
      DrawFrame();
      // Read straight after drawing, so a click ends the loop without another wait.
      answer = view.clicked;
      if (answer == 0) Wait(in);
    }
    guard.Release();
    // The close request ended just the box. It is posted again, after the level has been left, so
    // that the main window gets one too.
    if (closed) PostMessage(kMainWindow, WM_CLOSE, 0, 0);
    return answer;
  }

  void RunDialog(DialogEngine& engine) override {
    if (engine.Ended()) return;
    if (!ui_->Begin()) {
      SDL_Log("dialogs: no window to show dialog %d in", engine.tmpl().resourceId);
      // Marks the dialog as ended, so that the engine does not stay open with nobody able to
      // answer it.
      engine.End(-1);
      return;
    }
    if (HeadlessDriver() && !warnedHeadless_) {
      warnedHeadless_ = true;
      SDL_Log("dialogs: dialog %d waits for input the video driver cannot give",
              engine.tmpl().resourceId);
    }
    DialogView view(engine);
    static int dialogsShown = 0;
    view.serial = ++dialogsShown;
    Inbox in;
    Level level{&in, [&view, &in](bool active) { DrawDialog(view, in, active); }};
    Push(level);
    LevelGuard guard{this};
    bool hasEdit = false;
    for (std::size_t i = 0; i < engine.ControlCount(); ++i) {
      hasEdit = hasEdit || IsEditKind(engine.ControlAt(i).control->kind);
    }
    // An outer dialog may already have text input on. Remembering this keeps the inner one from
    // switching it off on leaving.
    bool textInput = SDL_IsTextInputActive();
    if (hasEdit) SDL_StartTextInput();
    while (!engine.Ended()) {
      sdl::PumpEvents();
      if (in.close) {
        in.close = false;
        engine.HostClose();
        break;
      }
      std::vector<WParam> keys;
      // Taken out before the walk, because a key may run a procedure that pumps events; new keys
      // then go to the emptied list and wait for the next round.
      keys.swap(in.keys);
      for (WParam key : keys) engine.Key(key);
      engine.Poll();
      // A key or the poll may have ended the dialog, in which case no further frame is drawn.
      if (engine.Ended()) break;
      DrawFrame();
      // Only now, with no ImGui frame open: a procedure may open a box.
      std::vector<PendingAction> actions;
      actions.swap(view.pending);
      for (const PendingAction& a : actions) {
        if (a.mouseDown) {
          engine.MouseDown(a.client);
        } else {
          engine.Click(a.index);
        }
      }
      if (!engine.Ended()) Wait(in);
    }
    if (hasEdit && !textInput) SDL_StopTextInput();
  }

  void SetCursor(Point p) override {
    SDL_Window* window = sdl::MainWindow();
    SDL_Renderer* renderer = sdl::Renderer();
    // The place is kept together with the mouse position noted around the move, so that Cursor can
    // tell whether the mouse has reported anything new.
    warped_ = p;
    haveWarp_ = true;
    if (!window || !renderer) {
      SDL_WarpMouseGlobal(p.x, p.y);
      SDL_GetGlobalMouseState(&beforeWarp_.x, &beforeWarp_.y);
      return;
    }
    SDL_GetMouseState(&beforeWarp_.x, &beforeWarp_.y);
    Point origin = ClientToScreen(kMainWindow, Point{0, 0});
    // The renderer may scale the 640 x 480 frame, so the client position is converted to window
    // coordinates. With the client area's origin at (100, 50), the screen point (420, 290) is
    // (320, 240), the middle of the frame.
    int wx = 0, wy = 0;
    SDL_RenderLogicalToWindow(renderer, static_cast<float>(p.x - origin.x),
                              static_cast<float>(p.y - origin.y), &wx, &wy);
    SDL_WarpMouseInWindow(window, wx, wy);
  }

  Point Cursor() override {
    SDL_Window* window = sdl::MainWindow();
    SDL_Renderer* renderer = sdl::Renderer();
    Point now{};
    if (!window || !renderer) {
      SDL_GetGlobalMouseState(&now.x, &now.y);
    } else {
      SDL_GetMouseState(&now.x, &now.y);
    }
    // The host moves the pointer a little later than asked; until the mouse
    // reports something new, the place asked for stands.
    if (haveWarp_ && now.x == beforeWarp_.x && now.y == beforeWarp_.y) return warped_;
    // The first differing report ends the override, and from then on the real position is
    // returned.
    haveWarp_ = false;
    if (!window || !renderer) return now;
    float lx = 0, ly = 0;
    // The reverse of the conversion in SetCursor: window to frame coordinates, then to the screen
    // by adding the client area's origin.
    SDL_RenderWindowToLogical(renderer, now.x, now.y, &lx, &ly);
    Point origin = ClientToScreen(kMainWindow, Point{0, 0});
    return Point{static_cast<int>(lx) + origin.x, static_cast<int>(ly) + origin.y};
  }

 private:
  // One open box or dialog. The inbox is borrowed from the modal loop that opened it, and draw
  // refers to that loop's locals.
  struct Level {
    Inbox* inbox;
    std::function<void(bool active)> draw;
  };

  // Leaves a modal level, also when a procedure throws out of it.
  struct LevelGuard {
    ImGuiDialogs* self;
    ~LevelGuard() { Release(); }
    void Release() {
      // Makes a second call harmless: ShowMessageBox releases early, and the destructor then finds
      // nothing left to do.
      if (!self) return;
      self->Pop();
      self->ui_->End();
      self = nullptr;
    }
  };

  // Keeps levels_ and the inbox stack in step. Both are stacks, so levels must be left in the
  // reverse order of opening, which nested modal loops do by themselves.
  void Push(Level& level) {
    levels_.push_back(&level);
    ui::PushInbox(*level.inbox);
  }

  void Pop() {
    levels_.pop_back();
    ui::PopInbox();
  }

  // Every open level is drawn, outermost first; only the innermost takes input.
  void DrawFrame() {
    ui_->Frame(look_, [this] {
      // With two levels open, the one at index 0 is drawn inactive and the one at index 1 active,
      // on top of it.
      for (std::size_t i = 0; i < levels_.size(); ++i) levels_[i]->draw(i + 1 == levels_.size());
    });
  }

  void Wait(Inbox& in) {
    // Fresh input restarts the count, which brings back the short waits.
    if (in.activity) {
      in.activity = false;
      quietFrames_ = 0;
    }
    ++quietFrames_;
    GetWindowBackend().WaitEvents(quietFrames_ < kBusyFrames ? kFrameWaitMs : kIdleWaitMs);
  }

  std::shared_ptr<ui::Session> ui_ = ui::Session::Shared();
  const ui::Look look_ = MakeLook();
  std::vector<Level*> levels_;
  // Shared by all open levels, so a box opened from a dialog carries on with that dialog's count.
  int quietFrames_ = 0;
  bool warnedHeadless_ = false;
  Point warped_{};
  Point beforeWarp_{};
  bool haveWarp_ = false;
};

}  // namespace

std::unique_ptr<DialogBackend> MakeImGuiDialogs() { return std::make_unique<ImGuiDialogs>(); }

}  // namespace plat
