#include "res/dialog_resources.hpp"

using plat::ControlKind;

const plat::DialogTemplate& DrawModeDialogTemplate() {
  static const plat::DialogTemplate tmpl{
      IDD_DRAWMODE,
      222,
      171,
      "ＭＳ Ｐゴシック",
      9,
      "",
      {
          {IDC_DRAWMODE_PICTURE, ControlKind::Picture, "", 7, 7, 20, 21},
          {-1, ControlKind::GroupBox, "描画モード", 15, 15, 190, 55},
          {IDC_DRAWMODE_DIRECT3D, ControlKind::RadioButton, "Direct3D", 20, 30, 42, 10},
          {IDC_DRAWMODE_DIRECTDRAW, ControlKind::RadioButton, "DirectDraw", 80, 30, 45, 10},
          {-1, ControlKind::Static, "詳細な設定は環境設定ファイル「System.ini」で行って下さい。", 20, 50,
           177, 12},
          {IDC_DRAWMODE_NOASK, ControlKind::CheckBox, "次回からこのダイアログを表示しない", 50, 85, 120,
           10},
          {IDC_DRAWMODE_START, ControlKind::DefPushButton, "ゲーム開始", 80, 105, 50, 25},
          {IDC_DRAWMODE_CANCEL, ControlKind::PushButton, "ゲーム中止", 80, 140, 50, 18},
      }};
  return tmpl;
}
