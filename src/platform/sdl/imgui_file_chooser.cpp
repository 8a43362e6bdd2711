// The file choosers drawn with Dear ImGui inside the main window, over the
// last presented frame, in a modal loop of their own.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "imgui.h"
#include "platform/file_chooser.hpp"
#include "platform/input.hpp"
#include "platform/presenter.hpp"
#include "platform/sdl/imgui_ui.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/window.hpp"

namespace plat {
namespace {

using ui::ToUi;

constexpr float kWidth = 600.0f;
constexpr float kHeight = 420.0f;
// Upper limit on the wait between two passes of the loop: an idle chooser redraws about 60 times a
// second, and an event ends the wait sooner.
constexpr int kFrameWaitMs = 16;

const char* U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// What the drawing keeps between frames.
struct View {
  explicit View(FileChooser& c) : chooser(c) {}
  FileChooser& chooser;
  char name[1024] = {};
  std::string nameSeen;  // the chooser's name the field last took
  int selected = -1;
  std::string folderSeen;
  // Counts choosers shown: each gets ids of its own, so that a name field
  // still active from the last chooser never lends this one its text.
  int serial = 0;

  // The field follows the chooser when the chooser changed the name itself.
  void SyncName() {
    // The comparison is with the name last taken, not with the field, so a name the chooser left
    // alone never overwrites what is being typed.
    if (chooser.Name() == nameSeen) return;
    nameSeen = chooser.Name();
    std::snprintf(name, sizeof name, "%s", ToUi(nameSeen).c_str());
  }
  // Hands the field's text to the chooser, then reads the name back. Whatever the chooser made of
  // the text counts as seen, so the next SyncName leaves the field and its cursor alone.
  void TakeName() {
    const std::string typed = ui::FromUi(name);
    if (typed != chooser.Name()) chooser.SetName(typed);
    nameSeen = chooser.Name();
  }
};

// Draws one frame and acts on the widgets as it goes: a click calls the chooser at once, so its
// folder, entries or question can change between two lines here.
void Draw(View& v) {
  FileChooser& c = v.chooser;
  // The selection is an index into the entries of one folder, so it means nothing once the folder
  // changes.
  if (c.Folder() != v.folderSeen) {
    v.folderSeen = c.Folder();
    v.selected = -1;
  }
  v.SyncName();
  // Centred in the 640 x 480 frame: (640 - 600) / 2 = 20 and (480 - 420) / 2 = 30.
  const ImVec2 pos((kFrameWidth - kWidth) / 2, (kFrameHeight - kHeight) / 2);
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
  ImGui::SetNextWindowFocus();
  const std::string title = ToUi(c.Title()) + "##filechooser";
  ImGui::Begin(title.c_str(), nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoSavedSettings);
  ImGui::PushID(v.serial);
  // Kept for the whole window because a button below may raise the question. BeginDisabled and
  // EndDisabled must pair up, so both go by the value from the start.
  const bool asking = c.AskingOverwrite();
  if (asking) ImGui::BeginDisabled();

  ImGui::TextUnformatted(U8(u8"場所:"));
  ImGui::SameLine();
  if (ImGui::SmallButton(U8(u8"上へ"))) c.GoUp();
  ImGui::SameLine();
  ImGui::TextUnformatted(ToUi(c.Location()).c_str());

  const float listHeight = kHeight - 150;
  if (ImGui::BeginListBox("##entries", ImVec2(-1, listHeight))) {
    const auto& entries = c.Entries();
    for (std::size_t i = 0; i < entries.size() && !c.Ended(); ++i) {
      // Folders in brackets; the id after "##" keeps equal names apart.
      std::string label = entries[i].folder ? "[" : "";
      label.append(ToUi(entries[i].name)).append(entries[i].folder ? "]" : "");
      label.append("##").append(std::to_string(i));
      // With AllowDoubleClick the row reports the first click and also the second press, so a
      // double click selects the entry first and then opens it.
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
  // InputText returns true in a frame that edited the text, so the chooser follows the typing. The
  // buffer holds at most 1023 bytes of UTF-8 and the closing zero.
  if (ImGui::InputText("##name", v.name, sizeof v.name)) v.TakeName();

  ImGui::TextUnformatted(U8(u8"ファイルの種類:"));
  ImGui::SameLine(110);
  ImGui::SetNextItemWidth(-1);
  const auto& filters = c.Filters();
  const std::string current = c.FilterIndex() < filters.size() ? ToUi(filters[c.FilterIndex()].description) : "";
  if (ImGui::BeginCombo("##filter", current.c_str())) {
    for (std::size_t i = 0; i < filters.size(); ++i) {
      const std::string label = ToUi(filters[i].description) + "##f" + std::to_string(i);
      if (ImGui::Selectable(label.c_str(), i == c.FilterIndex())) c.SetFilter(i);
    }
    ImGui::EndCombo();
  }

  if (!c.Notice().empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.75f, 0.1f, 0.1f, 1));
    ImGui::TextWrapped("%s", ToUi(c.Notice()).c_str());
    ImGui::PopStyleColor();
  } else {
    // An empty line stands in for the notice, so the buttons stay put when a one-line notice comes
    // or goes.
    ImGui::NewLine();
  }

  // Places the two 90-pixel buttons at the right: 600 - 180 - 20 = 400, the 20 being left for the
  // gap and the margin.
  ImGui::SetCursorPosX(kWidth - 2 * 90 - 20);
  if (ImGui::Button(c.IsSave() ? U8(u8"保存") : U8(u8"開く"), ImVec2(90, 0))) {
    v.TakeName();
    c.Accept();
  }
  ImGui::SameLine();
  if (ImGui::Button(U8(u8"キャンセル"), ImVec2(90, 0))) c.Cancel();
  if (asking) ImGui::EndDisabled();
  ImGui::PopID();
  ImGui::End();

  // Asks the chooser afresh instead of using the value above, so a question raised by this frame's
  // Accept is drawn in the same frame.
  if (c.AskingOverwrite()) {
    ImGui::SetNextWindowPos(ImVec2(pos.x + 60, pos.y + kHeight / 2 - 50));
    ImGui::SetNextWindowSize(ImVec2(kWidth - 120, 100));
    ImGui::SetNextWindowFocus();
    ImGui::Begin(U8(u8"上書きの確認##overwrite"), nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextWrapped("%s", ToUi(c.Question()).c_str());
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

// The look the choosers had with a context of their own: ImGui's light
// colours at its own sizes.
ui::Look MakeLook() {
  ui::Look look;
  ImGui::StyleColorsLight(&look.style);
  return look;
}

class ImGuiFileChooser : public FileChooserBackend {
 public:
  void RunFileChooser(FileChooser& c) override {
    // A Begin that succeeded must be matched by End; this early return happens only where Begin
    // was not called or returned false.
    if (ui::HeadlessDriver() || !ui_->Begin()) {
      // Nobody can answer here: the chooser is cancelled.
      std::fprintf(stderr, "%s: no window to choose a file in\n", ToUi(c.Title()).c_str());
      c.Cancel();
      return;
    }
    // The session restores text input only when its outermost level ends, so a chooser inside
    // another modal loop restores the state itself.
    const bool textInput = SDL_IsTextInputActive();
    SDL_StartTextInput();
    ui::Inbox in;
    // The event hook keeps a pointer to this local inbox, so PopInbox has to run before the
    // function returns.
    ui::PushInbox(in);

    View view(c);
    static int choosersShown = 0;
    view.serial = ++choosersShown;
    while (!c.Ended()) {
      sdl::PumpEvents();
      if (in.close) {
        c.HostClose();
        break;
      }
      std::vector<WParam> keys;
      // Swapping empties the inbox in one step, so a key is handled once.
      keys.swap(in.keys);
      for (WParam key : keys) {
        // An earlier key of the same batch may have ended the chooser; the rest are then dropped.
        if (c.Ended()) break;
        if (key == VK_ESCAPE) {
          if (c.AskingOverwrite()) {
            c.AnswerOverwrite(false);
          } else {
            c.Cancel();
          }
        } else if (key == static_cast<WParam>(VK_RETURN)) {
          if (c.AskingOverwrite()) {
            c.AnswerOverwrite(true);
          } else {
            // Enter is kept from ImGui, so the field's text is taken here before it is accepted.
            view.TakeName();
            c.Accept();
          }
        }
      }
      c.Poll();
      if (c.Ended()) break;
      ui_->Frame(look_, [&view] { Draw(view); });
      // An event that arrives during this wait passes through the same hook, so it reaches the
      // inbox before the next pass.
      if (!c.Ended()) GetWindowBackend().WaitEvents(kFrameWaitMs);
    }

    ui::PopInbox();
    if (!textInput) SDL_StopTextInput();
    ui_->End();
  }

 private:
  std::shared_ptr<ui::Session> ui_ = ui::Session::Shared();
  const ui::Look look_ = MakeLook();
};

}  // namespace

std::unique_ptr<FileChooserBackend> MakeImGuiFileChooser() { return std::make_unique<ImGuiFileChooser>(); }

}  // namespace plat
