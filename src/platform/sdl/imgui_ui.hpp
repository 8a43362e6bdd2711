#pragma once
// What the modal UIs drawn with Dear ImGui (message boxes and dialogs, the
// file choosers) share: one ImGui context and font atlas for the program, the
// SDL bindings of the outermost modal loop, and the routing of host events to
// the innermost loop. Only the SDL platform layer includes this.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "imgui.h"
#include "platform/types.hpp"

namespace plat::ui {

// Every dialog resource and message box of the program asks for the
// proportional face ("ＭＳ Ｐゴシック"); IPAPGothic stands in for it.
inline constexpr float kFontPixels = 12.0f;  // 9 points at 96 dpi

// Drivers that deliver no input: nobody can answer there.
bool HeadlessDriver();

// CP932 of the program to UTF-8 for ImGui; ImGui's lines end in LF only.
std::string ToUi(std::string_view cp932);
std::string FromUi(std::string_view utf8);

// Events of the running modal level: what the routing took for it.
struct Inbox {
  bool activity = false;  // any event since the last look
  bool close = false;
  std::vector<WParam> keys;  // Enter and Esc, handled by the loop, not by ImGui
  bool multiLineActive = false;  // Enter then makes a new line instead
};

// Takes one host event for the inbox or ImGui; true when it consumed it.
bool RouteEvent(Inbox& in, const SDL_Event& e);

// The innermost modal level takes the host events; popping hands them back
// to the level around it, or to the program after the outermost.
void PushInbox(Inbox& in);
void PopInbox();
// Forgets every level (a back end going away).
void ResetInboxes();

// How one modal UI looks: set on the shared context for each of its frames.
struct Look {
  ImGuiStyle style;
  bool cursorChanges = true;  // ImGui may change the mouse cursor
};

// One ImGui context for as long as a back end holds it (its font atlas is
// costly to build); the SDL bindings are set up for each outermost modal
// loop, so no texture outlives the renderer that made it.
class Session {
 public:
  // The program's one session, made when the first holder asks.
  static std::shared_ptr<Session> Shared();

  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // False when there is no window to draw in. Nested calls only count.
  bool Begin();
  void End();

  // One frame: the layers over the last game frame, then shown.
  void Frame(const Look& look, const std::function<void()>& drawLayers);

 private:
  void CreateContext();

  ImGuiContext* ctx_ = nullptr;
  ImGuiContext* previous_ = nullptr;
  ImVector<ImWchar> ranges_;
  int depth_ = 0;
  bool wasHidden_ = false;
  int cursorShown_ = SDL_ENABLE;
  bool textInput_ = false;
};

}  // namespace plat::ui
