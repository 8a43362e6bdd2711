/*
 * Runs dialogs from scripts of clicks, keys, typed text and closes instead of a user. It then
 * checks the messages the dialog procedure received, the records the fake kept and what is left in
 * the main window's queue. A test usually sets the global P, passes a script to Run and reads
 * P.seen and the newest record. P steers the procedure's answers, so it must be set before the
 * dialog opens and reset between cases. Waiting scripts go to dialogs in the order in which these
 * open. The tests at the end cover the size and position of dialogs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_engine.hpp"
#include "platform/dialogs.hpp"
#include "platform/fake/fakes.hpp"
#include "platform/window.hpp"

namespace {

using plat::ControlKind;
using plat::DialogControl;
using plat::DialogTemplate;
namespace fake = plat::fake;

// What the test procedure saw, and how it answers.
struct Seen {
  std::uint32_t message;
  plat::WParam wParam;
  plat::LParam lParam;
  unsigned checkOfControl;  // state of the control of a WM_COMMAND when it arrived
};

// The fields after the two lists are switches that a test sets before the dialog opens. The lists
// grow together, one entry per message that TestProc receives.
struct ProcState {
  std::vector<Seen> seen;
  std::vector<plat::Handle> handles;
  // The procedure compares this with a 16-bit id, which is never negative, so -1 matches no
  // control.
  int endOnCommand = -1;  // control id that ends the dialog
  plat::LResult endResult = 0;
  bool endInInit = false;
  bool handleClose = false;     // WM_CLOSE -> EndDialog(closeResult)
  bool endOnCancel = false;     // WM_COMMAND IDCANCEL -> EndDialog(cancelResult)
  bool escapeClosesMain = false;  // WM_KEYDOWN Esc posts WM_CLOSE to the main window
  plat::LResult closeResult = 0;
  plat::LResult cancelResult = 0;
  // Runs during WM_INITDIALOG, before endInInit is looked at, so a test can set controls and check
  // calls on the live dialog.
  std::function<void(plat::Handle)> onInit;
  std::function<void(plat::Handle, int)> onCommand;
};

// Shared by the test bodies and both dialog procedures. It outlives a single test, which is why
// SetUp replaces it.
ProcState P;

std::vector<std::uint32_t> Messages() {
  std::vector<std::uint32_t> out;
  for (const Seen& s : P.seen) out.push_back(s.message);
  return out;
}

// Records each message first and only then acts on it, so the recorded check state is the one on
// arrival. The return value matters: 1 says the message was handled, 0 leaves it to the dialog's
// default handling.
plat::LResult TestProc(plat::Handle dialog, std::uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) {
  // The id is meaningful for WM_COMMAND, where the low word names the control; the other messages
  // don't use it.
  int id = static_cast<int>(wParam & 0xFFFF);
  P.seen.push_back(Seen{message, wParam, lParam,
                        message == plat::WM_COMMAND ? plat::IsDlgButtonChecked(dialog, id) : 0u});
  P.handles.push_back(dialog);
  switch (message) {
    case plat::WM_INITDIALOG:
      if (P.onInit) P.onInit(dialog);
      if (P.endInInit) plat::EndDialog(dialog, P.endResult);
      return 1;
    case plat::WM_COMMAND:
      // Comes before the two ways to end, so the callback still runs for the click that ends the
      // dialog.
      if (P.onCommand) P.onCommand(dialog, id);
      if (id == P.endOnCommand) plat::EndDialog(dialog, P.endResult);
      if (id == plat::IDCANCEL && P.endOnCancel) plat::EndDialog(dialog, P.cancelResult);
      return 1;
    case plat::WM_CLOSE:
      // Answering 0 turns the close into a WM_COMMAND with IDCANCEL, which the closing test relies
      // on.
      if (!P.handleClose) return 0;
      plat::EndDialog(dialog, P.closeResult);
      return 1;
    case plat::WM_KEYDOWN:
      if (wParam == plat::VK_ESCAPE && P.escapeClosesMain) {
        // Window 1 is the main window, not the dialog; the WM_CLOSE reaches the dialog only
        // through the way its loop treats such a message.
        plat::PostMessage(1, plat::WM_CLOSE, 0, 0);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

// Two radio groups split by a static text, a check box and buttons.
const DialogTemplate& Form() {
  // The leading numbers are the resource id and the size in dialog units, and the trailing 6 and 7
  // of the two edits are their limits in bytes. Controls with id -1 cannot be addressed. Order
  // matters: radio buttons that follow each other form a group, so moving or removing the static
  // text changes the radio tests.
  static const DialogTemplate t{
      77,
      200,
      120,
      "ＭＳ Ｐゴシック",
      9,
      "フォーム",
      {
          {-1, ControlKind::GroupBox, "グループ", 5, 5, 190, 40},
          {11, ControlKind::RadioButton, "A1", 10, 15, 40, 10},
          {12, ControlKind::RadioButton, "A2", 60, 15, 40, 10},
          {-1, ControlKind::Static, "区切り", 10, 30, 40, 8},
          {21, ControlKind::RadioButton, "B1", 10, 50, 40, 10},
          {22, ControlKind::RadioButton, "B2", 60, 50, 40, 10},
          {23, ControlKind::RadioButton, "B3", 110, 50, 40, 10},
          {31, ControlKind::CheckBox, "チェック", 10, 65, 80, 10},
          {41, ControlKind::DefPushButton, "OK", 10, 90, 50, 14},
          {42, ControlKind::PushButton, "ｷｬﾝｾﾙ", 70, 90, 50, 14},
          {51, ControlKind::Edit, "", 10, 75, 60, 12, 6},
          {52, ControlKind::MultiLineEdit, "", 80, 75, 60, 12, 7},
      }};
  return t;
}

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::InstallFakes();
    // Clears the recordings, switches and callbacks of the previous test; a leftover callback
    // could refer to local variables that no longer exist.
    P = ProcState{};
  }

  // For tests that look at what reaches the main window's queue.
  void CreateMainWindow() {
    ASSERT_TRUE(plat::RegisterWindowClass("Test", MainProc));
    // The handle has to be 1, because the tests and TestProc use that number for the main window.
    ASSERT_EQ(plat::CreateMainWindow("Test", "Game", 0, 0, 646, 506), 1u);
  }

  static plat::LResult MainProc(plat::Handle, std::uint32_t, plat::WParam, plat::LParam) {
    return 0;
  }

  // Takes the messages out while collecting them, so a second call returns only what was posted
  // since.
  static std::vector<plat::Message> Queue() {
    std::vector<plat::Message> out;
    plat::Message m;
    while (plat::PeekMessage(&m)) out.push_back(m);
    return out;
  }

  // Adds the script behind those already waiting and opens the form with window 1 as its owner. It
  // returns once the dialog is over, with the dialog's result, so everything in P and the records
  // can be read afterwards.
  static plat::LResult Run(fake::DialogScript script, plat::LParam param = 0) {
    fake::Dialogs().scripts.push_back(std::move(script));
    return plat::DialogBoxParam(Form(), 1, TestProc, param);
  }
};

// --- control behaviour ---

TEST_F(DialogsTest, RadioButtonsKeepOneCheckedPerRunOfConsecutiveButtons) {
  struct Case {
    std::vector<int> clicks;
    std::vector<int> checked;  // every radio id that ends up checked
  };
  const Case cases[] = {
      {{11}, {11}},
      {{11, 12}, {12}},
      {{12, 12}, {12}},            // clicking a checked radio button keeps it
      {{11, 22}, {11, 22}},        // the static text splits the two groups
      {{21, 23, 22}, {22}},
      {{23, 11, 12, 21}, {12, 21}},
  };
  for (const Case& c : cases) {
    // The cases share one test, so each has to drop the messages and switches of the one before.
    P = ProcState{};
    fake::DialogScript script;
    for (int id : c.clicks) script.push_back(fake::Click(id));
    Run(script);
    const auto& checks = fake::Dialogs().dialogs.back().finalChecks;
    // All five radio buttons are checked, so a button that wrongly stays on fails too. For clicks
    // 23, 11, 12, 21, the 12 clears 11 and the 21 clears 23, which leaves 12 and 21.
    for (int id : {11, 12, 21, 22, 23}) {
      bool want = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
      EXPECT_EQ(checks.at(id), want ? plat::BST_CHECKED : plat::BST_UNCHECKED)
          << "radio " << id << " after " << c.clicks.size() << " clicks";
    }
  }
}

TEST_F(DialogsTest, CheckDlgButtonSetsOneRadioButtonWithoutTouchingItsGroup) {
  P.onInit = [](plat::Handle d) {
    plat::CheckDlgButton(d, 11, plat::BST_CHECKED);
    // Both buttons of one group stay on. Clearing the others belongs to a click, not to this call,
    // so a program that sets a radio button from code must clear its neighbours itself.
    plat::CheckDlgButton(d, 12, plat::BST_CHECKED);
    EXPECT_FALSE(plat::CheckDlgButton(d, 99, plat::BST_CHECKED));
    // Buttons and statics keep no state.
    plat::CheckDlgButton(d, 41, plat::BST_CHECKED);
    EXPECT_EQ(plat::IsDlgButtonChecked(d, 41), plat::BST_UNCHECKED);
  };
  Run({});
  // The state as it was after WM_INITDIALOG; the clicks of a script would show in finalChecks
  // instead.
  const auto& checks = fake::Dialogs().dialogs.back().checks;
  EXPECT_EQ(checks.at(11), plat::BST_CHECKED);
  EXPECT_EQ(checks.at(12), plat::BST_CHECKED);
}

TEST_F(DialogsTest, ProcedureSeesInitThenCommandsAfterTheButtonToggled) {
  P.endOnCommand = 41;
  P.endResult = 1;
  // Control 31 is clicked twice, so its two commands must report it first on and then off.
  Run({fake::Click(31), fake::Click(21), fake::Click(31), fake::Click(41)}, 1234);

  ASSERT_EQ(Messages(), (std::vector<std::uint32_t>{plat::WM_INITDIALOG, plat::WM_COMMAND,
                                                    plat::WM_COMMAND, plat::WM_COMMAND,
                                                    plat::WM_COMMAND}));
  // The parameter given when the dialog is opened arrives as lParam of WM_INITDIALOG.
  EXPECT_EQ(P.seen[0].lParam, 1234);
  // Low word the id, high word BN_CLICKED; the state is already the new one.
  EXPECT_EQ(P.seen[1].wParam, 31u);
  EXPECT_EQ(P.seen[1].checkOfControl, plat::BST_CHECKED);
  EXPECT_EQ(P.seen[2].wParam, 21u);
  EXPECT_EQ(P.seen[2].checkOfControl, plat::BST_CHECKED);
  EXPECT_EQ(P.seen[3].wParam, 31u);
  EXPECT_EQ(P.seen[3].checkOfControl, plat::BST_UNCHECKED);
  EXPECT_EQ(P.seen[4].wParam, 41u);
  // The first dialog after the fakes are installed gets the base plus 1, and all its messages
  // carry that handle.
  for (plat::Handle h : P.handles) EXPECT_EQ(h, plat::kDialogHandleBase + 1);
}

TEST_F(DialogsTest, ClicksOnStaticsEditsAndMissingIdsSendNothing) {
  Run({fake::Click(51), fake::Click(52), fake::Click(999)});
  // Neither an edit nor an id that does not exist produces a command, so the opening message stays
  // alone.
  EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{plat::WM_INITDIALOG}));
}

TEST_F(DialogsTest, EndDialogEndsWithItsResultAndLaterActionsDoNothing) {
  P.endOnCommand = 42;
  P.endResult = 42;
  // The first click ends the dialog, so the two after it must have no effect: only WM_INITDIALOG
  // and one WM_COMMAND are seen, and check box 31 stays off.
  EXPECT_EQ(Run({fake::Click(42), fake::Click(31), fake::Click(41)}), 42);
  EXPECT_EQ(Messages().size(), 2u);
  const fake::DialogRecord& r = fake::Dialogs().dialogs.back();
  EXPECT_TRUE(r.answered);
  EXPECT_EQ(r.result, 42);
  EXPECT_EQ(r.finalChecks.at(31), plat::BST_UNCHECKED);
  // Once over, the dialog's handle is gone.
  EXPECT_FALSE(plat::EndDialog(plat::kDialogHandleBase + 1, 0));
  // Window 1 is no dialog, so it is refused just like the handle of a dialog that has ended.
  EXPECT_FALSE(plat::EndDialog(1, 0));
}

TEST_F(DialogsTest, ADialogEndedWhileInitialisingIsRecordedAndAnswered) {
  P.endInInit = true;
  P.endResult = 9;
  // The click is never delivered, because the result is already there when initialising finishes.
  // The record must exist all the same.
  EXPECT_EQ(Run({fake::Click(41)}), 9);
  ASSERT_EQ(fake::Dialogs().dialogs.size(), 1u);
  EXPECT_TRUE(fake::Dialogs().dialogs[0].answered);
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(DialogsTest, AScriptThatRunsOutEndsTheDialogUnanswered) {
  // The click on 31 does not end the dialog, so with nothing left to do the fake ends it with -1.
  // This keeps a test from hanging, and answered tells it from a procedure that itself returned a
  // result.
  EXPECT_EQ(Run({fake::Click(31)}), -1);
  EXPECT_EQ(plat::DialogBoxParam(Form(), 1, TestProc, 0), -1);  // no script at all
  ASSERT_EQ(fake::Dialogs().dialogs.size(), 2u);
  for (const fake::DialogRecord& r : fake::Dialogs().dialogs) {
    EXPECT_FALSE(r.answered);
    EXPECT_EQ(r.result, -1);
  }
}

// --- edit controls ---

TEST_F(DialogsTest, EditTextStaysWithinItsByteLimitWithoutHalvingACharacter) {
  struct Case {
    int id;
    std::string typed;
    std::string kept;
  };
  // Edit 51 holds 6 bytes, multi-line edit 52 holds 7.
  const Case cases[] = {
      {51, "abcdef", "abcdef"},
      {51, "abcdefg", "abcdef"},
      {51, "ab" "あい", "ab" "あい"},   // exactly 6
      {51, "abc" "あい", "abc" "あ"},   // "い" would end at byte 7: dropped whole
      {51, "abcde" "あ", "abcde"},
      {51, "ｱｲｳｴｵｶｷ", "ｱｲｳｴｵｶ"},      // half-width katakana are one byte each
      {51, "ab\r\ncd", "ab"},           // one line only
      {52, "ab\ncd", "ab\r\ncd"},       // lines end in CR LF
      {52, "abcdef\r\ng", "abcdef"},    // a CR LF pair is not split at the limit
      {52, "abcde\r\nf", "abcde\r\n"},
      {52, "abcd\r\nf", "abcd\r\nf"},
  };
  // The limit counts bytes after line ends are converted: "ab\ncd" grows from 5 to 6 and fits.
  // "abcdef" plus a CR would fill the 7 bytes of edit 52, but the LF would be the eighth, so both
  // are left out. "abcde" with the pair is exactly 7, and the "f" behind it is dropped.
  for (const Case& c : cases) {
    P = ProcState{};
    Run({fake::SetText(c.id, c.typed)});
    EXPECT_EQ(fake::Dialogs().dialogs.back().finalTexts.at(c.id), c.kept) << c.typed;
  }
}

TEST_F(DialogsTest, SetAndGetDlgItemTextWorkOnEditsAndKeepTheLimit) {
  std::string got;
  int gotCount = -1;
  std::string label;
  P.onInit = [&](plat::Handle d) {
    // Two letters and three characters of two bytes make 8 bytes for a limit of 6, so the last
    // character is cut off. The call still reports success.
    EXPECT_TRUE(plat::SetDlgItemText(d, 51, "xyあいう"));
    char buf[16];
    plat::GetDlgItemText(d, 51, buf, sizeof buf);
    got = buf;
    // A buffer that ends inside "い" takes only "xyあ".
    char small[6];
    // The filler shows that the string is terminated by the call and not by a zero that was
    // already in the buffer.
    std::memset(small, 'Z', sizeof small);
    // One of the 6 bytes goes to the terminator. The text needs 6 without it, and taking only
    // whole characters leaves 4, which is the count returned.
    gotCount = plat::GetDlgItemText(d, 51, small, 6);
    EXPECT_STREQ(small, "xyあ");
    // A button's caption can be read by the same call as an edit's text.
    plat::GetDlgItemText(d, 42, buf, sizeof buf);
    label = buf;
    EXPECT_FALSE(plat::SetDlgItemText(d, 999, "x"));
    // The buffer still holds the caption read before, so an empty string afterwards means that the
    // call cleared it for a missing id.
    EXPECT_EQ(plat::GetDlgItemText(d, 999, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
  };
  Run({});
  EXPECT_EQ(got, "xyあい");
  EXPECT_EQ(gotCount, 4);
  EXPECT_EQ(label, "ｷｬﾝｾﾙ");
  EXPECT_EQ(fake::Dialogs().dialogs.back().texts.at(51), "xyあい");
}

// --- the fake's records and message boxes ---

TEST_F(DialogsTest, RecordsHoldTheStateTheProcedureLeftAfterInit) {
  // Everything set here must show up in the first half of the record, while the script's changes
  // must show only in the final states.
  P.onInit = [](plat::Handle d) {
    plat::SetDialogCaption(d, "設定");
    plat::CheckDlgButton(d, 22, plat::BST_CHECKED);
    plat::MoveDialog(d, 100, 50, 320, 200);
    plat::SetCursorPos(130, 170);
  };
  P.endOnCommand = 41;
  P.endResult = 1;
  // Setting 23 acts like a click and so clears 22, which belongs to the same group; the last click
  // then ends the dialog with 1.
  Run({fake::SetCheck(31, 1), fake::SetCheck(23, 1), fake::Click(41)});
  const fake::DialogRecord& r = fake::Dialogs().dialogs.back();
  EXPECT_EQ(r.resourceId, 77);
  EXPECT_EQ(r.caption, "設定");
  EXPECT_EQ(r.checks.at(22), plat::BST_CHECKED);
  EXPECT_EQ(r.checks.at(31), plat::BST_UNCHECKED);
  EXPECT_EQ(r.rect.left, 100);
  // The top at 50 plus the height of 200; the record keeps edges, not sizes.
  EXPECT_EQ(r.rect.bottom, 250);
  EXPECT_EQ(r.cursor.x, 130);
  EXPECT_EQ(r.cursor.y, 170);
  EXPECT_EQ(r.finalChecks.at(31), plat::BST_CHECKED);
  EXPECT_EQ(r.finalChecks.at(22), plat::BST_UNCHECKED);
  EXPECT_EQ(r.finalChecks.at(23), plat::BST_CHECKED);
  EXPECT_EQ(r.result, 1);
  EXPECT_TRUE(r.answered);
  plat::Point p;
  // The pointer stays where the dialog put it after the dialog has ended.
  ASSERT_TRUE(plat::GetCursorPos(&p));
  EXPECT_EQ(p.x, 130);
}

TEST_F(DialogsTest, ScriptedSetCheckClicksOnlyWhenTheStateDiffers) {
  P.onInit = [](plat::Handle d) { plat::CheckDlgButton(d, 31, plat::BST_CHECKED); };
  // The first step finds 31 already on and does nothing, the second clicks it off, the third
  // clicks 11 on. A click cannot turn a radio button off, so the last step sends no command.
  Run({fake::SetCheck(31, 1), fake::SetCheck(31, 0), fake::SetCheck(11, 1),
       fake::SetCheck(11, 0)});
  // Only the check box's change and the radio button's check are clicks.
  ASSERT_EQ(Messages().size(), 3u);
  EXPECT_EQ(P.seen[1].wParam, 31u);
  EXPECT_EQ(P.seen[2].wParam, 11u);
  const auto& checks = fake::Dialogs().dialogs.back().finalChecks;
  EXPECT_EQ(checks.at(31), plat::BST_UNCHECKED);
  // The radio button ends up off although no message announced it, so the fake changes its state
  // directly.
  EXPECT_EQ(checks.at(11), plat::BST_UNCHECKED);
}

// Opens a second dialog from its first button and ends with 3 afterwards.
plat::LResult OuterProc(plat::Handle dialog, std::uint32_t message, plat::WParam wParam,
                        plat::LParam) {
  // P is set up for the inner dialog just before it opens. The inner call returns only when that
  // dialog is over, and the outer one must still be alive then to be ended with a result of its
  // own.
  if (message == plat::WM_COMMAND && (wParam & 0xFFFF) == 41) {
    P.endOnCommand = 42;
    P.endResult = 5;
    EXPECT_EQ(plat::DialogBoxParam(Form(), dialog, TestProc, 0), 5);
    plat::EndDialog(dialog, 3);
  }
  return message == plat::WM_INITDIALOG ? 1 : 0;
}

TEST_F(DialogsTest, NestedDialogsGetTheirOwnHandleAndScriptInOpeningOrder) {
  // The outer dialog opens first and takes this script; the one below waits for the inner dialog.
  fake::Dialogs().scripts.push_back({fake::Click(41)});
  fake::Dialogs().scripts.push_back({fake::Click(42)});
  EXPECT_EQ(plat::DialogBoxParam(Form(), 1, OuterProc, 0), 3);
  ASSERT_FALSE(P.handles.empty());
  // OuterProc records nothing, so the first handle in P belongs to the inner dialog.
  EXPECT_EQ(P.handles.front(), plat::kDialogHandleBase + 2);
  const auto& d = fake::Dialogs().dialogs;
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].handle, plat::kDialogHandleBase + 1);
  EXPECT_EQ(d[0].result, 3);
  EXPECT_EQ(d[1].handle, plat::kDialogHandleBase + 2);
  EXPECT_EQ(d[1].result, 5);
  // It opens at its owner's client origin.
  EXPECT_EQ(d[1].rect.left, d[0].rect.left + plat::kDialogFrame);
  EXPECT_EQ(d[1].rect.top, d[0].rect.top + plat::kDialogFrame + plat::kDialogCaptionBar);
}

TEST_F(DialogsTest, MessageBoxesAreRecordedAndAnsweredInOrder) {
  // Two answers for three boxes: when the list is used up, the last box gets IDOK.
  fake::Dialogs().boxAnswers = {plat::IDNO, plat::IDCANCEL};
  EXPECT_EQ(plat::MessageBox(1, "保存しますか？", "確認", plat::MB_YESNOCANCEL), plat::IDNO);
  EXPECT_EQ(plat::MessageBox(0, "b", "c", plat::MB_OKCANCEL), plat::IDCANCEL);
  EXPECT_EQ(plat::MessageBox(0, nullptr, nullptr, plat::MB_OK | plat::MB_ICONERROR), plat::IDOK);
  const auto& boxes = fake::Dialogs().boxes;
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].owner, 1u);
  EXPECT_EQ(boxes[0].text, "保存しますか？");
  EXPECT_EQ(boxes[0].caption, "確認");
  EXPECT_EQ(boxes[0].type, plat::MB_YESNOCANCEL);
  // A null text is recorded as an empty string.
  EXPECT_EQ(boxes[2].text, "");
  EXPECT_EQ(boxes[2].type, plat::MB_OK | plat::MB_ICONERROR);
}

// --- keys and closing ---

TEST_F(DialogsTest, KeysTheProcedureLeavesPressTheDefaultButtonOrCancel) {
  const auto enter = static_cast<plat::WParam>(plat::VK_RETURN);
  // Nothing in P ends the dialog, so all three keys are delivered. The procedure sees each key
  // first and, as it answers 0, Enter becomes a click on 41 and Escape an IDCANCEL, while the
  // letter has no further effect.
  Run({fake::Key(enter), fake::Key(plat::VK_ESCAPE), fake::Key('A')});
  ASSERT_EQ(Messages(), (std::vector<std::uint32_t>{
                            plat::WM_INITDIALOG, plat::WM_KEYDOWN, plat::WM_COMMAND,
                            plat::WM_KEYDOWN, plat::WM_COMMAND, plat::WM_KEYDOWN}));
  EXPECT_EQ(P.seen[1].wParam, enter);
  EXPECT_EQ(P.seen[2].wParam, 41u);  // the default push button
  EXPECT_EQ(P.seen[4].wParam, static_cast<plat::WParam>(plat::IDCANCEL));
}

TEST_F(DialogsTest, ClosingTheWindowEndsTheDialogAndReachesTheMainWindowAfterwards) {
  // Without a main window there would be no queue to look at for the WM_CLOSE that is passed on.
  CreateMainWindow();
  struct Case {
    bool handleClose;
    bool endOnCancel;
    plat::LResult result;
    std::vector<std::uint32_t> messages;
  };
  const Case cases[] = {
      {true, false, 5, {plat::WM_INITDIALOG, plat::WM_CLOSE}},
      {false, true, 7, {plat::WM_INITDIALOG, plat::WM_CLOSE, plat::WM_COMMAND}},
      // A procedure that ignores both still lets the program close.
      {false, false, 0, {plat::WM_INITDIALOG, plat::WM_CLOSE, plat::WM_COMMAND}},
  };
  for (const Case& c : cases) {
    P = ProcState{};
    P.handleClose = c.handleClose;
    P.endOnCancel = c.endOnCancel;
    // The results differ, so the value returned tells which of the two answers ended the dialog; 0
    // is left for the case where neither did.
    P.closeResult = 5;
    P.cancelResult = 7;
    // The click behind the close must not arrive in any case, or Messages would show another
    // command.
    EXPECT_EQ(Run({fake::Close(), fake::Click(41)}), c.result);
    EXPECT_EQ(Messages(), c.messages);
    if (c.messages.size() > 2) {
      EXPECT_EQ(P.seen[2].wParam, static_cast<plat::WParam>(plat::IDCANCEL));
    }
    EXPECT_TRUE(fake::Dialogs().dialogs.back().answered);
    auto queue = Queue();
    // Closing the dialog also leaves one WM_CLOSE for the main window, so the program itself goes
    // on to close. Queue has emptied the queue in each round, so a single message here belongs to
    // this case.
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].window, 1u);
    EXPECT_EQ(queue[0].message, plat::WM_CLOSE);
  }
}

TEST_F(DialogsTest, EscapeThatPostsCloseToTheMainWindowEndsTheDialogOnce) {
  CreateMainWindow();
  P.escapeClosesMain = true;
  P.handleClose = true;
  P.closeResult = 0;
  // The key handler posts WM_CLOSE to the main window and answers 1, so the key does not also
  // become an IDCANCEL. The running dialog reacts to the posted message by receiving WM_CLOSE
  // itself.
  EXPECT_EQ(Run({fake::Key(plat::VK_ESCAPE), fake::Click(41)}), 0);
  EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{plat::WM_INITDIALOG, plat::WM_KEYDOWN,
                                                    plat::WM_CLOSE}));
  auto queue = Queue();
  // One WM_CLOSE is left, not two: the message that closed the dialog and the one passed on must
  // not add up.
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].message, plat::WM_CLOSE);
}

TEST_F(DialogsTest, MessagesWaitingBeforeTheDialogStayQueuedInOrder) {
  CreateMainWindow();
  plat::PostMessage(1, plat::WM_USER + 1, 0, 0);
  plat::PostMessage(1, plat::WM_CLOSE, 0, 0);  // from before: does not close the dialog
  // Posts once per command, and the click that ends the dialog is a command too, so two of these
  // messages are expected.
  P.onCommand = [](plat::Handle, int) { plat::PostMessage(1, plat::WM_USER + 2, 0, 0); };
  P.endOnCommand = 41;
  P.endResult = 1;
  // A result of 1 shows that the click on 41 ended the dialog; the WM_CLOSE that was already
  // waiting would have given another result.
  EXPECT_EQ(Run({fake::Click(31), fake::Click(41)}), 1);
  auto queue = Queue();
  ASSERT_EQ(queue.size(), 4u);
  // The messages from before the dialog keep their place ahead of those posted while it ran, and
  // none is lost or repeated.
  EXPECT_EQ(queue[0].message, plat::WM_USER + 1);
  EXPECT_EQ(queue[1].message, plat::WM_CLOSE);
  EXPECT_EQ(queue[2].message, plat::WM_USER + 2);
  EXPECT_EQ(queue[3].message, plat::WM_USER + 2);
}

// --- geometry ---

TEST_F(DialogsTest, DialogUnitsMapToPixelsOfANinePointFace) {
  // The factor is 1.5 both ways: 222 gives exactly 333, while 171 gives 256.5 and must come out as
  // 257.
  EXPECT_EQ(plat::DialogUnitsToPixelsX(222), 333);
  EXPECT_EQ(plat::DialogUnitsToPixelsY(171), 257);
  EXPECT_EQ(plat::DialogUnitsToPixelsX(1), 2);  // 1.5 rounds up
  EXPECT_EQ(plat::DialogUnitsToPixelsY(0), 0);
}

// Laid out like the drawing-mode dialog: a procedure that centres it on the
// desktop and puts the pointer on the start button the way the program does.
TEST_F(DialogsTest, PointerPlacedByTheDrawingModeDialogLandsOnItsStartButton) {
  static const DialogTemplate drawMode{
      2000, 222, 171, "ＭＳ Ｐゴシック", 9, "",
      {{2002, ControlKind::DefPushButton, "ゲーム開始", 80, 105, 50, 25}}};
  fake::Window().desktop = plat::Rect{0, 0, 1920, 1080};
  auto proc = [](plat::Handle d, std::uint32_t m, plat::WParam, plat::LParam) -> plat::LResult {
    if (m != plat::WM_INITDIALOG) return 0;
    plat::Rect r{};
    plat::GetDialogRect(d, &r);
    plat::Rect desk = plat::GetDesktopRect();
    // The dialog's starting position cancels out, as this is half of the desktop width minus the
    // dialog width; the next line does the same for the height.
    int x = (r.left + desk.right - r.right) / 2;
    int y = (r.top + desk.bottom - r.bottom) / 2;
    plat::MoveDialog(d, x, y, r.Width(), r.Height());
    // The cast cuts off the fraction, so the pointer lands 181 and 198 pixels from the dialog's
    // corner, frame and caption bar included.
    plat::SetCursorPos(static_cast<int>(x + 181.9), static_cast<int>(y + 198.9));
    return 1;
  };
  // An empty script is enough, because only what happens during WM_INITDIALOG is of interest.
  fake::Dialogs().scripts.push_back({});
  plat::DialogBoxParam(drawMode, 0, proc, 0);
  const fake::DialogRecord& r = fake::Dialogs().dialogs.back();
  EXPECT_EQ(r.rect.Width(), 333 + 2 * plat::kDialogFrame);
  EXPECT_EQ(r.rect.Height(), 257 + 2 * plat::kDialogFrame + plat::kDialogCaptionBar);
  EXPECT_EQ(r.rect.left, (1920 - r.rect.Width()) / 2);

  // The button in screen pixels, through the same layout the back ends draw.
  plat::DialogEngine layout(drawMode, 0, nullptr, 0);
  // The argument is the position in the template's list, not the control id. Across, the button
  // covers 80 to 130 dialog units, that is client pixels 120 up to 195.
  plat::Rect b = layout.ControlRect(0);
  plat::Point o = layout.ClientOffset();
  int bx = r.rect.left + o.x;
  int by = r.rect.top + o.y;
  // The right and bottom edges no longer belong to the button, hence the strict comparison there.
  EXPECT_GE(r.cursor.x, bx + b.left);
  EXPECT_LT(r.cursor.x, bx + b.right);
  EXPECT_GE(r.cursor.y, by + b.top);
  EXPECT_LT(r.cursor.y, by + b.bottom);
}

TEST_F(DialogsTest, DialogsOpenAtTheOwnersClientOriginOrCentredOnTheMouse) {
  CreateMainWindow();
  // Moves the window away from the desktop's corner, so a dialog placed at 0,0 by mistake would
  // not match the client origin.
  plat::MoveWindow(1, 200, 100, 646, 506);
  plat::Point origin = plat::ClientToScreen(1, plat::Point{0, 0});
  // A copy, so the shared form keeps its caption bar and its normal placement for the other
  // dialogs.
  DialogTemplate atMouse = Form();
  atMouse.captionBar = false;
  atMouse.centerOnMouse = true;
  plat::SetCursorPos(500, 400);
  fake::Dialogs().scripts = {{}, {}, {}};
  plat::DialogBoxParam(Form(), 1, TestProc, 0);
  plat::DialogBoxParam(atMouse, 1, TestProc, 0);
  plat::SetCursorPos(5, 5);  // near the desktop's corner: kept on the desktop
  plat::DialogBoxParam(atMouse, 1, TestProc, 0);
  const auto& d = fake::Dialogs().dialogs;
  EXPECT_EQ(d[0].rect.left, origin.x);
  EXPECT_EQ(d[0].rect.top, origin.y);
  int w = plat::DialogUnitsToPixelsX(200) + 2 * plat::kDialogFrame;
  // Only the two frame edges are added, since this dialog has no caption bar.
  int h = plat::DialogUnitsToPixelsY(120) + 2 * plat::kDialogFrame;
  EXPECT_EQ(d[1].rect.Width(), w);
  EXPECT_EQ(d[1].rect.Height(), h);
  EXPECT_EQ(d[1].rect.left, 500 - w / 2);
  EXPECT_EQ(d[1].rect.top, 400 - h / 2);
  // Centred on 5,5 the left edge would lie at 5 - w / 2, which is below 0 because the form alone
  // is 300 pixels wide; the position is moved to the desktop's edge instead.
  EXPECT_EQ(d[2].rect.left, 0);
  EXPECT_EQ(d[2].rect.top, 0);
}

}  // namespace
