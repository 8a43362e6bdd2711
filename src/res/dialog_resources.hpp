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
