/*
 * Reads seven integers by position from a settings text, keeps two more in a small binary file,
 * and runs the dialog that edits those two. ReadSystemIni alternates SkipKey and ReadValue on one
 * stream, so key names are never compared and the order of the entries alone decides what a value
 * means. DrawModeDialogProc works on the shared BootSettings: it sets its buttons from that record
 * when the dialog opens, and the start button stores the choice there before WriteBootFile saves
 * it.
 */
#include "app/system_ini.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dialogs.hpp"
#include "platform/files.hpp"
#include "res/dialog_resources.hpp"

namespace {

constexpr int kValueCount = 7;
constexpr std::size_t kBufferSize = 2048;

// Reads past the next "="; false at the end of the file or when the key would
// not fit the reader's buffer.
bool SkipKey(std::FILE* f) {
  std::size_t length = 0;
  for (;;) {
    int c = std::fgetc(f);
    if (c == EOF) return false;
    if (c == '=') return true;
    // The count also takes in what is left after the previous value, such as the text behind a
    // slash. 2047 characters before the "=" pass; the 2048th gives up.
    if (++length >= kBufferSize) return false;
  }
}

// A carriage return is not a terminator. It ends up in the value's buffer, where atoi stops at it.
bool IsTerminator(int c) { return c == '\0' || c == '\t' || c == '\n' || c == ' ' || c == '/'; }

// Reads one value up to its terminator; false when the file ends first.
bool ReadValue(std::FILE* f, int* value) {
  int c = std::fgetc(f);
  while (c == ' ' || c == '\t') c = std::fgetc(f);
  char buffer[kBufferSize];
  std::size_t length = 0;
  while (c != EOF && !IsTerminator(c)) {
    if (length + 1 >= kBufferSize) return false;
    buffer[length++] = static_cast<char>(c);
    c = std::fgetc(f);
  }
  // A terminator has to follow the value, so a last value that touches the end of the file makes
  // the whole read fail.
  if (c == EOF) return false;
  // An entry with nothing between "=" and the line break leaves an empty string here, which atoi
  // turns into 0.
  buffer[length] = '\0';
  *value = std::atoi(buffer);
  return true;
}

void WriteInt32(std::FILE* f, int v) {
  // Low byte first whatever the byte order of the machine, as ReadInt32 expects it: 258 is written
  // as 2, 1, 0, 0.
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

bool ReadInt32(std::FILE* f, int* v) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  *v = static_cast<int>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                        static_cast<std::uint32_t>(b[2]) << 16 |
                        static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}

}  // namespace

int ReadSystemIni(const char* path, SystemSettingsRec* settings) {
  std::FILE* f = plat::OpenFile(path, "rb");
  if (!f) return 0;
  int values[kValueCount] = {};
  bool ok = true;
  for (int k = 0; k < kValueCount && ok; ++k) ok = SkipKey(f) && ReadValue(f, &values[k]);
  std::fclose(f);
  // A file that breaks off part-way gives nothing, not half the settings.
  if (!ok) return 0;
  settings->Direct3D = values[0];
  settings->Window = values[1];
  settings->ColorBits = values[2];
  settings->VSync = values[3];
  settings->Reserved = values[4];
  settings->ShowFPS = values[5];
  settings->ActionDelayVariant = values[6];
  return 1;
}

int ReadBootFile(BootSettingsRec* settings) {
  std::FILE* f = plat::OpenFile(kBootFilePath, "rb");
  if (!f) return 0;
  // A field whose four bytes cannot be read keeps what the caller put there, so the defaults must
  // be in the record before the call.
  if (ReadInt32(f, &settings->DrawingMode)) ReadInt32(f, &settings->DoNotAsk);
  std::fclose(f);
  return 1;
}

int WriteBootFile(const BootSettingsRec* settings) {
  plat::AtomicFile file;
  if (!file.Open(kBootFilePath)) return 0;
  WriteInt32(file.Stream(), settings->DrawingMode);
  WriteInt32(file.Stream(), settings->DoNotAsk);
  file.Commit();
  return 1;
}

plat::LResult DrawModeDialogProc(plat::Handle dialog, std::uint32_t message, plat::WParam wParam,
                                 plat::LParam) {
  switch (message) {
    case plat::WM_INITDIALOG: {
      plat::Rect r{};
      plat::GetDialogRect(dialog, &r);
      plat::Rect desktop = plat::GetDesktopRect();
      // Centres the dialog on a desktop that starts at 0: with left 100, right 500 and a desktop
      // 1920 wide, (100 + 1920 - 500) / 2 gives 760, which leaves 760 on both sides of the 400
      // pixels.
      int x = (r.left + desktop.right - r.right) / 2;
      int y = (r.top + desktop.bottom - r.bottom) / 2;
      plat::MoveDialog(dialog, x, y, r.Width(), r.Height());
      // Puts the pointer on the start button.
      plat::SetCursorPos(static_cast<int>(x + 181.9), static_cast<int>(y + 198.9));
      plat::SetDialogCaption(dialog, "");
      plat::CheckDlgButton(dialog,
                           BootSettings.DrawingMode == 1 ? IDC_DRAWMODE_DIRECT3D
                                                         : IDC_DRAWMODE_DIRECTDRAW,
                           plat::BST_CHECKED);
      plat::CheckDlgButton(dialog, IDC_DRAWMODE_NOASK, static_cast<unsigned>(BootSettings.DoNotAsk));
      return 1;
    }
    case plat::WM_COMMAND:
      // The low 16 bits carry the control's number; the upper ones hold a notification code and
      // must not take part in the comparison.
      switch (wParam & 0xFFFF) {
        case IDC_DRAWMODE_START:
          // The buttons are read while the dialog still exists, so this comes before EndDialog.
          // Cancelling skips it and leaves BootSettings and the file as they were.
          BootSettings.DoNotAsk = static_cast<int>(plat::IsDlgButtonChecked(dialog, IDC_DRAWMODE_NOASK));
          BootSettings.DrawingMode =
              plat::IsDlgButtonChecked(dialog, IDC_DRAWMODE_DIRECT3D) == plat::BST_CHECKED ? 1 : 0;
          WriteBootFile(&BootSettings);
          plat::EndDialog(dialog, 1);
          break;
        case IDC_DRAWMODE_CANCEL:
          plat::EndDialog(dialog, 0);
          break;
        default:
          break;
      }
      return 1;
    case plat::WM_LBUTTONDOWN:
      return 1;
    default:
      return 0;
  }
}
