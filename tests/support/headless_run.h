// A whole headless run of quinta in a folder of the running test's own, with
// the game's pictures on its drive.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "support/files.h"
#include "util/png.h"

namespace quinta::testing {

class HeadlessRun : public ::testing::Test {
 protected:
  explicit HeadlessRun(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    dir = FreshTestFolder(prefix_);
    drive = dir / "drive";
    std::filesystem::create_directories(drive);
    for (const char* f : {"QUINTA.PCZ", "QUINTA.PFT"})
      std::filesystem::copy_file(std::filesystem::path(QUINTA_SOURCE_DIR) / "data" / f, drive / f);
  }
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(dir);
  }

  // The run's status; what it wrote is in the folder: out.txt, err.txt,
  // screen.txt, final.png and shots/.
  int RunQuinta(const std::string& script, const std::string& args) {
    std::ofstream(dir / "script.txt") << script;
    const std::string cmd = "cd '" + dir.string() +
                            "' && '" QUINTA_EXE
                            "' --headless --drive drive --shots shots --script script.txt"
                            " --screen-dump screen.txt --final-shot final.png --idle-limit 5000 " +
                            args + " >out.txt 2>err.txt";
    return RunShell(cmd);
  }

  // The shot NAME, or the final picture for "final".
  util::RgbPicture ShotPicture(const std::string& name) {
    const std::filesystem::path p =
        name == "final" ? dir / "final.png" : dir / "shots" / (name + ".png");
    const auto pic = util::ReadPng(p);
    EXPECT_TRUE(pic.has_value()) << p;
    return pic.value_or(util::RgbPicture{});
  }

  std::filesystem::path dir, drive;

 private:
  std::string prefix_;
};

}  // namespace quinta::testing
