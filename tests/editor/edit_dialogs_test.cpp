// The name and message dialogs as the panel opens them: what they show,
// what OK, Enter, cancel and closing leave behind, Esc, the byte limits and
// the line limit of messages.
#include "editor/edit_dialogs.hpp"

#include <cstring>
#include <string>

#include "editor/edit_buttons.hpp"
#include "editor/editor_fixture.hpp"
#include "platform/dialog_engine.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"
#include "res/dialog_resources.hpp"

namespace {

namespace fake = plat::fake;

// Opens the name and message dialogs by clicking their buttons in the editor panel and checks what
// each way of leaving them does to the palette data. A test queues a script in the fake dialog
// layer, then clicks; the dialog takes the script and leaves a record of its texts, checks,
// rectangle and result. EditEntry must come before the buttons are used, because they act on the
// entry open in the panel. LimitMessageLines and the two dialog templates are also tested
// directly. Text sizes are in bytes of a double-byte character set, where half-width kana take one
// byte and full-width characters two.
constexpr int kNameButton = 20;
// Comes to 76, an index into EditButtonTable: the rows start at 33 with two buttons each, and the
// plus button is the second of row 21.
constexpr int kMessagePlusButton = 33 + 2 * 21 + 1;  // the message row's plus button

std::string Repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// No byte of the text is a lead byte without its trail byte.
bool WholeCharacters(const std::string& text) {
  // The scan has to start at the first byte and step over whole pairs, because a trail byte can
  // have the same value as a lead byte.
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Without the cast, bytes above 0x7F could reach the check as negative numbers.
    if (plat::IsLeadByte(static_cast<unsigned char>(text[i]))) {
      if (i + 1 >= text.size()) return false;
      ++i;
    }
  }
  return true;
}

class EditDialogsTest : public kztest::EditorTest {
 protected:
  // Scripts are queued here before a dialog opens, and one record per opened dialog is added to
  // the list, the latest at the back.
  static fake::FakeDialogs& D() { return fake::Dialogs(); }
  static kztest::Point Centre(int i) {
    const ScreenButton& b = EditButtonTable[i];
    return {b.x + b.w / 2, b.y + b.h / 2};
  }
  // Palette entry e of the layer under edit in the panel, as a right click leaves it.
  void EditEntry(int layer, int e) {
    OpenLayer(layer);
    ClickAt(kztest::PalettePoint(e), plat::kMouseRight);
    ASSERT_EQ(Editor()->Panel, PanelMode::PaletteEntry);
  }
  // The name button under this script; the name it leaves.
  std::string RunNameDialog(fake::DialogScript script) {
    // The script has to be queued before the click, since the whole dialog runs inside it. The
    // stored name can therefore be read as soon as ClickAt returns.
    D().scripts.push_back(std::move(script));
    ClickAt(Centre(kNameButton));
    return PaletteNames.CharacterNames[2];
  }
  void RunMessageDialog(fake::DialogScript script) {
    D().scripts.push_back(std::move(script));
    ClickAt(Centre(kMessagePlusButton));
  }
  // Fixed to entry 3, so the message tests have to open that same entry with EditEntry.
  static ItemData& Entry3Item() { return PaletteCells[3].Item; }
};

TEST_F(EditDialogsTest, TheNameDialogShowsTheNameAndOkStoresAtMost31BytesOfWholeCharacters) {
  std::strcpy(PaletteNames.CharacterNames[2], "ﾃｷ");
  EditEntry(EditLayer::Characters, 2);
  const std::string wide = Repeat("あ", 20);  // 40 bytes
  // Fifteen two-byte characters take 30 bytes; the sixteenth would need bytes 31 and 32, so it is
  // dropped whole. With one letter in front, as tried further down, the same fifteen end exactly
  // on byte 31.
  EXPECT_EQ(RunNameDialog({fake::SetText(IDC_NAME_EDIT, wide), fake::Click(IDC_EDIT_OK)}),
            Repeat("あ", 15));
  ASSERT_EQ(D().dialogs.size(), 1u);
  const fake::DialogRecord& r = D().dialogs[0];
  EXPECT_EQ(r.resourceId, IDD_NAME);
  // The texts member holds what the field showed on opening, finalTexts what it held at the end.
  EXPECT_EQ(r.texts.at(IDC_NAME_EDIT), "ﾃｷ");
  EXPECT_EQ(r.result, kDialogOk);
  // The field takes more than fits; the table keeps 31 bytes.
  EXPECT_EQ(r.finalTexts.at(IDC_NAME_EDIT), wide);

  EXPECT_EQ(RunNameDialog({fake::SetText(IDC_NAME_EDIT, Repeat("x", 40)), fake::Click(IDC_EDIT_OK)}),
            Repeat("x", 31));
  // A lead byte that would be the 31st goes with its character.
  EXPECT_EQ(RunNameDialog({fake::SetText(IDC_NAME_EDIT, "a" + wide), fake::Click(IDC_EDIT_OK)}),
            "a" + Repeat("あ", 15));
  // Enter has to do the same as a click on OK.
  EXPECT_EQ(RunNameDialog({fake::SetText(IDC_NAME_EDIT, "ﾘｭｳ"), fake::Key(plat::VK_RETURN)}), "ﾘｭｳ");
  EXPECT_EQ(D().dialogs.back().result, kDialogOk);
  EXPECT_TRUE(WholeCharacters(PaletteNames.CharacterNames[2]));
}

TEST_F(EditDialogsTest, CancelOrClosingLeavesTheName) {
  std::strcpy(PaletteNames.CharacterNames[2], "ﾃｷ");
  EditEntry(EditLayer::Characters, 2);
  // The field is changed first, so that there is something for the cancel to throw away.
  EXPECT_EQ(RunNameDialog({fake::SetText(IDC_NAME_EDIT, "xyz"), fake::Click(IDC_EDIT_CANCEL)}), "ﾃｷ");
  EXPECT_EQ(D().dialogs.back().result, kDialogCancel);
  EXPECT_EQ(RunNameDialog({fake::SetText(IDC_NAME_EDIT, "xyz"), fake::Close()}), "ﾃｷ");
  EXPECT_EQ(D().dialogs.back().result, kDialogCancel);
  EXPECT_TRUE(CloseWasPosted());  // the user closed the program's window
  // The close is only posted at this point; the panel still shows the entry.
  EXPECT_EQ(Editor()->Panel, PanelMode::PaletteEntry);
}

TEST_F(EditDialogsTest, EscInEitherDialogClosesTheProgram) {
  std::strcpy(PaletteNames.ItemNames[3], "ｷﾝｶ");
  SetItemText(Entry3Item(), "ﾒｯｾｰｼﾞ");
  EditEntry(EditLayer::Items, 3);
  // RunNameDialog returns a character's name, so the script for an item's name is queued by hand.
  D().scripts.push_back({fake::SetText(IDC_NAME_EDIT, "xyz"), fake::Key(plat::VK_ESCAPE)});
  ClickAt(Centre(kNameButton));
  ASSERT_EQ(D().dialogs.size(), 1u);
  EXPECT_EQ(D().dialogs[0].result, kDialogCancel);
  EXPECT_STREQ(PaletteNames.ItemNames[3], "ｷﾝｶ");
  EXPECT_TRUE(CloseWasPosted());

  RunMessageDialog({fake::SetText(IDC_MESSAGE_EDIT, "zzz"), fake::Key(plat::VK_ESCAPE)});
  // The close posted by the first Esc has not ended the editor, so the second dialog still opens
  // on the same entry.
  ASSERT_EQ(D().dialogs.size(), 2u);
  EXPECT_EQ(D().dialogs[1].resourceId, IDD_MESSAGE);
  EXPECT_EQ(D().dialogs[1].result, kDialogCancel);
  EXPECT_STREQ(Entry3Item().Text.Get(), "ﾒｯｾｰｼﾞ");
  EXPECT_TRUE(CloseWasPosted());
}

TEST_F(EditDialogsTest, TheMessageDialogShowsTheTextAndPauseAndOkGivesTheItemItsOwnCopy) {
  SetItemText(Entry3Item(), "ｺﾝﾆﾁﾊ\r\nﾆｷﾞｮｳﾒ");
  Entry3Item().Pause = 1;
  EditEntry(EditLayer::Items, 3);
  RunMessageDialog({fake::SetText(IDC_MESSAGE_EDIT, "ﾊｺ\r\nｱｹﾀ"), fake::Click(IDC_EDIT_OK)});
  ASSERT_EQ(D().dialogs.size(), 1u);
  const fake::DialogRecord& r = D().dialogs[0];
  EXPECT_EQ(r.texts.at(IDC_MESSAGE_EDIT), "ｺﾝﾆﾁﾊ\r\nﾆｷﾞｮｳﾒ");
  EXPECT_EQ(r.checks.at(IDC_MESSAGE_PAUSE), plat::BST_CHECKED);
  EXPECT_STREQ(Entry3Item().Text.Get(), "ﾊｺ\r\nｱｹﾀ");
  // The length counts the line break and the NUL: 2 + 2 + 3 + 1 = 8.
  EXPECT_EQ(Entry3Item().TextLength, 8);
  EXPECT_EQ(Entry3Item().Pause, 1);

  // An empty text is a one-byte text; the pause flag follows the box.
  RunMessageDialog({fake::SetText(IDC_MESSAGE_EDIT, ""), fake::SetCheck(IDC_MESSAGE_PAUSE, 0),
                    fake::Click(IDC_EDIT_OK)});
  // This differs from an item without a message, which has length 0 and no text block.
  EXPECT_EQ(Entry3Item().TextLength, 1);
  ASSERT_TRUE(Entry3Item().Text);
  EXPECT_EQ(Entry3Item().Text.Size(), 1u);
  EXPECT_EQ(Entry3Item().Text.Get()[0], '\0');
  EXPECT_EQ(Entry3Item().Pause, 0);

  // The text is left alone this time. Enter has to confirm the dialog even though it contains a
  // multi-line field.
  RunMessageDialog({fake::SetCheck(IDC_MESSAGE_PAUSE, 1), fake::Key(plat::VK_RETURN)});
  EXPECT_EQ(D().dialogs.back().result, kDialogOk);
  EXPECT_EQ(Entry3Item().Pause, 1);
  // Three confirmed dialogs each stored a text, so each must have released the one before it.
  EXPECT_EQ(ItemText::LiveCount(), textsAtStart_ + 1);  // the item's own, no other
}

TEST_F(EditDialogsTest, CancelLeavesTheItemsTextAndPause) {
  EditEntry(EditLayer::Items, 3);
  // An item without a text shows an empty one and keeps having none.
  RunMessageDialog({fake::SetText(IDC_MESSAGE_EDIT, "x"), fake::Click(IDC_EDIT_CANCEL)});
  EXPECT_EQ(D().dialogs[0].texts.at(IDC_MESSAGE_EDIT), "");
  // Cancel must not turn a missing text into an empty one.
  EXPECT_FALSE(Entry3Item().Text);
  EXPECT_EQ(Entry3Item().TextLength, 0);

  SetItemText(Entry3Item(), "ｱ");
  Entry3Item().Pause = 1;
  RunMessageDialog({fake::SetText(IDC_MESSAGE_EDIT, "zzz"), fake::SetCheck(IDC_MESSAGE_PAUSE, 0),
                    fake::Click(IDC_EDIT_CANCEL)});
  EXPECT_STREQ(Entry3Item().Text.Get(), "ｱ");
  EXPECT_EQ(Entry3Item().TextLength, 2);
  EXPECT_EQ(Entry3Item().Pause, 1);
  // Closing the dialog window has to discard the changes just as the cancel button does.
  RunMessageDialog({fake::SetText(IDC_MESSAGE_EDIT, "zzz"), fake::Close()});
  EXPECT_STREQ(Entry3Item().Text.Get(), "ｱ");
  EXPECT_EQ(D().dialogs.back().result, kDialogCancel);
}

TEST_F(EditDialogsTest, ATextLongerThanTheBufferIsCutAtACharacterBoundary) {
  // A file can hold any length; the buffer holds 2047 bytes and the NUL.
  SetItemText(Entry3Item(), Repeat("あ", 1500).c_str());
  EditEntry(EditLayer::Items, 3);
  RunMessageDialog({fake::Click(IDC_EDIT_CANCEL)});
  const std::string shown = D().dialogs[0].texts.at(IDC_MESSAGE_EDIT);
  // The text is 1500 characters of two bytes. Byte 2047 would be the lead byte of the 1024th, so
  // 1023 whole characters, 2046 bytes, are shown.
  EXPECT_EQ(shown.size(), 2046u);
  EXPECT_TRUE(WholeCharacters(shown));
  // Only the shown copy is shortened. After a cancel the item keeps its 3000 bytes and the NUL.
  EXPECT_EQ(Entry3Item().TextLength, 3001);
}

TEST_F(EditDialogsTest, LinesAreCutTo80BytesAndASplitCharacterGoesWhole) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const std::string sixty(60, 'b');
  std::string twentyLines;
  // Twenty lines of 62 bytes make 1240 bytes behind the first line. They must move up unharmed
  // when that line loses its last 20 bytes.
  for (int i = 0; i < 20; ++i) twentyLines += "\r\n" + sixty;
  // The limit applies to each line without its CR LF. A letter and 40 wide characters are 81
  // bytes, and byte 80 is a lead byte, so the line ends at 79; 40 wide characters alone fit
  // exactly.
  const Case cases[] = {
      {"100 letters", std::string(100, 'a') + twentyLines, std::string(80, 'a') + twentyLines},
      {"a letter and 40 wide", "a" + Repeat("あ", 40), "a" + Repeat("あ", 39)},
      {"40 wide", Repeat("あ", 40) + "\r\nz", Repeat("あ", 40) + "\r\nz"},
      {"every line", std::string(81, 'c') + "\r\n" + std::string(90, 'd') + "\r\n",
       std::string(80, 'c') + "\r\n" + std::string(80, 'd') + "\r\n"},
      {"empty lines", "\r\n\r\n", "\r\n\r\n"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The zero fill provides the terminating NUL, as memcpy below copies only the characters. The
    // size check keeps at least one byte free for it.
    char buffer[kMessageDialogBytes] = {};
    ASSERT_LT(c.text.size(), sizeof buffer);
    std::memcpy(buffer, c.text.data(), c.text.size());
    LimitMessageLines(buffer);
    EXPECT_EQ(std::string(buffer), c.expected);
  }
}

TEST_F(EditDialogsTest, TheMessageDialogsOkCutsItsLines) {
  EditEntry(EditLayer::Items, 3);
  RunMessageDialog({fake::SetText(IDC_MESSAGE_EDIT, std::string(100, 'a') + "\r\nb"),
                    fake::Click(IDC_EDIT_OK)});
  EXPECT_EQ(std::string(Entry3Item().Text.Get()), std::string(80, 'a') + "\r\nb");
  // The stored length is that of the cut text: 80 letters, two bytes of line break, one letter and
  // the NUL.
  EXPECT_EQ(Entry3Item().TextLength, 84);
}

TEST_F(EditDialogsTest, BothDialogsOpenWithoutACaptionCentredOnTheMouse) {
  // Width and height are in dialog units, not pixels; the conversion shows in the last check of
  // this test.
  struct Expected {
    const plat::DialogTemplate& tmpl;
    int id, width, height;
    std::size_t controls;
  } cases[] = {{NameDialogTemplate(), IDD_NAME, 139, 93, 4},
               {MessageDialogTemplate(), IDD_MESSAGE, 259, 221, 5}};
  for (const Expected& c : cases) {
    EXPECT_EQ(c.tmpl.resourceId, c.id);
    EXPECT_EQ(c.tmpl.width, c.width);
    EXPECT_EQ(c.tmpl.height, c.height);
    EXPECT_STREQ(c.tmpl.fontFace, "ＭＳ Ｐゴシック");
    EXPECT_EQ(c.tmpl.pointSize, 9);
    EXPECT_FALSE(c.tmpl.captionBar);
    EXPECT_TRUE(c.tmpl.centerOnMouse);
    EXPECT_EQ(c.tmpl.controls.size(), c.controls);
  }
  // The controls are looked up by position, so changing their order in a template breaks these
  // checks.
  const plat::DialogControl& label = NameDialogTemplate().controls[0];
  EXPECT_STREQ(label.text, "名前入力（15文字まで）");
  const plat::DialogControl& edit = MessageDialogTemplate().controls[1];
  EXPECT_EQ(edit.id, IDC_MESSAGE_EDIT);
  EXPECT_EQ(edit.kind, plat::ControlKind::MultiLineEdit);
  EXPECT_EQ(MessageDialogTemplate().controls[2].kind, plat::ControlKind::CheckBox);
  EXPECT_STREQ(MessageDialogTemplate().controls[2].text, "一時停止する");
  EXPECT_EQ(MessageDialogTemplate().controls[3].kind, plat::ControlKind::DefPushButton);

  EditEntry(EditLayer::Items, 3);
  // The fake cursor has to be placed before the dialog opens, because the position is worked out
  // from it.
  D().cursor = plat::Point{300, 260};
  RunMessageDialog({fake::Click(IDC_EDIT_CANCEL)});
  const plat::Rect r = D().dialogs[0].rect;
  // One pixel of tolerance allows for the integer halving of an odd width or height.
  EXPECT_NEAR((r.left + r.right) / 2, 300, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, 260, 1);
  // The rectangle is the outer one: the template's width in pixels plus a frame on either side.
  EXPECT_EQ(r.Width(), plat::DialogUnitsToPixelsX(259) + 2 * plat::kDialogFrame);
}

}  // namespace
