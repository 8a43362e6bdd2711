// The ImGui context, font atlas and event routing shared by the modal UIs.
#include "platform/sdl/imgui_ui.hpp"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>

#include "imgui_impl_sdl.h"
#include "imgui_impl_sdlrenderer.h"
#include "platform/input.hpp"
#include "platform/presenter.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"

namespace plat::ui {
namespace {

constexpr const char* kFontFile = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";

// Every character CP932 can encode, so typed and stored texts all show.
void BuildGlyphRanges(ImFontAtlas* atlas, ImVector<ImWchar>* ranges) {
  // Builds a string of CP932 codes, converts it to UTF-8 and lets the builder turn its characters
  // into ranges, on top of ImGui's own Japanese set.
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(atlas->GetGlyphRangesJapanese());
  std::string all;
  for (int c = 0x20; c <= 0xDF; ++c) {
    // Single bytes: 0x20 to 0x7E is the ASCII part and 0xA1 to 0xDF the half-width katakana; the
    // codes between them are no single characters to show.
    if (c < 0x7F || c >= 0xA1) all += static_cast<char>(c);
  }
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      // 0x7F is never a trail byte in CP932. Each lead byte therefore adds 188 pairs: 0x40 to 0xFC
      // is 189 values, less this one.
      if (trail == 0x7F) continue;
      all += static_cast<char>(lead);
      all += static_cast<char>(trail);
    }
  }
  std::string utf8 = Cp932ToUtf8(all);
  builder.AddText(utf8.c_str(), utf8.c_str() + utf8.size());
  builder.BuildRanges(ranges);
}

// The ImGui renderer resets the viewport, losing the letterbox offset of a
// scaled full screen; the drawing is moved by it.
void Translate(ImDrawData* data, ImVec2 by) {
  // Vertices and clip rectangles must move together, or the shapes would be cut off at their old
  // place. ClipRect holds two corners, not a size: moved by 10, a clip from x = 20 to 620 runs
  // from 30 to 630.
  for (int n = 0; n < data->CmdListsCount; ++n) {
    ImDrawList* list = data->CmdLists[n];
    for (ImDrawVert& v : list->VtxBuffer) {
      v.pos.x += by.x;
      v.pos.y += by.y;
    }
    for (ImDrawCmd& cmd : list->CmdBuffer) {
      cmd.ClipRect.x += by.x;
      cmd.ClipRect.y += by.y;
      cmd.ClipRect.z += by.x;
      cmd.ClipRect.w += by.y;
    }
  }
}

// Innermost last.
std::vector<Inbox*>& Inboxes() {
  static std::vector<Inbox*> inboxes;
  return inboxes;
}

// The hook holds a pointer to one inbox, so this must run again after every push or pop.
void HookInnermost() {
  if (Inboxes().empty()) {
    sdl::SetEventHook(nullptr);
    return;
  }
  Inbox* in = Inboxes().back();
  sdl::SetEventHook([in](const SDL_Event& e) { return RouteEvent(*in, e); });
}

}  // namespace

bool HeadlessDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // No driver at all, before video is up, counts as headless too.
  return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

std::string ToUi(std::string_view cp932) {
  std::string utf8 = Cp932ToUtf8(cp932);
  // Removing single bytes is sound in UTF-8: no byte of a multi-byte character has the value of
  // '\r'.
  utf8.erase(std::remove(utf8.begin(), utf8.end(), '\r'), utf8.end());
  return utf8;
}

std::string FromUi(std::string_view utf8) { return Utf8ToCp932(utf8); }

// The result decides who else sees the event: true ends its way here, false lets the host turn it
// into a message for the program.
bool RouteEvent(Inbox& in, const SDL_Event& e) {
  in.activity = true;
  switch (e.type) {
    case SDL_QUIT:
      in.close = true;
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        in.close = true;
        return true;
      }
      // The loop redraws every frame; showing the bare frame would flicker.
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) return true;
      ImGui_ImplSDL2_ProcessEvent(&e);
      return false;  // focus and moves still reach the program
    case SDL_KEYDOWN: {
      SDL_Scancode code = e.key.keysym.scancode;
      if (code == SDL_SCANCODE_ESCAPE) {
        // Kept from ImGui, which would revert the edit being typed.
        if (!e.key.repeat) in.keys.push_back(VK_ESCAPE);
        return true;
      }
      // Repeats of a held Enter are consumed but not queued, so one press gives one answer. While
      // a multi-line field is active, Enter goes on to ImGui as an ordinary key.
      if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && !in.multiLineActive) {
        if (!e.key.repeat) in.keys.push_back(static_cast<WParam>(VK_RETURN));
        return true;
      }
      ImGui_ImplSDL2_ProcessEvent(&e);
      return true;
    }
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      ImGui_ImplSDL2_ProcessEvent(&e);
      return true;
    default:
      return false;
  }
}

void PushInbox(Inbox& in) {
  // Only the pointer is kept: the caller's inbox must live until it is popped.
  Inboxes().push_back(&in);
  HookInnermost();
}

void PopInbox() {
  if (!Inboxes().empty()) Inboxes().pop_back();
  HookInnermost();
}

void ResetInboxes() {
  Inboxes().clear();
  sdl::SetEventHook(nullptr);
}

std::shared_ptr<Session> Session::Shared() {
  // A weak pointer does not keep the session alive: it goes with its last holder, and the next
  // call makes a new one with a new font atlas.
  static std::weak_ptr<Session> shared;
  std::shared_ptr<Session> session = shared.lock();
  if (!session) {
    session = std::make_shared<Session>();
    shared = session;
  }
  return session;
}

Session::~Session() {
  if (ctx_) ImGui::DestroyContext(ctx_);
}

bool Session::Begin() {
  SDL_Window* window = sdl::MainWindow();
  SDL_Renderer* renderer = sdl::Renderer();
  if (!window || !renderer) return false;
  // Only the outermost call sets things up: depth 0 becomes 1 and goes on, while a nested call
  // makes it 2 and returns.
  if (depth_++ > 0) return true;
  // Read before CreateContext, which makes the new context current.
  previous_ = ImGui::GetCurrentContext();
  if (!ctx_) CreateContext();
  ImGui::SetCurrentContext(ctx_);
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  ImGui_ImplSDLRenderer_Init(renderer);
  wasHidden_ = (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) == 0;
  if (wasHidden_) SDL_ShowWindow(window);
  cursorShown_ = SDL_ShowCursor(SDL_QUERY);
  SDL_ShowCursor(SDL_ENABLE);
  textInput_ = SDL_IsTextInputActive();
  return true;
}

void Session::End() {
  // Counts back: 2 to 1 returns, 1 to 0 takes the bindings down. A call at depth 0 does nothing.
  if (depth_ == 0 || --depth_ > 0) return;
  // Both shutdowns work on the current context, so the previous one is put back only at the end.
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  if (textInput_) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
  SDL_ShowCursor(cursorShown_);
  if (wasHidden_ && sdl::MainWindow()) {
    SDL_HideWindow(sdl::MainWindow());
  } else {
    // Shows the game frame again without the dialog drawn over it.
    RepresentLastFrame();
  }
  ImGui::SetCurrentContext(previous_);
  previous_ = nullptr;
}

void Session::Frame(const Look& look, const std::function<void()>& drawLayers) {
  SDL_Renderer* renderer = sdl::Renderer();
  if (!renderer) return;
  // Nested UIs share the context but may differ in look, so the style is set anew for each frame.
  ImGui::GetStyle() = look.style;
  ImGuiIO& io = ImGui::GetIO();
  if (look.cursorChanges) {
    io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
  } else {
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
  }
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The renderer shows the frame at 640 x 480 logical pixels, scaled in full
  // screen: ImGui works in those pixels.
  io.DisplaySize = ImVec2(static_cast<float>(kFrameWidth), static_cast<float>(kFrameHeight));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  // -FLT_MAX is ImGui's mark for no mouse position and must not be converted. Otherwise window
  // pixels become frame pixels: at 1920 x 1440, scale 3, the point (960, 720) becomes (320, 240).
  if (io.MousePos.x != -FLT_MAX) {
    float x = 0, y = 0;
    SDL_RenderWindowToLogical(renderer, static_cast<int>(io.MousePos.x),
                              static_cast<int>(io.MousePos.y), &x, &y);
    io.MousePos = ImVec2(x, y);
  }
  ImGui::NewFrame();
  drawLayers();
  ImGui::Render();

  SDL_Rect view{};
  // Read before ImGui's renderer runs, since that resets the viewport this offset comes from.
  SDL_RenderGetViewport(renderer, &view);
  sdl::DrawLastFrame();
  ImDrawData* data = ImGui::GetDrawData();
  if (data && (view.x != 0 || view.y != 0)) Translate(data, ImVec2(view.x, view.y));
  ImGui_ImplSDLRenderer_RenderDrawData(data);
  SDL_RenderPresent(renderer);
}

void Session::CreateContext() {
  ctx_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  if (std::FILE* f = std::fopen(kFontFile, "rb")) {
    // The file is opened only to see that it is there; AddFontFromFileTTF opens it again by name.
    std::fclose(f);
    BuildGlyphRanges(io.Fonts, &ranges_);
    ImFontConfig cfg;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = true;
    // The atlas keeps the pointer to the ranges and reads them when it is built later, which is
    // why they are a member and not a local.
    io.Fonts->AddFontFromFileTTF(kFontFile, kFontPixels, &cfg, ranges_.Data);
  } else {
    SDL_Log("ui: %s is missing; Japanese text will not show", kFontFile);
    io.Fonts->AddFontDefault();
  }
}

}  // namespace plat::ui
