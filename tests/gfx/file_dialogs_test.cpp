/*
 * Runs the open and save choosers against scripted user actions and checks the path returned, what
 * the chooser was shown and the boxes that came up. A test queues its script before the call,
 * because the dialog plays it and returns within that call. Records of past choosers and boxes
 * pile up, so later checks in a test use the next index or the same count. The last test replaces
 * the scripted chooser with one that looks at the display palette while it is up.
 */
#include "core/file_dialogs.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gfx/display_context.hpp"
#include "gfx/palette.hpp"
#include "platform/ddraw_device.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/file_chooser.hpp"
#include "platform/files.hpp"
#include "support/gfx_fixture.hpp"

namespace {

namespace fake = plat::fake;

// Windows filter format: a description and its patterns, each ended by a null. The null the
// compiler adds to the literal is the second in a row and ends the list.
const char kStageFilter[] = "StageFile ( *.stgkx*;*.stgk_* )\0*.stgkx*;*.stgk_*\0";

class FileDialogsTest : public kztest::GfxTest {
 protected:
  // The one stage file that exists is a.stgkx443; the tests count on b.stgkx443 being absent. The
  // current directory is kept to build the full paths expected.
  void SetUp() override {
    GfxTest::SetUp();
    ASSERT_TRUE(plat::MakeDirectory("user_data"));
    ASSERT_TRUE(plat::MakeDirectory("user_data\\stgk"));
    kztest::WriteFile("user_data/stgk/a.stgkx443", "x");
    ASSERT_TRUE(plat::GetCurrentDirectory(&cwd_));
  }
  void TearDown() override {
    // Takes out a chooser installed by a test, so that it can't outlive the local variables it
    // points to.
    plat::SetFileChooserBackend(nullptr);
    GfxTest::TearDown();
  }
  std::string cwd_;
};

TEST_F(FileDialogsTest, TheOpenChooserStartsEmptyAndWantsAnExistingFile) {
  char file[kFileDialogBufferSize];
  std::strcpy(file, "leftover");
  // The first name doesn't exist, so accepting it brings a notice and leaves the chooser open for
  // the second.
  fake::Dialogs().fileScripts.push_back(
      {fake::TypeFileName("b.stgkx443"), fake::AcceptFile(), fake::TypeFileName("a.stgkx443"), fake::AcceptFile()});
  ASSERT_TRUE(OpenFileDialog(1, file, "user_data\\stgk", "読み込むファイルの選択", kStageFilter,
                             "stgkx*;stgk_*"));
  EXPECT_EQ(std::string(file), cwd_ + "\\user_data\\stgk\\a.stgkx443");
  const fake::FileChooserRecord& r = fake::Dialogs().fileChoosers.at(0);
  // The old contents of the buffer are not offered as a name.
  EXPECT_EQ(r.name, "");
  EXPECT_EQ(r.title, "読み込むファイルの選択");
  EXPECT_EQ(r.notices.size(), 1u);  // b.stgkx443 does not exist
  ASSERT_EQ(r.filters.size(), 1u);
  EXPECT_EQ(r.filters[0].description, "StageFile ( *.stgkx*;*.stgk_* )");

  fake::Dialogs().fileScripts.push_back({fake::CancelFile()});
  EXPECT_FALSE(OpenFileDialog(1, file, "user_data\\stgk", "読み込むファイルの選択", kStageFilter, nullptr));
  // Cancelling empties the buffer, so the path from the call before does not linger.
  EXPECT_STREQ(file, "");
}

TEST_F(FileDialogsTest, TheSaveChooserOffersTheNameOnlyWhenAskedAndAsksBeforeReplacing) {
  char file[kFileDialogBufferSize];
  std::strcpy(file, "a.stgkx443");
  // The name offered belongs to an existing file, so accepting it as it stands raises the question
  // about replacing, answered yes here.
  fake::Dialogs().fileScripts.push_back({fake::AcceptFile(), fake::AnswerOverwrite(true)});
  ASSERT_TRUE(SaveFileDialog(1, file, "user_data\\stgk\\", "保存先のファイルの選択", kStageFilter, "stgkx443", 1));
  EXPECT_EQ(std::string(file), cwd_ + "\\user_data\\stgk\\a.stgkx443");
  EXPECT_EQ(fake::Dialogs().fileChoosers.at(0).name, "a.stgkx443");
  EXPECT_EQ(fake::Dialogs().fileChoosers.at(0).questions.size(), 1u);

  std::strcpy(file, "a.stgkx443");
  // With the last argument 0 the name in the buffer is not offered. The typed \"b\" has no
  // extension and gets the default one, giving b.stgkx443.
  fake::Dialogs().fileScripts.push_back({fake::TypeFileName("b"), fake::AcceptFile()});
  ASSERT_TRUE(SaveFileDialog(1, file, "user_data\\stgk\\", "保存先のファイルの選択", kStageFilter, "stgkx443", 0));
  EXPECT_EQ(fake::Dialogs().fileChoosers.at(1).name, "");
  EXPECT_EQ(std::string(file), cwd_ + "\\user_data\\stgk\\b.stgkx443");
}

TEST_F(FileDialogsTest, AFileOnAnotherDriveIsRefusedWithTheProgramsText) {
  char other[kFileDialogBufferSize] = "D:\\stages\\a.stgkx443";
  // A relative path can't lead to another drive, so the path is left as it was and a message box
  // explains the refusal.
  EXPECT_FALSE(MakeRelativeOrRefuse(other));
  EXPECT_STREQ(other, "D:\\stages\\a.stgkx443");
  ASSERT_EQ(fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(fake::Dialogs().boxes[0].text,
            "Morvala本体が存在するドライブとは異なるドライブからはファイルをロードできません！");

  char here[kFileDialogBufferSize];
  std::snprintf(here, sizeof here, "%s\\user_data\\stgk\\a.stgkx443", cwd_.c_str());
  EXPECT_TRUE(MakeRelativeOrRefuse(here));
  // On the same drive the current directory is replaced by a leading dot, and the count of boxes
  // stays at one.
  EXPECT_STREQ(here, ".\\user_data\\stgk\\a.stgkx443");
  EXPECT_EQ(fake::Dialogs().boxes.size(), 1u);
}

// A chooser that notes the colour palette entry 0 shows while it is up.
class PaletteWatcher : public plat::FileChooserBackend {
 public:
  // Keeps a pointer it does not own; the entry has to live as long as the chooser is installed.
  explicit PaletteWatcher(plat::PaletteEntry* seen) : seen_(seen) {}
  void RunFileChooser(plat::FileChooser& chooser) override {
    *seen_ = DDPalette->Entries()[0];
    // Closes the chooser at once, so the dialog call returns false and can put the palette back.
    chooser.Cancel();
  }

 private:
  plat::PaletteEntry* seen_;
};

TEST_F(FileDialogsTest, OnAPalettisedDisplayTheTransmitColourIsBlackWhileTheChooserIsUp) {
  plat::DirectDraw* dd = nullptr;
  ASSERT_EQ(plat::DirectDrawCreateEx(&dd), plat::DD_OK);
  ScreenPalette[0] = plat::PaletteEntry{10, 200, 30, 0};
  plat::DirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd->CreatePalette(0, ScreenPalette, &palette), plat::DD_OK);
  DDPalette = palette;
  // Starts as ones, so a sum of zero shows both that the chooser ran and that it saw black.
  plat::PaletteEntry seen{1, 1, 1, 1};
  plat::SetFileChooserBackend(std::make_unique<PaletteWatcher>(&seen));

  char file[kFileDialogBufferSize] = {};
  EXPECT_FALSE(OpenFileDialog(1, file, "user_data", "t", kStageFilter, nullptr));
  EXPECT_EQ(seen.peRed + seen.peGreen + seen.peBlue + seen.peFlags, 0);
  // Once the chooser is closed, the display palette has its former colour again.
  const plat::PaletteEntry after = palette->Entries()[0];
  EXPECT_EQ(after.peRed, 10);
  EXPECT_EQ(after.peGreen, 200);
  EXPECT_EQ(after.peBlue, 30);

  // The global is cleared before the palette is released, so it does not point to a released
  // object while the fixture shuts down.
  DDPalette = nullptr;
  palette->Release();
  dd->Release();
  ScreenPalette[0] = plat::PaletteEntry{};
}

}  // namespace
