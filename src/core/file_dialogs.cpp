/*
 * Shows the open and save choosers through one routine, RunChooser, and converts a chosen path to
 * a relative one. The two public calls differ in the dialog shown, the overwrite question and
 * whether the buffer is cleared. Conversion is a separate step: the caller passes the chosen path
 * to MakeRelativeOrRefuse.
 */
#include "core/file_dialogs.hpp"

#include <cstring>

#include "core/display_hooks.hpp"
#include "core/message_box.hpp"
#include "core/paths.hpp"
#include "platform/file_chooser.hpp"

const char OtherDriveMessage[] =
    "Morvala本体が存在するドライブとは異なるドライブからはファイルをロードできません！";

namespace {

constexpr std::uint32_t kChooserFlags = plat::OFN_EXPLORER | plat::OFN_NONETWORKBUTTON |
                                        plat::OFN_FILEMUSTEXIST | plat::OFN_NOCHANGEDIR |
                                        plat::OFN_HIDEREADONLY;

// The display prepares itself while a chooser is up (an 8-bit one shows its
// transmit colour black) and is put back after.
class ChooserOverDisplay {
 public:
  ChooserOverDisplay() {
    // The hook is null when no display has installed one; the chooser then runs without
    // preparation.
    if (const auto opens = InstalledDisplayHooks().chooserOpens) opens();
  }
  ~ChooserOverDisplay() {
    if (const auto closes = InstalledDisplayHooks().chooserCloses) closes();
  }
  // A copy would run the closing hook a second time.
  ChooserOverDisplay(const ChooserOverDisplay&) = delete;
  ChooserOverDisplay& operator=(const ChooserOverDisplay&) = delete;
};

bool RunChooser(bool save, plat::Handle owner, char* file, const char* initialDir, const char* title,
                const char* filter, const char* defaultExtension, bool clear) {
  if (!file) return false;
  // Clears the full size, so the buffer must really be that large. When this is skipped, it must
  // already hold NUL-terminated text, which becomes the suggested name.
  if (clear) std::memset(file, 0, kFileDialogBufferSize);
  plat::OpenFileName ofn;
  ofn.owner = owner;
  ofn.filter = filter;
  ofn.file = file;
  ofn.maxFile = kFileDialogBufferSize;
  ofn.initialDir = initialDir;
  ofn.title = title;
  ofn.defExt = defaultExtension;
  ofn.flags = kChooserFlags | (save ? plat::OFN_OVERWRITEPROMPT : 0);
  // Lives until the chooser call in the return statement has finished, so the closing hook runs
  // after the dialog is gone, chosen or cancelled.
  ChooserOverDisplay display;
  return save ? plat::GetSaveFileName(&ofn) : plat::GetOpenFileName(&ofn);
}

}  // namespace

bool OpenFileDialog(plat::Handle owner, char* file, const char* initialDir, const char* title,
                    const char* filter, const char* defaultExtension) {
  return RunChooser(false, owner, file, initialDir, title, filter, defaultExtension, true);
}

bool SaveFileDialog(plat::Handle owner, char* file, const char* initialDir, const char* title,
                    const char* filter, const char* defaultExtension, int keepName) {
  // Any keepName other than 1 clears the buffer.
  return RunChooser(true, owner, file, initialDir, title, filter, defaultExtension, keepName != 1);
}

bool MakeRelativeOrRefuse(char* path) {
  if (MakeRelativePath(path)) return true;
  // Passed as an argument rather than as the format, so a percent sign in the text would not be
  // interpreted.
  ShowErrorF("%s", OtherDriveMessage);
  return false;
}
