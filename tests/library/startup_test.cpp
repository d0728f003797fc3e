/*
 * Checks the state InitLibrary sets up and what the library's exit handler puts back when a
 * program ends. Small program bodies run under rt::RunProgram: they call InitLibrary, mostly
 * change directory, colours and speaker, and then end in different ways. The bodies are plain
 * functions without arguments, so tests steer them through moveTo and haltWith and read the order
 * list afterwards; these variables outlive a test and must be set or cleared before the run that
 * uses them.
 */
#include "library/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"
#include "library/boxes.h"
#include "library/files.h"
#include "library/keyboard.h"
#include "library/window.h"
#include "platform/crt/crt.h"
#include "platform/dos/dos.h"

namespace quinta::library {
namespace {

using testing::LibraryTest;

class Startup : public LibraryTest {
 protected:
  // DOS reports the path without drive or leading backslash, so both are added here; the root
  // gives "C:\". Drive 0 in the first call means the current one, while GetCurrentDrive counts
  // from 0 for A.
  std::string CurrentDirectory() {
    std::string path;
    EXPECT_EQ(dos::GetCurrentDir(0, path), 0);
    return std::string(1, static_cast<char>('A' + dos::GetCurrentDrive())) + ":\\" + path;
  }
  bool ScreenShows(const std::string& text) {
    for (const auto& row : M().TextRows()) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

// What the program bodies below do, set by each test.
std::vector<std::string> order;
// Empty means stay in the start directory.
std::string moveTo;
int16_t haltWith = 0;

rt::ExitProcedure savedExit = nullptr;
void Handler1() {
  order.push_back("before");
}
void Handler2() {
  order.push_back("after");
  // Hooks the library's handler back in before halting; without this line the chain would not go
  // on to it.
  rt::ExitProc = savedExit;
  rt::Halt(0);  // the program's own handler ends with 0
}

void MoveAndRecolour() {
  if (!moveTo.empty()) rt::IOCheck(static_cast<int16_t>(dos::ChangeDir(moveTo)));
  SetColours("Save", 15, 2);
  // Left sounding on purpose, so that the end of the program has a speaker to silence.
  crt::Sound(440);
}

void EndNormally() {
  InitLibrary();
  MoveAndRecolour();
}
void EndWithHalt() {
  InitLibrary();
  MoveAndRecolour();
  rt::Halt(haltWith);
}
void EndWithQuitProgram() {
  InitLibrary();
  MoveAndRecolour();
  QuitProgram(haltWith);
}
void EndWithRunError() {
  InitLibrary();
  MoveAndRecolour();
  rt::RunError(103);
}
void EndInAMessageBox() {
  InitLibrary();
  MoveAndRecolour();
  MessageBox(0, "Graphic Card must be EGA or VGA");
  // Reached only if MessageBox returns, so an empty list proves that the program ended inside it.
  order.push_back("returned");
}
void ChainAroundTheLibrary() {
  rt::ExitProc = Handler1;
  InitLibrary();
  // Must come after InitLibrary, so that the saved handler is the library's and not Handler1.
  savedExit = rt::ExitProc;
  rt::ExitProc = Handler2;  // the program's own, in front of the library's
  QuitProgram(8);
}

TEST_F(Startup, InitLibrarySetsTheStartState) {
  // 0x9E is the blink bit 0x80 plus background 1 and foreground 14; the recorded colours drop the
  // blink, which leaves 0x1E.
  Boot("\\GAMES", true, 0x9E);  // blinking yellow on blue under the cursor
  M().SetShiftState(0x80);
  // This and the next lines spoil the state, so that a value InitLibrary failed to set would show
  // up.
  PauseStep = 640;
  LibraryExitCode = 9;
  LibraryWindow = {3, 3, 9, 9};
  SetCursorVisible(false);
  crt::Sound(100);
  InitLibrary();
  // The Pause(1) of the start-up ran from 10 ms up to the next clock tick.
  EXPECT_EQ(PauseDuration, 1);
  // The step grows fourfold after every third pass, so 40 means that at least three passes of 10
  // ms were made.
  EXPECT_EQ(PauseStep, 40);
  EXPECT_EQ(StartDirectory.str(), "C:\\GAMES");
  EXPECT_EQ(StartDrive.str(), "C:");
  EXPECT_EQ(LibraryExitCode, 0);
  EXPECT_EQ(rt::ExitProc, &LibraryExitHandler);
  EXPECT_TRUE(InsertMode);
  EXPECT_EQ(LibraryWindow.left, 1);
  EXPECT_EQ(LibraryWindow.right, 80);
  EXPECT_TRUE(CursorVisible);
  EXPECT_EQ(M().CursorStart(), M().CharHeight() - 3);  // the thin insert-mode cursor
  EXPECT_EQ(InitialColours.foreground, 14);
  EXPECT_EQ(InitialColours.background, 1);
  EXPECT_EQ(SavedColours.foreground, 14);
  EXPECT_EQ(SavedColours.background, 1);
  EXPECT_EQ(crt::TextAttr, 0x1E);
  EXPECT_FALSE(M().speakerOn());
}

TEST_F(Startup, EveryEndRestoresColoursAndDirectory) {
  struct Case {
    const char* what;
    const char* start;
    const char* elsewhere;
    void (*body)();
    // The number given to Halt or QuitProgram; the normal end and the run-time failure do not use
    // it.
    int16_t code;
    // Only QuitProgram's number gets through. Halt(1) and the run-time error both end with 0, the
    // value InitLibrary gave LibraryExitCode.
    int status;
    const char* endsIn;
  } cases[] = {
      {"normal end", "\\GAMES", "\\OTHER", EndNormally, 0, 0, "C:\\GAMES"},
      {"halt with 1", "\\GAMES", "\\OTHER", EndWithHalt, 1, 0, "C:\\GAMES"},
      {"quit program 5", "\\GAMES\\QUINTA", "\\", EndWithQuitProgram, 5, 5, "C:\\GAMES\\QUINTA"},
      {"run-time failure", "\\GAMES", "\\OTHER", EndWithRunError, 0, 0, "C:\\GAMES"},
      {"root", "\\", "\\GAMES", EndWithHalt, 0, 0, "C:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Boot(c.start, true, 0x1E);
    std::filesystem::create_directories(drive / "OTHER");
    std::filesystem::create_directories(drive / "GAMES");
    moveTo = c.elsewhere;
    haltWith = c.code;
    EXPECT_EQ(rt::RunProgram(c.body), c.status);
    EXPECT_EQ(CurrentDirectory(), c.endsIn);
    EXPECT_EQ(crt::TextAttr, 0x1E);
    EXPECT_FALSE(M().speakerOn());
    // Error 103 must leave no message on the screen.
    EXPECT_FALSE(ScreenShows("Runtime error"));
    EXPECT_EQ(rt::ExitProc, nullptr);
  }
}

TEST_F(Startup, AStartDirectoryThatIsGoneIsLeftAlone) {
  Boot("\\TEMP", true);
  std::filesystem::create_directories(drive / "GAMES");
  moveTo = "\\GAMES";
  // Static, because a lambda without captures can still reach it, and the bodies are passed as
  // plain functions. It is assigned separately since a static is initialised only once.
  static std::filesystem::path temp;
  temp = drive / "TEMP";
  EXPECT_EQ(rt::RunProgram([] {
              InitLibrary();
              MoveAndRecolour();
              std::filesystem::remove_all(temp);
              QuitProgram(4);
            }),
            4);
  // With nowhere to return to, the program stays where it had moved, and status 4 is still
  // delivered.
  EXPECT_EQ(CurrentDirectory(), "C:\\GAMES");
}

TEST_F(Startup, QuitKeyInAMessageBoxEndsWithStatusThree) {
  Boot("\\GAMES", true, 0x1E);
  std::filesystem::create_directories(drive / "OTHER");
  moveTo = "\\OTHER";
  order.clear();
  host.onLook = [](machine::Machine& m, machine::Look look) {
    // LastKeyTaken is 0 only until the first key is read, so the pair is pushed once: 'a' is
    // ignored, then Ctrl+X quits.
    if (look == machine::Look::Keyboard && m.KeysWaiting() == 0 && m.LastKeyTaken() == 0) {
      m.PushKey(0x1E, 'a');
      m.PushKey(0x2D, 24);  // Ctrl+X
    }
  };
  EXPECT_EQ(rt::RunProgram(EndInAMessageBox), 3);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(CurrentDirectory(), "C:\\GAMES");
  EXPECT_EQ(crt::TextAttr, 0x1E);
  EXPECT_EQ(M().VideoMode(), 0x03);
  EXPECT_FALSE(ScreenShows("Graphic Card"));
  EXPECT_EQ(Attr(40, 13), 0x1E);  // the screen was reset in the start colours
}

TEST_F(Startup, TheExitChainRunsNewestFirstAndGoesOnAfterTheLibrary) {
  order.clear();
  // The program's handler ends with 0; the library's puts its status back.
  EXPECT_EQ(rt::RunProgram(ChainAroundTheLibrary), 8);
  EXPECT_EQ(order, (std::vector<std::string>{"after", "before"}));
}

TEST_F(Startup, InitLibraryTwiceDoesNotChainOnItself) {
  EXPECT_EQ(rt::RunProgram([] {
              InitLibrary();
              // Were the second call to record the library's own handler as the previous one, the
              // chain would lead back to itself and not end.
              InitLibrary();
              QuitProgram(6);
            }),
            6);
  EXPECT_EQ(rt::ExitProc, nullptr);
}

}  // namespace
}  // namespace quinta::library
