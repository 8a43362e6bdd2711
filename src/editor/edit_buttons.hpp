#pragma once
// The edit screen's 83 buttons: a rectangle on the back buffer and the top
// left of its picture on the accessory sheet. Button i calls the scene's
// handler in slot 21 + i.

struct ScreenButton {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  int srcX = 0;
  int srcY = 0;
};

// Rows 0..28 are fixed, 29..32 have no size, 33..82 (the parameter rows'
// minus and plus buttons) are laid out by LayOutParamButtons.
extern ScreenButton EditButtonTable[83];

void LayOutParamButtons(ScreenButton* table);

// Whether (x, y) lies in the button's rectangle; a button without size never holds a point.
bool ButtonHolds(const ScreenButton& button, int x, int y);
