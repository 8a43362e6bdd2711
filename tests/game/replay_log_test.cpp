/*
 * Checks the log of input words that records an attempt and plays it back, and the packing of one
 * frame's input into a word. Record and Next share one cursor, so where playback stopped decides
 * where recording goes on.
 */
#include "game/replay_log.hpp"

#include "game/play_fixture.hpp"
#include "platform/fake/fake_dialogs.hpp"
#include "platform/fake/fake_system.hpp"

namespace {

using ReplayLogTest = kztest::PlayTest;

TEST_F(ReplayLogTest, RecordingCutsWhateverFollowedTheCursor) {
  ReplayLog log;
  log.Record(1);
  log.Record(2);
  log.Record(3);
  EXPECT_EQ(log.Words, (InputLog{1, 2, 3}));
  // With the cursor after the 1, recording 9 drops the 2 and the 3.
  log.Cursor = 1;
  log.Record(9);
  EXPECT_EQ(log.Words, (InputLog{1, 9}));
  EXPECT_EQ(log.Cursor, 2);
}

TEST_F(ReplayLogTest, PlaybackStopsAtTheEndWithoutTouchingTheWord) {
  ReplayLog log;
  log.Words = {0x00010002u, 8};
  std::uint32_t word = 77;
  EXPECT_EQ(log.Next(&word), 0);
  EXPECT_EQ(word, 0x00010002u);
  EXPECT_EQ(log.Next(&word), 0);
  EXPECT_EQ(word, 8u);
  // At the end Next returns 1, and both the caller's word and the cursor stay.
  EXPECT_EQ(log.Next(&word), 1);
  EXPECT_EQ(word, 8u);
  EXPECT_EQ(log.Cursor, 2);
}

TEST_F(ReplayLogTest, AssigningCopiesTheWordsAndTheCursor) {
  ReplayLog from;
  from.Words = {4, 5, 6};
  from.Cursor = 2;
  ReplayLog to;
  to.Words = {1};
  to.Assign(from);
  EXPECT_EQ(to.Words, from.Words);
  EXPECT_EQ(to.Cursor, 2);
  // Assigning a log to itself must not clear the words before copying them.
  to.Assign(to);
  EXPECT_EQ(to.Words, from.Words);
}

TEST_F(ReplayLogTest, WithoutTheMemoryForACopyTheLogIsEmptied) {
  ReplayLog from;
  from.Words.assign(1000, 3);
  ReplayLog to;
  to.Words = {1, 2};
  to.Cursor = 2;
  // 3992 is 998 words of 4 bytes: the 1000 to copy less the 2 already held.
  plat::fake::System().memory.availPhys = 3000;  // 3992 bytes are needed
  to.Assign(from);
  EXPECT_TRUE(to.Words.empty());
  EXPECT_EQ(to.Cursor, 0);
  // The box shows only while the debug log is on, as it is in these tests.
  ASSERT_EQ(plat::fake::Dialogs().boxes.size(), 1u);
  EXPECT_EQ(plat::fake::Dialogs().boxes[0].text,
            "メモリ不足により、リプレイのスライドに失敗！\nGetRemainMemory() = 3000 nNeed = 3992");
}

TEST_F(ReplayLogTest, AWordHoldsTheDirectionsThenTheButtons) {
  InputState input;
  input.Directions = kDirLeft | kDirDown;
  input.Buttons = 5;
  // Buttons fill the upper 16 bits, directions the lower.
  EXPECT_EQ(InputWord(input), 0x00050009u);
  InputState back;
  ApplyInputWord(back, 0x00020006u);
  EXPECT_EQ(back.Directions, kDirRight | kDirUp);
  EXPECT_EQ(back.Buttons, 2);
  // The code is not in the word; it is worked out from the directions.
  EXPECT_EQ(back.Code, 3);
}

}  // namespace
