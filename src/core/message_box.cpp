#include "core/message_box.hpp"

#include "core/display_hooks.hpp"
#include "core/main_window.hpp"
#include "platform/dialogs.hpp"
#include "platform/window.hpp"

namespace {

constexpr const char* kErrorCaption = "エラー";

// The window that owns a plain box. No window is active to us before the
// display exists, so boxes have no owner for now.
plat::Handle BoxOwner() { return 0; }

}  // namespace

int ShowMessageBox(const char* text, const char* caption, unsigned type) {
  text = text ? text : "";
  caption = caption ? caption : "";
  // A full-screen display shows its boxes over itself.
  int result = 0;
  const auto showBox = InstalledDisplayHooks().showBox;
  if (showBox && showBox(text, caption, type, &result)) return result;
  return plat::MessageBox(BoxOwner(), text, caption, type);
}

int ShowError(const char* text) { return ShowMessageBox(text, kErrorCaption, plat::MB_OK); }

int ShowErrorF(const char* format, ...) {
  char text[kLogTextSize];
  std::va_list args;
  va_start(args, format);
  FormatLogText(text, format, args);
  va_end(args);
  return ShowError(text);
}

int DebugErrorF(const char* format, ...) {
  if (!IsDebugLogEnabled()) return 0;
  char text[kLogTextSize];
  std::va_list args;
  va_start(args, format);
  FormatLogText(text, format, args);
  va_end(args);
  return ShowError(text);
}

void FatalOutOfMemory() {
  ShowError("メモリが不足しています！");
  plat::PostMessage(MainWindow, plat::WM_CLOSE, 0, 0);
}
