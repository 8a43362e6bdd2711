/*
 * Shows the system's open and save choosers. Both public dialogs go through RunChooser and differ
 * in the overwrite prompt and in whether the name already in the buffer survives; a chosen path
 * can then go to MakeRelativeOrRefuse.
 */
#include "app/file_dialogs.hpp"

#include <cstring>

#include "app/message_box.hpp"
#include "app/paths.hpp"
#include "gfx/display_context.hpp"
#include "gfx/palette.hpp"
#include "platform/ddraw_device.hpp"
#include "platform/file_chooser.hpp"

const char OtherDriveMessage[] =
    "Morvala本体が存在するドライブとは異なるドライブからはファイルをロードできません！";

namespace {

constexpr std::uint32_t kChooserFlags = plat::OFN_EXPLORER | plat::OFN_NONETWORKBUTTON |
                                        plat::OFN_FILEMUSTEXIST | plat::OFN_NOCHANGEDIR |
                                        plat::OFN_HIDEREADONLY;

// An 8-bit DirectDraw display shows palette entry 0, the transmit colour, as
// black while a chooser is up, so the chooser's frame is not drawn in it.
class BlackTransmitColour {
 public:
  BlackTransmitColour() {
    if (!DDPalette) return;
    const plat::PaletteEntry black{};
    DDPalette->SetEntries(0, 0, 1, &black);
  }
  // Takes the colour from ScreenPalette, so that array must hold what the display showed before.
  ~BlackTransmitColour() {
    if (DDPalette) DDPalette->SetEntries(0, 0, 1, &ScreenPalette[0]);
  }
};

// file must hold kFileDialogBufferSize bytes, because both the clearing and maxFile count on that
// size. A null file returns false without a chooser.
bool RunChooser(bool save, plat::Handle owner, char* file, const char* initialDir, const char* title,
                const char* filter, const char* defaultExtension, bool clear) {
  if (!file) return false;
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
  // Lives until the chooser has returned, since the return expression is evaluated before locals
  // are destroyed.
  BlackTransmitColour palette;
  return save ? plat::GetSaveFileName(&ofn) : plat::GetOpenFileName(&ofn);
}

}  // namespace

bool OpenFileDialog(plat::Handle owner, char* file, const char* initialDir, const char* title,
                    const char* filter, const char* defaultExtension) {
  return RunChooser(false, owner, file, initialDir, title, filter, defaultExtension, true);
}

bool SaveFileDialog(plat::Handle owner, char* file, const char* initialDir, const char* title,
                    const char* filter, const char* defaultExtension, int keepName) {
  // Only a keepName of exactly 1 leaves the buffer's name as the suggestion.
  return RunChooser(true, owner, file, initialDir, title, filter, defaultExtension, keepName != 1);
}

bool MakeRelativeOrRefuse(char* path) {
  if (MakeRelativePath(path)) return true;
  ShowErrorF("%s", OtherDriveMessage);
  return false;
}
