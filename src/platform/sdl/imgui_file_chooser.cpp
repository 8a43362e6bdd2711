// The file choosers drawn with Dear ImGui inside the main window, over the
// last presented frame, in a modal loop of their own. They keep an ImGui
// context of their own, so they can open whatever else is on the screen.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_impl_sdl.h"
#include "imgui_impl_sdlrenderer.h"
#include "platform/file_chooser.hpp"
#include "platform/presenter.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"

namespace plat {
namespace {

constexpr const char* kFontFile = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
constexpr float kFontPixels = 12.0f;
constexpr float kWidth = 600.0f;
constexpr float kHeight = 420.0f;
constexpr int kFrameWaitMs = 16;

bool HeadlessDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

std::string Ui(const std::string& cp932) { return Cp932ToUtf8(cp932); }
const char* U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Enter, Esc and the close button belong to the chooser, not to ImGui.
struct Inbox {
  bool close = false;
  bool enter = false;
  bool escape = false;
};

bool Hook(Inbox& in, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      in.close = true;
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        in.close = true;
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) return true;
      ImGui_ImplSDL2_ProcessEvent(&e);
      return false;
    case SDL_KEYDOWN:
      if (!e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
        in.escape = true;
        return true;
      }
      if (!e.key.repeat && (e.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                            e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER)) {
        in.enter = true;
        return true;
      }
      ImGui_ImplSDL2_ProcessEvent(&e);
      return true;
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

// What the drawing keeps between frames.
struct View {
  explicit View(FileChooser& c) : chooser(c) {}
  FileChooser& chooser;
  char name[1024] = {};
  std::string nameSeen;  // the chooser's name the field last took
  int selected = -1;
  std::string folderSeen;

  // The field follows the chooser when the chooser changed the name itself.
  void SyncName() {
    if (chooser.Name() == nameSeen) return;
    nameSeen = chooser.Name();
    std::snprintf(name, sizeof name, "%s", Ui(nameSeen).c_str());
  }
  void TakeName() {
    const std::string typed = Utf8ToCp932(name);
    if (typed != chooser.Name()) chooser.SetName(typed);
    nameSeen = chooser.Name();
  }
};

void Draw(View& v) {
  FileChooser& c = v.chooser;
  if (c.Folder() != v.folderSeen) {
    v.folderSeen = c.Folder();
    v.selected = -1;
  }
  v.SyncName();
  const ImVec2 pos((kFrameWidth - kWidth) / 2, (kFrameHeight - kHeight) / 2);
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
  ImGui::SetNextWindowFocus();
  const std::string title = Ui(c.Title()) + "##filechooser";
  ImGui::Begin(title.c_str(), nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoSavedSettings);
  const bool asking = c.AskingOverwrite();
  if (asking) ImGui::BeginDisabled();

  ImGui::TextUnformatted(U8(u8"場所:"));
  ImGui::SameLine();
  if (ImGui::SmallButton(U8(u8"上へ"))) c.GoUp();
  ImGui::SameLine();
  ImGui::TextUnformatted(Ui(c.Folder()).c_str());

  const float listHeight = kHeight - 150;
  if (ImGui::BeginListBox("##entries", ImVec2(-1, listHeight))) {
    const auto& entries = c.Entries();
    for (std::size_t i = 0; i < entries.size() && !c.Ended(); ++i) {
      const std::string label =
          (entries[i].folder ? "[" + Ui(entries[i].name) + "]" : Ui(entries[i].name)) + "##" + std::to_string(i);
      if (ImGui::Selectable(label.c_str(), v.selected == static_cast<int>(i),
                            ImGuiSelectableFlags_AllowDoubleClick)) {
        v.selected = static_cast<int>(i);
        if (ImGui::IsMouseDoubleClicked(0)) {
          c.OpenEntry(i);
          break;  // the list may have changed
        }
        c.SelectEntry(i);
      }
    }
    ImGui::EndListBox();
  }

  ImGui::TextUnformatted(U8(u8"ファイル名:"));
  ImGui::SameLine(110);
  ImGui::SetNextItemWidth(-1);
  if (ImGui::InputText("##name", v.name, sizeof v.name)) v.TakeName();

  ImGui::TextUnformatted(U8(u8"ファイルの種類:"));
  ImGui::SameLine(110);
  ImGui::SetNextItemWidth(-1);
  const auto& filters = c.Filters();
  const std::string current = c.FilterIndex() < filters.size() ? Ui(filters[c.FilterIndex()].description) : "";
  if (ImGui::BeginCombo("##filter", current.c_str())) {
    for (std::size_t i = 0; i < filters.size(); ++i) {
      const std::string label = Ui(filters[i].description) + "##f" + std::to_string(i);
      if (ImGui::Selectable(label.c_str(), i == c.FilterIndex())) c.SetFilter(i);
    }
    ImGui::EndCombo();
  }

  if (!c.Notice().empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.75f, 0.1f, 0.1f, 1));
    ImGui::TextWrapped("%s", Ui(c.Notice()).c_str());
    ImGui::PopStyleColor();
  } else {
    ImGui::NewLine();
  }

  ImGui::SetCursorPosX(kWidth - 2 * 90 - 20);
  if (ImGui::Button(c.IsSave() ? U8(u8"保存") : U8(u8"開く"), ImVec2(90, 0))) {
    v.TakeName();
    c.Accept();
  }
  ImGui::SameLine();
  if (ImGui::Button(U8(u8"キャンセル"), ImVec2(90, 0))) c.Cancel();
  if (asking) ImGui::EndDisabled();
  ImGui::End();

  if (c.AskingOverwrite()) {
    ImGui::SetNextWindowPos(ImVec2(pos.x + 60, pos.y + kHeight / 2 - 50));
    ImGui::SetNextWindowSize(ImVec2(kWidth - 120, 100));
    ImGui::SetNextWindowFocus();
    ImGui::Begin(U8(u8"上書きの確認##overwrite"), nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextWrapped("%s", Ui(c.Question()).c_str());
    if (ImGui::Button(U8(u8"はい(Y)"), ImVec2(90, 0)) || ImGui::IsKeyPressed(SDL_SCANCODE_Y, false)) {
      c.AnswerOverwrite(true);
    }
    ImGui::SameLine();
    if (ImGui::Button(U8(u8"いいえ(N)"), ImVec2(90, 0)) || ImGui::IsKeyPressed(SDL_SCANCODE_N, false)) {
      c.AnswerOverwrite(false);
    }
    ImGui::End();
  }
}

class ImGuiFileChooser : public FileChooserBackend {
 public:
  ~ImGuiFileChooser() override {
    if (ctx_) ImGui::DestroyContext(ctx_);
  }

  void RunFileChooser(FileChooser& c) override {
    SDL_Window* window = sdl::MainWindow();
    SDL_Renderer* renderer = sdl::Renderer();
    if (HeadlessDriver() || !window || !renderer) {
      // Nobody can answer here: the chooser is cancelled.
      std::fprintf(stderr, "%s: no window to choose a file in\n", Ui(c.Title()).c_str());
      c.Cancel();
      return;
    }
    ImGuiContext* previous = ImGui::GetCurrentContext();
    if (!ctx_) CreateContext();
    ImGui::SetCurrentContext(ctx_);
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(renderer);
    const int cursorShown = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    const bool textInput = SDL_IsTextInputActive();
    SDL_StartTextInput();
    Inbox in;
    sdl::SetEventHook([&in](const SDL_Event& e) { return Hook(in, e); });

    View view(c);
    while (!c.Ended()) {
      sdl::PumpEvents();
      if (in.close) {
        c.HostClose();
        break;
      }
      if (in.escape) {
        in.escape = false;
        if (c.AskingOverwrite()) {
          c.AnswerOverwrite(false);
        } else {
          c.Cancel();
        }
      }
      if (in.enter) {
        in.enter = false;
        if (c.AskingOverwrite()) {
          c.AnswerOverwrite(true);
        } else {
          view.TakeName();
          c.Accept();
        }
      }
      c.Poll();
      if (c.Ended()) break;
      Frame(renderer, [&view] { Draw(view); });
      if (!c.Ended()) GetWindowBackend().WaitEvents(kFrameWaitMs);
    }

    sdl::SetEventHook(nullptr);
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    if (!textInput) SDL_StopTextInput();
    SDL_ShowCursor(cursorShown);
    ImGui::SetCurrentContext(previous);
    sdl::DrawLastFrame();
    SDL_RenderPresent(renderer);
  }

 private:
  template <class DrawFn>
  void Frame(SDL_Renderer* renderer, DrawFn draw) {
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(kFrameWidth), static_cast<float>(kFrameHeight));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    if (io.MousePos.x > -1e30f) {
      float x = 0, y = 0;
      SDL_RenderWindowToLogical(renderer, static_cast<int>(io.MousePos.x), static_cast<int>(io.MousePos.y), &x, &y);
      io.MousePos = ImVec2(x, y);
    }
    ImGui::NewFrame();
    draw();
    ImGui::Render();
    sdl::DrawLastFrame();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    SDL_RenderPresent(renderer);
  }

  void CreateContext() {
    ctx_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    if (std::FILE* f = std::fopen(kFontFile, "rb")) {
      std::fclose(f);
      ImFontGlyphRangesBuilder builder;
      builder.AddRanges(io.Fonts->GetGlyphRangesJapanese());
      static const ImWchar halfWidth[] = {0xFF61, 0xFF9F, 0};
      builder.AddRanges(halfWidth);
      builder.BuildRanges(&ranges_);
      ImFontConfig cfg;
      cfg.OversampleH = 1;
      cfg.OversampleV = 1;
      cfg.PixelSnapH = true;
      io.Fonts->AddFontFromFileTTF(kFontFile, kFontPixels, &cfg, ranges_.Data);
    } else {
      io.Fonts->AddFontDefault();
    }
  }

  ImGuiContext* ctx_ = nullptr;
  ImVector<ImWchar> ranges_;
};

}  // namespace

std::unique_ptr<FileChooserBackend> MakeImGuiFileChooser() { return std::make_unique<ImGuiFileChooser>(); }

}  // namespace plat
