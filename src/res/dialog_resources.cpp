/*
 * Describes three dialogs as data: the choice of drawing mode, the entry of a name, and the entry
 * of a message with a pause check box. Each function builds its template on the first call, in a
 * local static, and returns that same const object afterwards, so callers may keep the reference.
 */
#include "res/dialog_resources.hpp"

using plat::ControlKind;

const plat::DialogTemplate& DrawModeDialogTemplate() {
  // The group box and the hint text carry -1 instead of an id of their own. The two flags that end
  // the editor templates are left out here, so their defaults apply.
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

// Both editor dialogs: no caption bar, opened where the mouse is.
const plat::DialogTemplate& NameDialogTemplate() {
  // The 15-character limit stands only in the label's text; no field of this table carries it.
  static const plat::DialogTemplate tmpl{
      IDD_NAME,
      139,
      93,
      "ＭＳ Ｐゴシック",
      9,
      "",
      {
          {IDC_EDIT_LABEL, ControlKind::Static, "名前入力（15文字まで）", 31, 17, 68, 8},
          {IDC_NAME_EDIT, ControlKind::Edit, "", 38, 34, 53, 14},
          {IDC_EDIT_OK, ControlKind::DefPushButton, "OK", 15, 59, 50, 14},
          {IDC_EDIT_CANCEL, ControlKind::PushButton, "ｷｬﾝｾﾙ", 73, 59, 50, 14},
      },
      false,
      true};
  return tmpl;
}

const plat::DialogTemplate& MessageDialogTemplate() {
  // The label, OK and cancel ids are the same as in the name dialog, so they don't tell which
  // dialog is open.
  static const plat::DialogTemplate tmpl{
      IDD_MESSAGE,
      259,
      221,
      "ＭＳ Ｐゴシック",
      9,
      "",
      {
          {IDC_EDIT_LABEL, ControlKind::Static,
           "メッセージ入力\n\n・1行40字まで\n・未入力ならアイテム画像が表示されます", 18, 13, 125, 34},
          {IDC_MESSAGE_EDIT, ControlKind::MultiLineEdit, "", 18, 55, 222, 105},
          {IDC_MESSAGE_PAUSE, ControlKind::CheckBox, "一時停止する", 103, 169, 56, 10},
          {IDC_EDIT_OK, ControlKind::DefPushButton, "OK", 76, 189, 50, 14},
          {IDC_EDIT_CANCEL, ControlKind::PushButton, "ｷｬﾝｾﾙ", 134, 189, 50, 14},
      },
      false,
      true};
  return tmpl;
}
