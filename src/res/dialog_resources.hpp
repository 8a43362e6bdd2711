#pragma once
// The program's dialog resources, as data.
#include "platform/dialogs.hpp"

constexpr int IDD_DRAWMODE = 2000;
constexpr int IDC_DRAWMODE_PICTURE = 2001;
constexpr int IDC_DRAWMODE_START = 2002;
constexpr int IDC_DRAWMODE_CANCEL = 2003;
constexpr int IDC_DRAWMODE_DIRECT3D = 2005;
constexpr int IDC_DRAWMODE_DIRECTDRAW = 2006;
constexpr int IDC_DRAWMODE_NOASK = 2007;

const plat::DialogTemplate& DrawModeDialogTemplate();

// The editor's two dialogs share their buttons' ids.
constexpr int IDC_EDIT_OK = 1002;
constexpr int IDC_EDIT_CANCEL = 1003;
constexpr int IDC_EDIT_LABEL = 1004;

// A palette name.
constexpr int IDD_NAME = 111;
constexpr int IDC_NAME_EDIT = 1001;

// An item's message and its pause flag.
constexpr int IDD_MESSAGE = 112;
constexpr int IDC_MESSAGE_EDIT = 1005;
constexpr int IDC_MESSAGE_PAUSE = 1006;

const plat::DialogTemplate& NameDialogTemplate();
const plat::DialogTemplate& MessageDialogTemplate();
