// The editor's file choosers through the save and load menu: the direct save
// and the name a save suggests, loading a stage of either format or a
// damaged one, palettes, the default palette and "new", and the music.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/edit_pictures.hpp"
#include "editor/editor_fixture.hpp"
#include "gfx/bitmap_list.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/files.hpp"
#include "stage/old_file_builder.hpp"
#include "stage/settings_files.hpp"
#include "stage/stage_file.hpp"
#include "stage/stage_globals.hpp"

namespace {

namespace fake = plat::fake;

// This is the top menu's row; the enum below numbers the rows of the list it opens. Choose()
// writes these numbers straight into the cursor, so they have to follow the order of the list.
constexpr int kSaveLoadRow = 16;
enum Row { kNew = 0, kSave = 1, kSaveAsNew = 2, kLoad = 3, kSavePalette = 4, kLoadPalette = 5,
           kDefaultPalette = 6 };

// Runs each test through the real menu against files in the working directory, with scripted
// choosers in place of real ones. In this menu Editor()->Step is 1 in the list, 2 while the
// "saved" note stands and 3 in the question that "new" asks.
class EditFilesTest : public kztest::EditorTest {
 protected:
  // The base set-up comes first and cwd_ is read last, so that Absolute() names the folder in
  // which the relative paths used here resolve.
  void SetUp() override {
    EditorTest::SetUp();
    for (const char* folder : {"user_data", "user_data/stgk", "user_data/pltk", "midi"}) {
      std::filesystem::create_directories(folder);
    }
    // The width of 48 is what later shows that this picture was loaded into the background slot.
    kztest::SaveBitmap("bmp/Back_Ruin.bmp",
                       kztest::IndexedBitmap(48, 40, [](int x, int) { return 100 + x % 8; }));
    // A fatal failure in SetUp keeps the test body from running, so no test compares paths against
    // an empty cwd_.
    ASSERT_TRUE(plat::GetCurrentDirectory(&cwd_));
  }

  // Paths are compared as plain text, so callers pass backslashes to match the form the editor
  // stores.
  std::string Absolute(const std::string& relative) const { return cwd_ + "\\" + relative; }
  // snprintf cuts a path longer than the buffer and still ends it with a zero, so an overlong path
  // would show up as a failed comparison and not as an overrun.
  static void SetCurrentStage(const std::string& path) {
    std::snprintf(CurrentStageFiles.CurrentStagePath, kPathBytes, "%s", path.c_str());
  }
  // Returning a std::string makes EXPECT_EQ compare the characters and not the address of the
  // buffer.
  static std::string CurrentStage() { return CurrentStageFiles.CurrentStagePath; }
  // Queue a script in fileScripts before the key press that opens the chooser. Afterwards
  // fileChoosers holds a record of each chooser opened, in order, and boxes holds the message
  // boxes.
  static fake::FakeDialogs& D() { return fake::Dialogs(); }

  // The save and load menu on a row, decided.
  void Choose(int row) {
    // The row is set directly instead of being reached by direction keys, so the list must already
    // be open, at step 1.
    MainCursor.Row = row;
    Tap(0, kztest::kDecide);
  }
  void OpenSaveLoad() {
    OpenEditor();
    OpenMenu(kSaveLoadRow);
  }
  // Parses into a local stage, so the answer is only whether the file is accepted; its contents
  // are not compared with the globals.
  static bool Loads(const std::string& path) {
    LoadedStage loaded;
    std::string reason;
    return ParseStageFile(path.c_str(), false, &loaded, &reason);
  }

  // Held without a trailing separator, because Absolute() adds one.
  std::string cwd_;
};

// A current path that already has the current extension is written without a chooser. The note
// that follows holds the menu at step 2 until decide is pressed.
TEST_F(EditFilesTest, TheSaveRowWritesTheCurrentFileStraightAwayAndSaysSo) {
  const std::string path = Absolute("user_data\\stgk\\a.stgkx443");
  SetCurrentStage(path);
  OpenSaveLoad();
  Cell(3, 3).Block = PaletteCells[2].Block;
  Choose(kSave);
  EXPECT_TRUE(D().fileChoosers.empty());
  ASSERT_TRUE(Loads(path));
  EXPECT_EQ(Editor()->Step, 2);  // "^ｾｰﾌﾞ@ｼﾏｼﾀ!"
  EXPECT_EQ(CurrentStage(), path);
  // Only decide leaves the note, back on the save row.
  Tap(0, kztest::kCancel);
  Tap(kDirDown);
  EXPECT_EQ(Editor()->Step, 2);
  Tap(0, kztest::kDecide);
  EXPECT_EQ(Editor()->Step, 1);
  EXPECT_EQ(MainCursor.Row, kSave);
  // The list starts at 112 and its rows are 32 high, so the save row, row 1, lies at 144.
  EXPECT_EQ(MainCursor.Y, 112 + 32 * kSave);
}

// The failure must be visible in three ways: the menu stays at step 1 instead of showing the note,
// one box appears, and no file is left. The current path is kept, so the same save can be tried
// again.
TEST_F(EditFilesTest, AFailedDirectSaveIsNotReportedAsSavedAndKeepsTheStage) {
  const std::string path = Absolute("user_data\\stgk\\a.stgkx443");
  SetCurrentStage(path);
  OpenSaveLoad();
  const CellVector before = StageGrid;
  // Set just before the save, so that it is the save's own opening of the file that fails.
  plat::GetFileFaults().failWriteOpens = 1;
  Choose(kSave);
  EXPECT_EQ(Editor()->Step, 1);
  EXPECT_FALSE(plat::FileExists(path.c_str()));
  EXPECT_EQ(D().boxes.size(), 1u);
  EXPECT_TRUE(D().fileChoosers.empty());
  EXPECT_TRUE(StageGrid == before);
  EXPECT_EQ(CurrentStage(), path);
}

// The save row skips the chooser only for an exact match of the current extension, so "a.STGKX443"
// asks too. An older name is suggested with its extension replaced: "a.stgkx442" gives
// "a.stgkx443". "Save as new" on a file already in the current format suggests nothing, so the
// existing file is not offered for overwriting.
TEST_F(EditFilesTest, TheSaveChooserSuggestsTheNameInTheCurrentFormatOrNone) {
  struct Case {
    const char* current;  // relative to the test's folder; "" none
    int row;
    const char* name;  // the chooser's name field
  } cases[] = {
      {"user_data\\stgk\\a.stgkx443", kSaveAsNew, ""},
      {"user_data\\stgk\\a.stgkx442", kSave, "a.stgkx443"},
      {"user_data\\stgk\\a.STGKX443", kSave, "a.stgkx443"},
      {"user_data\\stgk\\a.stgk_120", kSave, "a.stgkx443"},
      {"user_data\\stgk\\a.stgk_120", kSaveAsNew, "a.stgkx443"},
      {"", kSave, ""},
      {"", kSaveAsNew, ""},
  };
  // One opening serves all the cases, because a cancelled chooser leaves the list at step 1, ready
  // for the next Choose().
  OpenSaveLoad();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " row " + std::to_string(c.row));
    // An empty path has to stay empty; Absolute("") would give the folder with a trailing
    // backslash, which is not "no current file".
    const std::string current = c.current[0] ? Absolute(c.current) : "";
    SetCurrentStage(current);
    // Cleared for each case, so that record 0 below belongs to this case.
    D().fileChoosers.clear();
    D().fileScripts.push_back({fake::CancelFile()});
    Choose(c.row);
    ASSERT_EQ(D().fileChoosers.size(), 1u);
    const fake::FileChooserRecord& r = D().fileChoosers[0];
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, "保存先のファイルの選択");
    // The chooser opens in the stage folder even when there is no current path to take a folder
    // from.
    EXPECT_EQ(r.folder, Absolute("user_data\\stgk"));
    EXPECT_EQ(r.name, c.name);
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].description, "StageFile ( *.stgkx443 )");
    EXPECT_EQ(r.filters[0].patterns, std::vector<std::string>{"*.stgkx443"});
    // Cancelled: nothing written, the paths kept, no "saved".
    EXPECT_EQ(Editor()->Step, 1);
    EXPECT_EQ(CurrentStage(), current);
  }
  // None of the current files named above exists on disk: the suggestion is made from the path
  // text alone.
  EXPECT_TRUE(std::filesystem::is_empty("user_data/stgk"));
}

TEST_F(EditFilesTest, ADialogSaveBecomesTheCurrentFileOnlyWhenItWasWritten) {
  OpenSaveLoad();
  // A typed name gets the current extension.
  D().fileScripts.push_back({fake::TypeFileName("b"), fake::AcceptFile()});
  // No current file has been set in this test, so the save row has to ask as well.
  Choose(kSave);
  const std::string b = Absolute("user_data\\stgk\\b.stgkx443");
  EXPECT_EQ(CurrentStage(), b);
  EXPECT_TRUE(Loads(b));
  // A save through the chooser returns to the list, without the note that a direct save shows at
  // step 2.
  EXPECT_EQ(Editor()->Step, 1);

  plat::GetFileFaults().failWriteOpens = 1;
  D().fileScripts.push_back({fake::TypeFileName("c"), fake::AcceptFile()});
  // "Save as new" is needed here: b is now current and in the current format, so the save row
  // would write it without asking.
  Choose(kSaveAsNew);
  EXPECT_EQ(CurrentStage(), b);
  EXPECT_FALSE(plat::FileExists("user_data\\stgk\\c.stgkx443"));
  EXPECT_EQ(D().boxes.size(), 1u);
}

TEST_F(EditFilesTest, ALoadedStageBecomesCurrentWithItsBackgroundAndTheViewOnItsStart) {
  // The player at column 40, row 18 is far enough from the origin that the view has to scroll to
  // show it.
  MakeStage(64, 20, 40, 18);
  StageHeader.Background = 3;
  StageHeader.TimeLimit = 77;
  std::strcpy(PaletteNames.ItemNames[9], "ｶｷﾞ");
  ASSERT_TRUE(kztest::SaveGlobals("user_data/stgk/s.stgkx443"));
  // Wipes the values just saved, so the ones expected below can only have come from the file.
  kztest::MakeFreshStage();

  OpenSaveLoad();
  D().fileScripts.push_back({fake::SelectFile("s.stgkx443"), fake::AcceptFile()});
  Choose(kLoad);
  ASSERT_EQ(D().fileChoosers.size(), 1u);
  const fake::FileChooserRecord& r = D().fileChoosers[0];
  EXPECT_FALSE(r.save);
  EXPECT_EQ(r.title, "読み込むファイルの選択");
  EXPECT_EQ(r.folder, Absolute("user_data\\stgk"));
  ASSERT_EQ(r.filters.size(), 1u);
  // Loading accepts both families of extension, while the save filter offers only the current one.
  EXPECT_EQ(r.filters[0].description, "StageFile ( *.stgkx*;*.stgk_* )");

  EXPECT_EQ(CurrentStage(), Absolute("user_data\\stgk\\s.stgkx443"));
  EXPECT_EQ(StageHeader.Width, 64);
  EXPECT_EQ(StageHeader.TimeLimit, 77);
  EXPECT_STREQ(PaletteNames.ItemNames[9], "ｶｷﾞ");
  // The undo grid must follow the size of the loaded stage, since both describe the same cells.
  EXPECT_EQ(UndoGrid.size(), StageGrid.size());
  EXPECT_EQ(SurfaceSlots[kBackgroundSlot].width, 48);
  // Scroll plus cursor gives the player's cell: 30 + 10 is column 40 and 5 + 13 is row 18.
  EXPECT_EQ(Editor()->ViewX, 30);
  EXPECT_EQ(Editor()->ViewY, 5);
  EXPECT_EQ(MainCursor.SavedColumn, 10);
  EXPECT_EQ(MainCursor.SavedRow, 13);
  EXPECT_EQ(Editor()->Step, 1);
  EXPECT_TRUE(D().boxes.empty());
}

TEST_F(EditFilesTest, AnOlderFormatStageLoadsConverted) {
  kztest::OldFileBuilder old;
  // The first two numbers are the column and row, found again below as Cell(1, 19).
  old.characters = {{1, 19, 1, 0, {}}};
  old.background = 0;  // the folder has that background
  kztest::WriteBytes("user_data/stgk/old.stgk_100", old.Build());
  OpenSaveLoad();
  D().fileScripts.push_back({fake::SelectFile("old.stgk_100"), fake::AcceptFile()});
  Choose(kLoad);
  EXPECT_EQ(CurrentStage(), Absolute("user_data\\stgk\\old.stgk_100"));
  EXPECT_EQ(StageHeader.Width, 32);
  EXPECT_EQ(StageHeader.Height, 21);
  EXPECT_EQ(StageGrid.size(), 32u * 21u);
  EXPECT_EQ(UndoGrid.size(), StageGrid.size());
  EXPECT_EQ(Cell(1, 19).Character.Kind, CharacterPlayer);
  // And it is saved in the current format, never over the old file.
  D().fileScripts.push_back({fake::AcceptFile()});
  // The current path has an old extension, so the save row opens the chooser. The script accepts
  // the suggested name without typing one.
  Choose(kSave);
  EXPECT_EQ(CurrentStage(), Absolute("user_data\\stgk\\old.stgkx443"));
  EXPECT_TRUE(Loads("user_data/stgk/old.stgkx443"));
}

TEST_F(EditFilesTest, ADamagedStageShowsItsBoxAndKeepsTheStageThePathsAndTheView) {
  // The extension is right and only the content is bad, so the file passes the chooser and is
  // refused when it is parsed.
  kztest::WriteBytes("user_data/stgk/bad.stgkx443", kztest::Bytes{'4', '4', '3', 0, 1, 2, 3});
  MakeStage(64, 30, 50, 20);
  const std::string current = Absolute("user_data\\stgk\\a.stgkx443");
  SetCurrentStage(current);
  OpenSaveLoad();
  // These differ from what a successful load would set, so a view moved before the parse failed
  // would be noticed.
  Editor()->ViewX = 12;
  Editor()->ViewY = 4;
  MainCursor.SavedColumn = 3;
  // Taken after all the preparation and right before the load. The path, view and cursor are
  // checked separately below.
  const kztest::ModelSnapshot before = kztest::ModelSnapshot::Take();
  D().fileScripts.push_back({fake::SelectFile("bad.stgkx443"), fake::AcceptFile()});
  Choose(kLoad);
  EXPECT_EQ(D().boxes.size(), 1u);
  before.ExpectUnchanged();
  EXPECT_EQ(CurrentStage(), current);
  EXPECT_EQ(Editor()->ViewX, 12);
  EXPECT_EQ(Editor()->ViewY, 4);
  EXPECT_EQ(MainCursor.SavedColumn, 3);
  // The stage is still there to be drawn and edited.
  Tap(0, kztest::kCancel);
  MainCursor.Row = 0;
  Frame(0, kztest::kDecide);
  MoveTo(kztest::ViewPoint(2, 2));
  PressAt(kztest::ViewPoint(2, 2));
  EXPECT_EQ(StageGrid.size(), 64u * 30u);
}

TEST_F(EditFilesTest, PaletteSavesAlwaysAskAndLoadsKeepThePen) {
  // A current palette is set on purpose: unlike a stage, it neither lets the save skip the chooser
  // nor gives it a name to suggest.
  std::snprintf(CurrentStageFiles.CurrentPalettePath, kPathBytes, "%s",
                Absolute("user_data\\pltk\\old.pltkx").c_str());
  OpenSaveLoad();
  std::strcpy(PaletteNames.BlockNames[4], "ﾊｼｺﾞ");
  D().fileScripts.push_back({fake::TypeFileName("p"), fake::AcceptFile()});
  Choose(kSavePalette);
  ASSERT_EQ(D().fileChoosers.size(), 1u);
  EXPECT_TRUE(D().fileChoosers[0].save);
  EXPECT_EQ(D().fileChoosers[0].name, "");
  EXPECT_EQ(D().fileChoosers[0].folder, Absolute("user_data\\pltk"));
  EXPECT_EQ(D().fileChoosers[0].filters[0].description, "PaletteFile ( *.pltkx )");
  const std::string p = Absolute("user_data\\pltk\\p.pltkx");
  EXPECT_STREQ(CurrentStageFiles.CurrentPalettePath, p.c_str());
  EXPECT_EQ(Editor()->Step, 1);

  // Loaded back over other names, with a pen that holds a block.
  PaletteNames.BlockNames[4][0] = '\0';
  // Entry 4 was saved with graphic 4. Changing it to 40 and clearing its name makes the load prove
  // that it restores both.
  PaletteCells[4].Block.Graphic = 40;
  BlockData pen;
  pen.Graphic = 33;
  EditWork.PenPattern.Blocks[0][0] = pen;
  // Cleared so that the check below shows the load itself setting the path, not the earlier save.
  CurrentStageFiles.CurrentPalettePath[0] = '\0';
  D().fileScripts.push_back({fake::SelectFile("p.pltkx"), fake::AcceptFile()});
  Choose(kLoadPalette);
  // Record 0 is still the save above, so the load is record 1.
  EXPECT_FALSE(D().fileChoosers[1].save);
  EXPECT_STREQ(PaletteNames.BlockNames[4], "ﾊｼｺﾞ");
  EXPECT_EQ(PaletteCells[4].Block.Graphic, 4);
  EXPECT_TRUE(EditWork.PenPattern.Blocks[0][0] == pen);
  EXPECT_STREQ(CurrentStageFiles.CurrentPalettePath, p.c_str());
  EXPECT_EQ(PaletteCells.size(), static_cast<std::size_t>(kPaletteEntries));
}

TEST_F(EditFilesTest, TheDefaultPaletteIsRememberedAndReadOnlyByNew) {
  std::strcpy(PaletteNames.CharacterNames[6], "ﾄﾞﾗｺﾞﾝ");
  ASSERT_TRUE(kztest::SavePaletteGlobals("user_data/pltk/x.pltkx"));
  // The name now exists only in the file, so its presence in memory tells whether the palette has
  // been read.
  PaletteNames.CharacterNames[6][0] = '\0';
  MakeStage(64, 20, 3, 3);
  SetCurrentStage(Absolute("user_data\\stgk\\a.stgkx443"));
  OpenSaveLoad();
  Editor()->ViewX = 30;
  Editor()->ViewY = 2;

  D().fileScripts.push_back({fake::SelectFile("x.pltkx"), fake::AcceptFile()});
  Choose(kDefaultPalette);
  ASSERT_EQ(D().fileChoosers.size(), 1u);
  EXPECT_EQ(D().fileChoosers[0].title, "デフォルトパレットの選択");
  // Stored relative to the working directory, unlike the current stage and palette paths, which
  // are absolute.
  EXPECT_STREQ(EditConfig.DefaultPalettePath, ".\\user_data\\pltk\\x.pltkx");
  EditConfigRec written;
  // Reading the file back shows that the choice is written at once and not when the editor closes.
  ASSERT_TRUE(ParseEditConfigFile(kEditConfigPath, &written, nullptr));
  EXPECT_STREQ(written.DefaultPalettePath, ".\\user_data\\pltk\\x.pltkx");
  EXPECT_EQ(PaletteNames.CharacterNames[6][0], '\0');  // nothing loaded yet

  // "New" asks first; its "return" row (the one it starts on) keeps everything.
  Choose(kNew);
  EXPECT_EQ(Editor()->Step, 3);
  EXPECT_EQ(MainCursor.Row, 1);
  Tap(0, kztest::kDecide);
  EXPECT_EQ(Editor()->Step, 1);
  EXPECT_EQ(MainCursor.Row, 0);
  EXPECT_EQ(StageHeader.Width, 64);
  Choose(kNew);
  Tap(0, kztest::kCancel);
  EXPECT_EQ(Editor()->Step, 1);
  EXPECT_EQ(StageHeader.Width, 64);

  // Its first row resets the editor's data from that palette.
  Choose(kNew);
  // The question opens on row 1, "return", so one step up reaches the row that confirms.
  Tap(kDirUp);
  Tap(0, kztest::kDecide);
  EXPECT_EQ(Editor()->Step, 1);
  EXPECT_EQ(MainCursor.Row, 0);
  EXPECT_EQ(StageHeader.Width, 32);
  EXPECT_EQ(StageHeader.Height, 15);
  EXPECT_STREQ(PaletteNames.CharacterNames[6], "ﾄﾞﾗｺﾞﾝ");
  // With no current path the next save has to ask for a name, so the new stage cannot overwrite
  // the old file.
  EXPECT_EQ(CurrentStage(), "");
  EXPECT_TRUE(D().boxes.empty());
  // The view keeps its scroll.
  EXPECT_EQ(Editor()->ViewX, 30);
  EXPECT_EQ(Editor()->ViewY, 2);
}

TEST_F(EditFilesTest, AMusicFileChosenInTheMidiFolderIsKeptRelative) {
  kztest::WriteBytes("midi/x.mid", kztest::Bytes{'M', 'T', 'h', 'd'});
  // A path that differs from the coming choice, so that a cancelled chooser can be seen to leave
  // it alone.
  std::strcpy(StageHeader.BgmPath, "midi\\old.mid");
  OpenEditor();
  D().fileScripts.push_back({fake::CancelFile()});
  // This row opens the chooser straight from the top menu, so there is no OpenMenu() and no list
  // to leave afterwards.
  MainCursor.Row = 11;
  Tap(0, kztest::kDecide);
  EXPECT_STREQ(StageHeader.BgmPath, "midi\\old.mid");
  EXPECT_EQ(Editor()->Mode, EditMode::TopMenu);
  EXPECT_EQ(MainCursor.Row, 11);

  D().fileScripts.push_back({fake::SelectFile("x.mid"), fake::AcceptFile()});
  Tap(0, kztest::kDecide);
  ASSERT_EQ(D().fileChoosers.size(), 2u);
  const fake::FileChooserRecord& r = D().fileChoosers[1];
  EXPECT_EQ(r.title, "読み込むファイルの選択");
  EXPECT_EQ(r.folder, Absolute("midi"));
  EXPECT_EQ(r.filters[0].description, "MidiFile ( *.mid )");
  // The chooser works with the absolute folder, but the stage keeps the path relative to the
  // working directory.
  EXPECT_STREQ(StageHeader.BgmPath, ".\\midi\\x.mid");
  EXPECT_EQ(MainCursor.Row, 11);
}

// The panel holds raw pointers into the stage grid and the palette. Whatever replaces or resizes
// those must drop the pointers first or they would dangle, so each such operation is tried with
// the panel set up afresh.
TEST_F(EditFilesTest, LoadsResizesAndNewForgetThePartsThePanelShowed) {
  ASSERT_TRUE(kztest::SaveGlobals("user_data/stgk/s.stgkx443"));
  ASSERT_TRUE(kztest::SavePaletteGlobals("user_data/pltk/p.pltkx"));
  OpenSaveLoad();
  EditScene* e = Editor();
  // The pointers go into both containers, the character into PaletteCells and the others into
  // StageGrid, so either kind of replacement has something to forget.
  auto showPlaced = [e] {
    e->Panel = PanelMode::PlacedObject;
    EditWork.PenTarget = EditCell{3, 2};
    e->ShownBlock = &Cell(3, 2).Block;
    e->ShownCharacter = &PaletteCells[2].Character;
    e->ShownItem = &Cell(3, 2).Item;
  };
  // A PenTarget column of -1 means that no placed cell is selected.
  auto expectForgotten = [e](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(e->ShownBlock, nullptr);
    EXPECT_EQ(e->ShownCharacter, nullptr);
    EXPECT_EQ(e->ShownItem, nullptr);
    EXPECT_EQ(e->Panel, PanelMode::Palette);
    EXPECT_EQ(EditWork.PenTarget.x, -1);
  };
  showPlaced();
  D().fileScripts.push_back({fake::SelectFile("s.stgkx443"), fake::AcceptFile()});
  Choose(kLoad);
  expectForgotten("stage load");
  showPlaced();
  D().fileScripts.push_back({fake::SelectFile("p.pltkx"), fake::AcceptFile()});
  Choose(kLoadPalette);
  expectForgotten("palette load");
  showPlaced();
  Choose(kNew);
  Tap(kDirUp);
  Tap(0, kztest::kDecide);
  expectForgotten("new");
  // "New" returns to the save and load list, which has to be left before another top menu row can
  // be opened.
  Tap(0, kztest::kCancel);
  showPlaced();
  OpenMenu(8);
  // Row 1 of the width list gives 64, as the last checks show.
  MainCursor.Row = 1;
  Tap(0, kztest::kDecide);
  expectForgotten("width");
  showPlaced();
  OpenMenu(9);
  // "New" left the height at 15, so one step up makes it 16.
  Tap(kDirUp);
  Tap(0, kztest::kDecide);
  expectForgotten("height");
  EXPECT_EQ(StageHeader.Width, 64);
  EXPECT_EQ(StageHeader.Height, 16);
}

}  // namespace
