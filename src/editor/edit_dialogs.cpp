// The name dialog and the message dialog, and the editor's side of them: the
// name button hands over a name of the tables, the item's message row an
// item part.
#include "editor/edit_dialogs.hpp"

#include <cstring>
#include <new>

#include "core/main_window.hpp"
#include "core/message_box.hpp"
#include "editor/edit_scene.hpp"
#include "platform/dialogs.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"
#include "res/dialog_resources.hpp"
#include "stage/stage_model.hpp"

// Points straight at the caller's name storage, so reading the edit field changes that name at
// once, with no copy to commit later. It is null except while EditPaletteName runs its dialog, and
// the dialog code checks for that.
char* NameDialogTarget = nullptr;
char MessageDialogText[kMessageDialogBytes] = {};
std::uint8_t MessageDialogPause = 0;

namespace {

constexpr plat::WParam kEnterKey = 13;
constexpr plat::WParam kEscapeKey = 27;

// WM_COMMAND packs a notification code into the high 16 bits, so only the low 16 identify the
// control.
int ControlId(plat::WParam wParam) { return static_cast<int>(wParam & 0xFFFF); }

void ReadName(plat::Handle dialog) {
  if (NameDialogTarget) {
    plat::GetDlgItemText(dialog, IDC_NAME_EDIT, NameDialogTarget, kPaletteNameBytes);
  }
}

// Runs only on OK or Enter, before EndDialog, because the controls are gone once the dialog has
// closed.
void ReadMessage(plat::Handle dialog) {
  MessageDialogPause =
      static_cast<std::uint8_t>(plat::IsDlgButtonChecked(dialog, IDC_MESSAGE_PAUSE) & 0xFF);
  plat::GetDlgItemText(dialog, IDC_MESSAGE_EDIT, MessageDialogText, kMessageDialogBytes);
  // The edit field does not enforce the line width, so the cut is made here, after the text is in
  // the buffer.
  LimitMessageLines(MessageDialogText);
}

// Esc in either dialog closes the whole program.
void CloseProgram() { plat::PostMessage(MainWindow, plat::WM_CLOSE, 0, 0); }

}  // namespace

void ResetEditDialogs() {
  NameDialogTarget = nullptr;
  std::memset(MessageDialogText, 0, sizeof MessageDialogText);
  MessageDialogPause = 0;
}

// ---- the name dialog

plat::LResult NameDialogCommand(plat::Handle dialog, plat::WParam wParam) {
  switch (ControlId(wParam)) {
    case IDC_EDIT_OK:
      ReadName(dialog);
      plat::EndDialog(dialog, kDialogOk);
      break;
    case IDC_EDIT_CANCEL:
      plat::EndDialog(dialog, kDialogCancel);
      break;
    default:
      break;
  }
  return 1;
}

plat::LResult NameDialogProc(plat::Handle dialog, std::uint32_t message, plat::WParam wParam,
                             plat::LParam) {
  switch (message) {
    case plat::WM_INITDIALOG:
      // An edit field left empty stands for a missing target.
      plat::SetDlgItemText(dialog, IDC_NAME_EDIT, NameDialogTarget ? NameDialogTarget : "");
      return 1;
    case plat::WM_KEYDOWN:
      if (wParam == kEnterKey) {
        ReadName(dialog);
        plat::EndDialog(dialog, kDialogOk);
      } else if (wParam == kEscapeKey) {
        // Only posts a request to the main window: this path neither reads the field nor ends the
        // dialog.
        CloseProgram();
      }
      return 1;
    case plat::WM_COMMAND:
      return NameDialogCommand(dialog, wParam);
    case plat::WM_CLOSE:
      plat::EndDialog(dialog, kDialogCancel);
      return 1;
    default:
      return 0;
  }
}

// ---- the message dialog

plat::LResult MessageDialogCommand(plat::Handle dialog, plat::WParam wParam) {
  switch (ControlId(wParam)) {
    case IDC_EDIT_OK:
      ReadMessage(dialog);
      plat::EndDialog(dialog, kDialogOk);
      break;
    case IDC_EDIT_CANCEL:
      plat::EndDialog(dialog, kDialogCancel);
      break;
    default:
      break;
  }
  return 1;
}

plat::LResult MessageDialogProc(plat::Handle dialog, std::uint32_t message, plat::WParam wParam,
                                plat::LParam) {
  switch (message) {
    case plat::WM_INITDIALOG:
      plat::SetDlgItemText(dialog, IDC_MESSAGE_EDIT, MessageDialogText);
      plat::CheckDlgButton(dialog, IDC_MESSAGE_PAUSE,
                           MessageDialogPause ? plat::BST_CHECKED : plat::BST_UNCHECKED);
      return 1;
    case plat::WM_KEYDOWN:
      if (wParam == kEnterKey) {
        ReadMessage(dialog);
        plat::EndDialog(dialog, kDialogOk);
      } else if (wParam == kEscapeKey) {
        CloseProgram();
      }
      return 1;
    case plat::WM_COMMAND:
      return MessageDialogCommand(dialog, wParam);
    case plat::WM_CLOSE:
      plat::EndDialog(dialog, kDialogCancel);
      return 1;
    default:
      return 0;
  }
}

// Walks the text once, with count holding the bytes kept on the current line. With 79 single bytes
// and then a pair, 79 + 2 exceeds 80, so the line ends at 79 bytes. Null is ignored.
void LimitMessageLines(char* text) {
  if (!text) return;
  std::size_t length = std::strlen(text);
  std::size_t i = 0;
  std::size_t count = 0;
  while (i < length) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      // The CR and the LF after it.
      count = 0;
      i += i + 1 < length ? 2 : 1;
      continue;
    }
    // A lead byte right before a CR counts as one byte; taken as a pair it would swallow the CR
    // and join two lines.
    const bool pair = plat::IsLeadByte(c) && i + 1 < length && text[i + 1] != '\r';
    const std::size_t bytes = pair ? 2 : 1;
    if (count + bytes > static_cast<std::size_t>(kMessageLineBytes)) {
      // The rest of the line goes; the text after it moves down.
      std::size_t end = i;
      while (end < length && text[end] != '\r') ++end;
      // The extra byte moves the terminating NUL too. i stays put and now meets a CR, which resets
      // count, or the end of the text.
      std::memmove(text + i, text + end, length - end + 1);
      length -= end - i;
      continue;
    }
    count += bytes;
    i += bytes;
  }
}

// ---- the callers' side

void EditScene::EditPaletteName(char* name) {
  // Must be set before the dialog opens, since WM_INITDIALOG fills the edit field from it.
  NameDialogTarget = name;
  // The end code is not used: the name changes only on OK or Enter.
  plat::DialogBoxParam(NameDialogTemplate(), MainWindow, NameDialogProc, 0);
  NameDialogTarget = nullptr;
}

void EditScene::EditItemMessage(ItemData* item) {
  if (!item) return;
  // A text from a file can be longer than the buffer.
  const char* text = item->Text.Get() ? item->Text.Get() : "";
  // At most 2047 bytes, which leaves room for the NUL written below.
  const std::size_t n = plat::Cp932FitBytes(text, kMessageDialogBytes - 1);
  std::memcpy(MessageDialogText, text, n);
  MessageDialogText[n] = '\0';
  MessageDialogPause = static_cast<std::uint8_t>(item->Pause);
  // Anything but OK leaves the item untouched; the edited buffer is simply overwritten by the next
  // call.
  if (plat::DialogBoxParam(MessageDialogTemplate(), MainWindow, MessageDialogProc, 0) != kDialogOk) {
    return;
  }
  // The stored length counts the NUL: "abc" gives 4 and an empty message gives 1.
  const std::size_t size = std::strlen(MessageDialogText) + 1;
  try {
    item->Text.Assign(MessageDialogText, size);
  } catch (const std::bad_alloc&) {
    // Returns before TextLength and Pause are written, so both keep their old values.
    FatalOutOfMemory();
    return;
  }
  item->TextLength = static_cast<std::int32_t>(size);
  item->Pause = static_cast<std::int8_t>(MessageDialogPause);
}
