#pragma once
// The editor's two dialogs: a palette name (resource 111) and an item's
// message with its pause flag (resource 112). Each works on a global buffer;
// its caller copies the result into the stage model.
#include <cstdint>

#include "platform/types.hpp"

// The 32-byte name the name dialog edits: one entry of the name tables.
extern char* NameDialogTarget;

inline constexpr int kMessageDialogBytes = 2048;
extern char MessageDialogText[kMessageDialogBytes];
extern std::uint8_t MessageDialogPause;  // the check box: 0 unchecked, 1 checked

// The bytes a message line keeps (40 two-byte characters).
inline constexpr int kMessageLineBytes = 80;

// The dialogs' end codes.
inline constexpr plat::LResult kDialogOk = 1;
inline constexpr plat::LResult kDialogCancel = 0;

plat::LResult NameDialogProc(plat::Handle dialog, std::uint32_t message, plat::WParam wParam,
                             plat::LParam lParam);
plat::LResult NameDialogCommand(plat::Handle dialog, plat::WParam wParam);
plat::LResult MessageDialogProc(plat::Handle dialog, std::uint32_t message, plat::WParam wParam,
                                plat::LParam lParam);
plat::LResult MessageDialogCommand(plat::Handle dialog, plat::WParam wParam);

// Cuts every line (lines end in CR LF) to 80 bytes in place. A two-byte
// character that would straddle the cut goes whole.
void LimitMessageLines(char* text);

// The buffers back to program start.
void ResetEditDialogs();
