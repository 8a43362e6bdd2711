// The parameter and object clipboards behind the copy and paste buttons, and
// the copies of item parts with their texts.
#include <algorithm>
#include <iterator>

#include "editor/editor_fixture.hpp"

namespace {

using kztest::PalettePoint;
using kztest::Point;
using kztest::ViewPoint;

// Drives the editor's four copy and paste buttons through simulated mouse presses and compares
// palette cells, a placed character and the two clipboards by value. A test opens one palette
// entry, presses a copy button, opens another target and presses a paste button, so the data
// passes through Editor()->ParamClipboard or Editor()->ObjectClipboard. The sounds caught by Press
// tell acceptance from refusal. The CopyItemDataTest cases call CopyItemData and ClipItem
// directly, without an editor, and count live texts to show who owns each one.
constexpr Point kCopyParams{625, 125};
constexpr Point kPasteParams{625, 145};
constexpr Point kCopyObject{625, 175};
constexpr Point kPasteObject{625, 195};

class EditClipboardsTest : public kztest::EditorTest {
 protected:
  // Palette entry e under edit in the panel, on page `page`.
  void OpenEntry(int e, int page = 0) {
    // A panel showing anything but the palette is left first, because the right click that follows
    // has to land on a palette entry.
    if (Editor()->Panel != PanelMode::Palette) ClickAt(kztest::kAwayPoint);
    ClickAt(PalettePoint(e), plat::kMouseRight);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(Editor()->Panel, PanelMode::PaletteEntry);
    ASSERT_EQ(Editor()->PaletteEntry, e);
    Editor()->Page = page;
    // Page 0 is the base parameters and gives index -1. Page n stands for Pages[n - 1], so
    // OpenEntry(7, 3) works on Pages[2].
    Editor()->PageIndex = page - 1;
  }
  // A button pressed; what the press played is seen before the release.
  void Press(Point button, int mouseButton = plat::kMouseLeft) {
    // Both flags are overwritten by each press, so a test must check them before it presses again.
    PressAt(button, mouseButton);
    decide_ = Played(SoundId::Decide);
    error_ = Played(SoundId::Error);
    ReleaseAt(button, mouseButton);
  }
  // Speed carries the seed and Count the page index, so a page tells which part and which position
  // it came from. Type stays within 1 to 10: seed 5 gives 6 on page index 0 and wraps to 1 on
  // index 5.
  static void SetPages(ActionPage* pages, int seed) {
    for (int i = 0; i < kPagesPerPart; ++i) {
      pages[i].Type = static_cast<std::int8_t>(1 + (seed + i) % 10);
      pages[i].Speed = static_cast<std::int8_t>(seed);
      pages[i].Count = static_cast<std::int8_t>(i);
    }
  }
  // These are references into the live palette table. A test that needs the state before a paste
  // has to copy the value first.
  static CharacterData& Entry(int e) { return PaletteCells[static_cast<std::size_t>(e)].Character; }
  static ItemData& EntryItem(int e) { return PaletteCells[static_cast<std::size_t>(e)].Item; }

  bool decide_ = false;
  bool error_ = false;
};

TEST_F(EditClipboardsTest, TheButtonsAreDeadOnThePalettePanel) {
  OpenLayer(EditLayer::Blocks);
  Press({620, 125});
  EXPECT_FALSE(decide_);
  EXPECT_FALSE(Editor()->ParamClipboard.Block);
  EXPECT_FALSE(Editor()->ObjectClipboard.Block);
}

TEST_F(EditClipboardsTest, BlockParametersAndObjectsGoFromEntryToEntry) {
  PaletteCells[9].Block.Type = 1;
  PaletteCells[9].Block.Action = 3;
  OpenLayer(EditLayer::Blocks);
  OpenEntry(9);
  // The copy is made with the right mouse button here and the paste with the left, so both buttons
  // are covered.
  Press(kCopyParams, plat::kMouseRight);
  EXPECT_TRUE(decide_);
  EXPECT_EQ(Editor()->Panel, PanelMode::PaletteEntry) << "the button took the click";
  OpenEntry(10);
  Press(kPasteParams);
  EXPECT_TRUE(decide_);
  EXPECT_FALSE(error_);
  EXPECT_EQ(PaletteCells[10].Block, PaletteCells[9].Block);
  // Entry 10 is still open and holds what was just pasted, so entry 11 matching entry 9 proves the
  // chain through both clipboards.
  Press(kCopyObject);
  OpenEntry(11);
  Press(kPasteObject);
  EXPECT_TRUE(decide_);
  EXPECT_EQ(PaletteCells[11].Block, PaletteCells[9].Block);
}

TEST_F(EditClipboardsTest, PastingWithoutACopyIsRefused) {
  OpenLayer(EditLayer::Items);
  OpenEntry(4);
  const ItemData before = EntryItem(4);
  Press(kPasteParams);
  EXPECT_FALSE(decide_);
  EXPECT_TRUE(error_);
  Press(kPasteObject);
  // An object paste is judged by the Error sound alone, since Decide is heard even when nothing is
  // pasted. A refused parameter paste plays only Error.
  EXPECT_TRUE(decide_) << "the object paste plays Decide first";
  EXPECT_TRUE(error_);
  EXPECT_EQ(EntryItem(4), before);
  EXPECT_EQ(Editor()->Panel, PanelMode::PaletteEntry);
}

TEST_F(EditClipboardsTest, ThePlayersBaseParametersFitNoOtherCharacter) {
  OpenLayer(EditLayer::Characters);
  OpenEntry(1);
  Press(kCopyParams);
  EXPECT_TRUE(decide_);
  OpenEntry(5);
  // The snapshot is taken before the press, so the comparison shows that a refused paste wrote
  // nothing at all.
  const CharacterData before = Entry(5);
  Press(kPasteParams);
  EXPECT_TRUE(error_);
  EXPECT_FALSE(decide_);
  EXPECT_EQ(Entry(5), before);
}

TEST_F(EditClipboardsTest, ACharactersBaseParametersKeepThePagesAndFaceLeftInThePalette) {
  Entry(5).Facing = 1;
  Entry(5).Speed = 9;
  Entry(5).HitPoints = 200;
  SetPages(Entry(5).Pages, 5);
  SetPages(Entry(6).Pages, 6);
  OpenLayer(EditLayer::Characters);
  OpenEntry(5);
  Press(kCopyParams);
  OpenEntry(6);
  // The target's own pages are saved here because the expected result is a mixture: entry 5's
  // fields, entry 6's pages, and a Facing of 0 although the source has 1.
  const CharacterData six = Entry(6);
  Press(kPasteParams);
  EXPECT_TRUE(decide_);
  CharacterData expected = Entry(5);
  std::copy(std::begin(six.Pages), std::end(six.Pages), expected.Pages);
  expected.Facing = 0;
  EXPECT_EQ(Entry(6), expected);
}

TEST_F(EditClipboardsTest, OnAPlacedCharacterThePasteKeepsItsFacing) {
  Entry(5).Facing = 1;
  Entry(5).Speed = 9;
  Cell(4, 4).Character = Entry(7);
  // The kind is made the same as that of the copied character, since a paste between different
  // kinds is refused.
  Cell(4, 4).Character.Kind = CharacterOther;
  SetPages(Cell(4, 4).Character.Pages, 4);
  OpenLayer(EditLayer::Characters);
  OpenEntry(5);
  Press(kCopyParams);
  ClickAt(kztest::kAwayPoint);
  // With the Pick tool the click on the view brings the placed character into the panel.
  Editor()->Tool = EditTool::Pick;
  ClickAt(ViewPoint(4, 4));
  ASSERT_EQ(Editor()->Panel, PanelMode::PlacedObject);
  // The panel points at the cell's own character, not at a copy, so the paste changes the stage
  // itself.
  ASSERT_EQ(Editor()->ShownCharacter, &Cell(4, 4).Character);
  Press(kPasteParams);
  EXPECT_TRUE(decide_);
  // Entry 5's Facing of 1 is not reset to 0 as it would be in the palette. Speed 9 also comes from
  // entry 5, while the page Speed of 4 is the seed the cell was given.
  EXPECT_EQ(Cell(4, 4).Character.Facing, 1);
  EXPECT_EQ(Cell(4, 4).Character.Speed, 9);
  EXPECT_EQ(Cell(4, 4).Character.Pages[0].Speed, 4);
}

TEST_F(EditClipboardsTest, ItemPagesGoOntoThePlayersPages) {
  SetPages(EntryItem(7).Pages, 7);
  OpenLayer(EditLayer::Items);
  OpenEntry(7, 3);
  Press(kCopyParams);
  // Pages copied from an item are marked with the player's kind, which is what lets items and the
  // player exchange them.
  EXPECT_EQ(Editor()->ParamClipboard.PageSourceKind, CharacterPlayer);
  // Only the mode changes here; the clipboard filled from an item has to survive the switch to
  // characters.
  Editor()->Mode = EditMode::EditCharacters;
  OpenEntry(1, 2);
  Press(kPasteParams);
  EXPECT_TRUE(decide_);
  // Page 3 of the item lands on page 2 of the player: the open page picks source and target
  // separately. The page carried over has Type 1 + (7 + 2) % 10 = 10, Speed 7 and Count 2.
  EXPECT_EQ(Entry(1).Pages[1], EntryItem(7).Pages[2]);
  // And the player's pages onto an item's.
  SetPages(Entry(1).Pages, 1);
  OpenEntry(1, 5);
  Press(kCopyParams);
  Editor()->Mode = EditMode::EditItems;
  OpenEntry(8, 12);
  Press(kPasteParams);
  EXPECT_TRUE(decide_);
  EXPECT_EQ(EntryItem(8).Pages[11], Entry(1).Pages[4]);
}

TEST_F(EditClipboardsTest, OtherCharactersPagesGoOnlyToOtherCharacters) {
  SetPages(Entry(5).Pages, 5);
  OpenLayer(EditLayer::Characters);
  OpenEntry(5, 1);
  Press(kCopyParams);
  EXPECT_EQ(Editor()->ParamClipboard.PageSourceKind, CharacterOther);
  OpenEntry(1, 1);
  const CharacterData player = Entry(1);
  Press(kPasteParams);
  EXPECT_TRUE(error_);
  EXPECT_EQ(Entry(1), player);
  Editor()->Mode = EditMode::EditItems;
  OpenEntry(8, 1);
  const ItemData item = EntryItem(8);
  Press(kPasteParams);
  EXPECT_TRUE(error_);
  EXPECT_EQ(EntryItem(8), item);
  Editor()->Mode = EditMode::EditCharacters;
  // Two refusals came before this paste and no new copy was made, so a refused paste must leave
  // the clipboard filled.
  OpenEntry(6, 4);
  Press(kPasteParams);
  EXPECT_TRUE(decide_);
  EXPECT_EQ(Entry(6).Pages[3], Entry(5).Pages[0]);
}

TEST_F(EditClipboardsTest, AnItemsBaseParametersBringTheirOwnMessageAndKeepThePages) {
  ItemData& seven = EntryItem(7);
  SetItemText(seven, "seven");
  seven.Score = 3;
  seven.WarpX = 5;
  seven.Pause = 1;
  seven.ScrollY = -4;
  SetPages(seven.Pages, 7);
  SetItemText(EntryItem(8), "eight, longer");
  SetPages(EntryItem(8).Pages, 8);
  // A mark in the target that the source lacks. The expected value below keeps it, so a base
  // parameter paste must not overwrite these bytes.
  EntryItem(8).Unused394[0] = 0x55;
  OpenLayer(EditLayer::Items);
  OpenEntry(7);
  Press(kCopyParams);
  // A borrowed pointer: the clipboard owns the item, and the next parameter copy may replace it.
  const ItemData* clip = Editor()->ParamClipboard.Item.get();
  ASSERT_TRUE(clip);
  EXPECT_STREQ(clip->Text.Get(), "seven");
  EXPECT_NE(clip->Text.Get(), seven.Text.Get());
  OpenEntry(8);
  const ItemData eight = EntryItem(8);
  // Counted after the local copy of entry 8 is made, so that whatever text the copy holds is
  // already in the number.
  const long texts = ItemText::LiveCount();
  Press(kPasteParams);
  EXPECT_TRUE(decide_);
  EXPECT_EQ(ItemText::LiveCount(), texts) << "the old message went, a copy came";
  ItemData expected = seven;
  std::copy(std::begin(eight.Pages), std::end(eight.Pages), expected.Pages);
  expected.Unused394[0] = 0x55;
  EXPECT_EQ(EntryItem(8), expected);
  // Items compare equal by the content of their texts, so the addresses are checked as well.
  // Source, clipboard and target each need a block of their own, or freeing one would leave
  // another dangling.
  EXPECT_NE(EntryItem(8).Text.Get(), seven.Text.Get());
  EXPECT_NE(EntryItem(8).Text.Get(), clip->Text.Get());
}

TEST_F(EditClipboardsTest, AnObjectPasteTakesTheWholePartPagesIncluded) {
  SetPages(Entry(5).Pages, 5);
  Entry(5).Facing = 1;
  SetItemText(EntryItem(5), "five");
  // Seeds 5 and 15 give the same page types; only Speed tells the item's pages from the
  // character's.
  SetPages(EntryItem(5).Pages, 15);
  OpenLayer(EditLayer::Characters);
  OpenEntry(5);
  Press(kCopyObject);
  EXPECT_TRUE(decide_);
  OpenEntry(6);
  Press(kPasteObject);
  EXPECT_TRUE(decide_);
  EXPECT_FALSE(error_);
  CharacterData expected = Entry(5);
  // As with base parameters, a character pasted into the palette ends up with Facing 0.
  expected.Facing = 0;
  EXPECT_EQ(Entry(6), expected);
  // Another kind is refused.
  OpenEntry(1);
  const CharacterData player = Entry(1);
  Press(kPasteObject);
  EXPECT_TRUE(error_);
  EXPECT_EQ(Entry(1), player);
  // Items go whole, with a message of their own.
  Editor()->Mode = EditMode::EditItems;
  OpenEntry(5);
  Press(kCopyObject);
  OpenEntry(9);
  Press(kPasteObject);
  EXPECT_EQ(EntryItem(9), EntryItem(5));
  EXPECT_NE(EntryItem(9).Text.Get(), EntryItem(5).Text.Get());
}

TEST_F(EditClipboardsTest, AClipboardOutlivesItsSourceAndANewCopyReplacesIt) {
  SetItemText(EntryItem(7), "seven");
  SetItemText(EntryItem(8), "eight");
  OpenLayer(EditLayer::Items);
  const long texts = ItemText::LiveCount();
  OpenEntry(7);
  Press(kCopyObject);
  // The one extra text is the clipboard's. Freeing entry 7's text then brings the count back to
  // the start, and the second copy adds one and releases one.
  EXPECT_EQ(ItemText::LiveCount(), texts + 1);
  FreeItemText(EntryItem(7));
  EXPECT_STREQ(Editor()->ObjectClipboard.Item->Text.Get(), "seven");
  OpenEntry(8);
  Press(kCopyObject);
  EXPECT_STREQ(Editor()->ObjectClipboard.Item->Text.Get(), "eight");
  EXPECT_EQ(ItemText::LiveCount(), texts) << "seven's copy was released with it";
}

// ---- item copies

TEST(CopyItemDataTest, TheTargetGetsTheFieldsAndATextOfItsOwn) {
  const long texts = ItemText::LiveCount();
  {
    ItemData source;
    source.Graphic = 4;
    source.Pages[11].Type = 2;
    SetItemText(source, "hello");
    ItemData target;
    SetItemText(target, "old text");
    CopyItemData(&target, &source);
    EXPECT_EQ(target, source);
    EXPECT_NE(target.Text.Get(), source.Text.Get());
    // One text for the source and one for the target; the target's "old text" must have been
    // released by the copy.
    EXPECT_EQ(ItemText::LiveCount(), texts + 2);
    FreeItemText(source);
    EXPECT_STREQ(target.Text.Get(), "hello");
  }
  EXPECT_EQ(ItemText::LiveCount(), texts);
}

TEST(CopyItemDataTest, ATextWithoutALengthIsNotCopied) {
  const long texts = ItemText::LiveCount();
  ItemData source;
  SetItemText(source, "hello");
  // The text block still exists, but a length of 0 makes the item count as having no message. The
  // target loses its old text and gets none.
  source.TextLength = 0;
  ItemData target;
  SetItemText(target, "old");
  CopyItemData(&target, &source);
  EXPECT_FALSE(target.Text);
  EXPECT_EQ(target.TextLength, 0);
  // A null slot has to be accepted and do nothing.
  ClipItem(nullptr, &source);
  std::unique_ptr<ItemData> slot;
  ClipItem(&slot, &source);
  ASSERT_TRUE(slot);
  EXPECT_FALSE(slot->Text);
  EXPECT_EQ(ItemText::LiveCount(), texts + 1);
}

TEST(CopyItemDataTest, ALengthLongerThanTheTextReadsOnlyTheTextsBlock) {
  ItemData source;
  SetItemText(source, "ab");
  source.TextLength = 400;
  ItemData target;
  CopyItemData(&target, &source);
  ASSERT_TRUE(target.Text);
  // The block holds "ab" and its NUL, three bytes. The copy is sized by that block; going by the
  // length of 400 would read far past its end.
  EXPECT_EQ(target.Text.Size(), 3u);
  EXPECT_STREQ(target.Text.Get(), "ab");
  EXPECT_EQ(target.TextLength, 400) << "the length is copied as it stands";
  std::unique_ptr<ItemData> slot;
  ClipItem(&slot, &source);
  EXPECT_EQ(slot->Text.Size(), 3u);
}

TEST(CopyItemDataTest, ACopyOntoItselfKeepsTheText) {
  ItemData item;
  SetItemText(item, "mine");
  // Releasing the target's text before copying the source's would destroy the text here, as both
  // are the same item.
  CopyItemData(&item, &item);
  EXPECT_STREQ(item.Text.Get(), "mine");
}

}  // namespace
