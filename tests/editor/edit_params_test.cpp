// The parameter buttons: which row a press steps, the steppers with their
// ranges and "off" value, the rows reset when the row they depend on
// changes, and the sounds.
#include <string>
#include <vector>

#include "editor/edit_drawing.hpp"
#include "editor/editor_fixture.hpp"
#include "platform/sound.hpp"
#include "stage/field_maps.hpp"

namespace {

// Items store this value for "keep the player's own". It lies below the lowest real value stepped
// here, -120.
constexpr int kOff = -127;

class EditParamsTest : public kztest::EditorTest {
 protected:
  // The top of row r's buttons.
  static int RowTop(int row) { return row == 23 ? 77 : row == 24 ? 93 : 109 + 16 * row; }

  // The layer's edit screen with the panel on a placed object in cell (3, 4).
  StageCell& ShowPlaced(int layer) {
    // The editor opens on the first call only. Later calls in the same test switch layers by
    // setting the mode, which works because the three edit modes follow one another in layer
    // order.
    if (!Editor()) OpenLayer(layer);
    EditScene* e = Editor();
    e->Mode = EditMode::EditBlocks + layer;
    // This puts the panel back on the object's own rows, so a test must call OnPage after the Show
    // helpers and not before.
    e->Page = 0;
    StageCell& cell = Cell(3, 4);
    e->Panel = PanelMode::PlacedObject;
    EditWork.PenTarget = EditCell{3, 4};
    // Just the part of the open layer is shown; the other two pointers are cleared, so nothing is
    // left from a layer shown earlier in the test.
    e->ShownBlock = layer == EditLayer::Blocks ? &cell.Block : nullptr;
    e->ShownCharacter = layer == EditLayer::Characters ? &cell.Character : nullptr;
    e->ShownItem = layer == EditLayer::Items ? &cell.Item : nullptr;
    return cell;
  }
  // Another character, moving by a pattern, in cell (3, 4).
  CharacterData& ShowOther(int movePattern) {
    // The reference returned points into the stage grid, the same character the panel edits, so
    // tests see the steps without fetching the cell again.
    StageCell& cell = ShowPlaced(EditLayer::Characters);
    cell.Character = PaletteCells[5].Character;
    cell.Character.MovePattern = static_cast<std::int8_t>(movePattern);
    return cell.Character;
  }
  CharacterData& ShowPlayer() {
    StageCell& cell = ShowPlaced(EditLayer::Characters);
    cell.Character = PaletteCells[1].Character;
    return cell.Character;
  }
  void OnPage(int page) {
    // Page 0 holds the object's own rows and action pages count from 1, so OnPage(3) edits
    // Pages[2].
    Editor()->Page = page;
    Editor()->PageIndex = page - 1;
  }

  static void StopSounds() {
    for (auto& g : SoundGroups) {
      for (auto b : g.Buffers) plat::StopSoundBuffer(b);
    }
  }
  // One press of row r's minus or plus button: left steps by 1, right by 10.
  void Press(int row, int step) {
    // With the buffers stopped first, a later Played tells about this press and not about an
    // earlier one.
    StopSounds();
    MouseState& m = EditWork.MouseState;
    m = MouseState{};
    // The buttons start at x 484 and are 16 pixels wide: 492 is the middle of the minus button,
    // 508 that of the plus button.
    m.X = step < 0 ? 492 : 508;
    m.Y = RowTop(row) + 8;
    (step == 1 || step == -1 ? m.LeftPressed : m.RightPressed) = 1;
    // The handler is called directly, without a frame, so mouse input from the platform cannot
    // overwrite the state just set.
    Editor()->ParamButton(&BackBuffer);
  }
  // A value and a press from it, and the value after.
  struct Step {
    int from, step, to;
  };
  template <typename Field>
  void ExpectSteps(Field& field, int row, const std::vector<Step>& steps) {
    for (const Step s : steps) {
      SCOPED_TRACE("row " + std::to_string(row) + ": " + std::to_string(s.from) + " by " +
                   std::to_string(s.step));
      field = static_cast<Field>(s.from);
      Press(row, s.step);
      EXPECT_EQ(static_cast<int>(field), s.to);
      // The click counts as used even when the value stays where it was, as with a speed whose
      // range is 0 to 0.
      EXPECT_EQ(Editor()->PanelClick, 1);
    }
  }
};

// ---- steppers

TEST_F(EditParamsTest, ASignedRangeWrapsAtItsEndsAndStopsAtThemOnBigSteps) {
  // With movement pattern 1 the speed runs from -20 to 20. A step of 1 past an end goes round to
  // the other end; a step of 10 stops at the end, so 15 gives 20.
  CharacterData& c = ShowOther(1);
  ExpectSteps(
      c.Speed, 14,
      {{-20, -1, 20}, {15, 10, 20}, {20, 1, -20}, {-15, -10, -20}, {3, -1, 2}, {-20, 10, -10}});
  // Stationary characters have no speed; two swinging patterns step -1..1.
  c.MovePattern = 0;
  ExpectSteps(c.Speed, 14, {{0, 1, 0}, {0, -10, 0}});
  for (int pattern : {4, 7}) {
    c.MovePattern = static_cast<std::int8_t>(pattern);
    ExpectSteps(c.Speed, 14, {{1, 1, -1}, {-1, -1, 1}, {0, 10, 1}});
  }
}

TEST_F(EditParamsTest, AnUnsignedFullRangeAddsModuloItsWidth) {
  // The range is 1 to 255. Steps of 10 wrap in the byte: 5 - 10 is -5, which is 251, and 250 + 10
  // is 260, which is 4. Steps of 1 pass over 0, so 255 goes to 1 and 1 to 255.
  CharacterData& c = ShowOther(1);
  ExpectSteps(c.HitPoints, 8,
              {{1, -1, 255}, {5, -10, 251}, {250, 10, 4}, {255, 1, 1}, {128, 1, 129}});
}

// Big steps stop at the end of the range first, and at "off" when they would cross it. Scroll 5 -
// 10 would pass from 0 to -1, where off sits, so it stops there, while -5 - 10 crosses nothing and
// gives -15. Damage 120 stops at 127, and the next press gives off.
TEST_F(EditParamsTest, AnItemRowThatKeepsThePlayersValueHasOffBeyondItsRange) {
  ItemData& item = ShowPlaced(EditLayer::Items).Item;
  // Enlargement 1..10: off sits between 10 and 1.
  ExpectSteps(item.Enlarge, 11,
              {{10, 1, kOff},
               {kOff, 1, 1},
               {1, -1, kOff},
               {kOff, -1, 10},
               {5, 10, 10},
               {5, -10, 1},
               {kOff, 10, 1}});
  // Horizontal scroll -120..121: off sits between -1 and 0.
  ExpectSteps(item.ScrollX, 19,
              {{5, -10, kOff},
               {-1, 1, kOff},
               {kOff, 1, 0},
               {kOff, -1, -1},
               {121, 1, -120},
               {-120, -1, 121},
               {-5, 10, kOff},
               {-5, -10, -15},
               {0, -1, kOff}});
  // Damage 0..127.
  ExpectSteps(item.Damage, 13, {{120, 10, 127}, {127, 10, kOff}, {0, -1, kOff}, {kOff, -1, 127}});
}

TEST_F(EditParamsTest, OffShowsAsUnchanged) {
  ItemData& item = ShowPlaced(EditLayer::Items).Item;
  item.Damage = kOff;
  item.Speed = 7;
  PageRowParts parts;
  parts.kind = ParamPartItem;
  parts.item = &item;
  // The flag starts true so that the row must clear it: the text for "off" is the editor's own,
  // not the user's.
  bool userText = true;
  EXPECT_EQ(PageRowValue(parts, 13, &userText), "ｿﾉﾏﾏ");
  EXPECT_FALSE(userText);
  EXPECT_EQ(PageRowValue(parts, 16, &userText), " 7");
}

TEST_F(EditParamsTest, TheMessageRowStepsNothing) {
  ItemData& item = ShowPlaced(EditLayer::Items).Item;
  SetItemText(item, "hello");
  // The copy is compared with the whole item afterwards, so a change in another row would show
  // too. The press is still used up and plays its sound.
  const ItemData before = item;
  Press(21, 1);
  EXPECT_EQ(item, before);
  EXPECT_TRUE(Played(SoundId::Decide));
  EXPECT_EQ(Editor()->PanelClick, 1);
}

// ---- rows reset by the rows they depend on

TEST_F(EditParamsTest, ABlocksActionSetsItsValueToTheActionsDefault) {
  // Each step of the action row writes the new action's default over the value: action 1 brings 7,
  // action 2 brings 0.
  BlockData& block = ShowPlaced(EditLayer::Blocks).Block;
  block.Action = 0;
  block.ActionValue = 0;
  Press(6, 1);
  EXPECT_EQ(block.Action, 1);
  EXPECT_EQ(block.ActionValue, 7);
  Press(6, 1);
  EXPECT_EQ(block.ActionValue, 0) << "no jump has no value";
}

TEST_F(EditParamsTest, AMovementPatternSetsTheMovementRowsToItsDefaults) {
  CharacterData& c = ShowOther(2);
  // 9 is none of the defaults expected below, so each of the seven fields must really have been
  // written.
  c.Flight = c.Speed = c.SubSpeed = c.MoveRange = c.CloneCount = c.CloneSpeed = c.CloneRange = 9;
  Press(12, 1);
  EXPECT_EQ(c.MovePattern, 3);
  EXPECT_EQ((std::vector<int>{c.Flight, c.Speed, c.SubSpeed, c.MoveRange, c.CloneCount,
                              c.CloneSpeed, c.CloneRange}),
            (std::vector<int>{0, 1, 0, 3, 0, 1, 0}));
}

TEST_F(EditParamsTest, ThePlayersInertiaSetsItsMaximumSpeed) {
  CharacterData& p = ShowPlayer();
  p.InertiaType = 0;
  p.MaxSpeed = 0;
  Press(20, 1);
  EXPECT_EQ(p.MaxSpeed, 4);
  // An 11 set by hand is lost when the inertia goes back to 0, so the reset works in both
  // directions.
  p.MaxSpeed = 11;
  Press(20, -1);
  EXPECT_EQ(p.InertiaType, 0);
  EXPECT_EQ(p.MaxSpeed, 0);
}

TEST_F(EditParamsTest, AnActionTypeSetsThePagesOtherRowsToItsDefaults) {
  CharacterData& c = ShowOther(1);
  OnPage(3);
  ActionPage& page = c.Pages[2];
  page.Type = 1;
  // The fields start away from their defaults, so one that the type change skips shows up in the
  // loop below.
  page.Territory = page.Timing = page.Interval = page.Duration = page.Speed = page.Count = 5;
  page.Graphic = page.Formation = page.MaxSpeed = page.FlightDistance = 4;
  page.HitPointCost = page.Damage = 200;
  Press(23, 1);
  ASSERT_EQ(page.Type, 2);
  // These are the page's rows under the type row, 23. The use key in row 24 is outside the loop
  // and must survive the change.
  for (int row = 0; row < 23; ++row) {
    void* field = nullptr;
    ActionPageParamField(&field, page, row);
    ASSERT_NE(field, nullptr) << row;
    const int value = *static_cast<std::int8_t*>(field);
    EXPECT_EQ(value, row == 3 ? 7 : 0) << "row " << row;
  }
  EXPECT_EQ(page.UseKey, -1) << "the use key is not reset";
}

// Stepping the formation from 1 to 2 writes 30 over the information value 3 and turns the
// direction back to 0.
TEST_F(EditParamsTest, AShotsFormationSetsItsInformationAndDirection) {
  CharacterData& c = ShowOther(1);
  OnPage(1);
  ActionPage& page = c.Pages[0];
  page.Type = 1;
  page.Formation = 1;
  page.FormationInfo = 3;
  page.Direction = 4;
  Press(17, 1);
  EXPECT_EQ(page.Formation, 2);
  EXPECT_EQ(page.FormationInfo, 30);
  EXPECT_EQ(page.Direction, 0);
}

TEST_F(EditParamsTest, AnAutomaticUseKeySetsTheTimingOfThePlayersAndItemsPages) {
  CharacterData& p = ShowPlayer();
  OnPage(2);
  p.Pages[1].Type = 9;
  p.Pages[1].UseKey = 3;
  p.Pages[1].Timing = 0;
  // A step of 10 down from 3 stops at -2, the lowest key value and the one for automatic use,
  // which then sets the timing to 30.
  Press(24, -10);
  EXPECT_EQ(p.Pages[1].UseKey, -2);
  EXPECT_EQ(p.Pages[1].Timing, 30);
  // The same on an item's page.
  ItemData& item = ShowPlaced(EditLayer::Items).Item;
  OnPage(5);
  item.Pages[4].Type = 9;
  item.Pages[4].UseKey = 3;
  Press(24, -10);
  EXPECT_EQ(item.Pages[4].UseKey, -2);
  EXPECT_EQ(item.Pages[4].Timing, 30);
  // Another character's page uses no key and its timing stays.
  CharacterData& c = ShowOther(1);
  OnPage(2);
  c.Pages[1].Type = 9;
  c.Pages[1].UseKey = -1;
  c.Pages[1].Timing = 12;
  // All four steps are tried, as a range with a single value must hold against wrapping and
  // against stopping at an end.
  for (int step : {-1, 1, -10, 10}) {
    Press(24, step);
    EXPECT_EQ(c.Pages[1].UseKey, -1);
    EXPECT_EQ(c.Pages[1].Timing, 12);
  }
}

// ---- sounds and rows

TEST_F(EditParamsTest, TheItemSoundRowPlaysTheSoundItSelects) {
  ItemData& item = ShowPlaced(EditLayer::Items).Item;
  item.Sound = 0;
  Press(22, 1);
  EXPECT_EQ(item.Sound, 1);
  // The selected sound replaces the usual decide sound, so the user hears the choice itself.
  EXPECT_TRUE(Played(SoundId::Clear));
  EXPECT_FALSE(Played(SoundId::Decide));
  Press(22, -1);
  Press(22, -1);
  // The two presses go from 1 to 0 and then round to 16, the top of the range.
  EXPECT_EQ(item.Sound, 16);
  EXPECT_TRUE(Played(SoundId::Error));
  Press(5, 1);
  EXPECT_TRUE(Played(SoundId::Decide)) << "every other row";
}

TEST_F(EditParamsTest, ThePressesRowIsUnderTheMouse) {
  ItemData& item = ShowPlaced(EditLayer::Items).Item;
  item.Sound = 4;
  item.Graphic = 20;
  EditScene* e = Editor();
  // A hover steps nothing; the row follows the mouse.
  MoveTo({490, 461});
  Frame();
  // The row comes from the mouse's height: (461 - 109) / 16 is 22. Hovering updates it without a
  // press.
  EXPECT_EQ(e->ParamRow, 22);
  EXPECT_EQ(item.Sound, 4);
  EXPECT_EQ(e->PanelClick, 0);
  PressAt({499, 461});
  // 499 is the last pixel of the minus button (499 - 484 = 15), and 500 in the next press is the
  // first of the plus button.
  EXPECT_EQ(item.Sound, 3) << "x - 484 < 16 is the minus button";
  ReleaseAt({499, 461});
  PressAt({500, 120}, plat::kMouseRight);
  EXPECT_EQ(item.Graphic, 30) << "row 0's plus button";
  EXPECT_EQ(e->Panel, PanelMode::PlacedObject);
  ReleaseAt({500, 120}, plat::kMouseRight);
  // The page rows above.
  OnPage(1);
  item.Pages[0].Type = 0;
  item.Pages[0].UseKey = 0;
  PressAt({510, 80});
  EXPECT_EQ(e->ParamRow, 23);
  // Height 80 lies in row 23, from 77 to 92, and the 100 used next in row 24, from 93 to 108.
  EXPECT_EQ(item.Pages[0].Type, 1);
  ReleaseAt({510, 80});
  PressAt({490, 100});
  EXPECT_EQ(e->ParamRow, 24);
  EXPECT_EQ(item.Pages[0].UseKey, -1);
}

}  // namespace
