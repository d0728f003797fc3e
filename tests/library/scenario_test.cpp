// The library's message box and its end of the program, run by the host.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

class LibraryScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = quinta::testing::FreshTestFolder("quinta_library_");
    fs::create_directories(dir_ / "drive" / "GAMES");
    fs::create_directories(dir_ / "drive" / "OTHER");
  }
  void TearDown() override {
    // A failed run keeps its folder, so that the script, the screen dump and both output files can
    // be read afterwards.
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // Writes the script and runs the library program through the shell; the tests compare the result
  // with the exit status. The command changes into the test folder first, so the drive, the script
  // and the output files can have relative names.
  int Run(const std::string& script) {
    std::ofstream(dir_ / "script.txt") << script;
    const std::string cmd = "cd '" + dir_.string() +
                            "' && '" QUINTA_LIBRARY_PROG
                            "' --headless --drive drive --cwd 'C:\\GAMES' --script script.txt"
                            " --screen-dump screen.txt >out.txt 2>err.txt";
    return quinta::testing::RunShell(cmd);
  }
  std::string Read(const char* name) { return quinta::testing::Slurp(dir_ / name); }

  fs::path dir_;
};

TEST_F(LibraryScenario, QuitKeyInTheMessageBoxEndsWithStatusThree) {
  EXPECT_EQ(Run("text box\nkey a\nkey alt+q\n"), 3) << Read("err.txt");
  const std::string box = Read("box.txt");
  EXPECT_NE(box.find("Graphic Card must be EGA or VGA"), std::string::npos) << box;
  const std::string out = Read("out.txt");
  // The body had moved to \OTHER and chosen 15 on 2, so the start directory and 07 show that both
  // were undone before the report.
  EXPECT_NE(out.find("ended in C:\\GAMES colours 07 status 3"), std::string::npos) << out;
  // MessageBox must not return to the body after a quit key.
  EXPECT_EQ(out.find("box closed"), std::string::npos) << out;
  EXPECT_EQ(out.find("Graphic Card"), std::string::npos) << out;
}

TEST_F(LibraryScenario, EnterClosesTheBoxAndTheProgramGoesOn) {
  // Ctrl+K has the same key code as Up and must not close the box.
  EXPECT_EQ(Run("key ctrl+k\nkey enter\n"), 0) << Read("err.txt");
  const std::string out = Read("out.txt");
  EXPECT_NE(out.find("box closed"), std::string::npos) << out;
  EXPECT_NE(out.find("ended in C:\\GAMES colours 07 status 0"), std::string::npos) << out;
}

}  // namespace
