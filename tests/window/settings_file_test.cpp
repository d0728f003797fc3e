// The remembered settings' file: nothing planted at its names is written
// through or waited on, and a file that is no settings file is one warning.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "host/window/settings.h"
#include "support/files.h"

namespace quinta::host::window {
namespace {

namespace fs = std::filesystem;
using testing::FreshTestFolder;
using testing::Slurp;
using testing::Spit;

// Size, full screen and scaling all differ from a default WindowSettings, so a read that fell back
// to the defaults could not pass for a read of these.
const WindowSettings kSettings{1000, 750, true, false, Scaling::Integer, false, ""};

TEST(SettingsFile, NothingPlantedAtItsNamesIsWrittenThrough) {
  for (const char* at : {"quinta.conf", "quinta.conf.new"}) {
    for (const std::string kind : {"link", "dangling", "fifo"}) {
      SCOPED_TRACE(std::string(at) + " as " + kind);
      // Each pairing gets a folder of its own, such as link-quinta.conf.new, so no case meets what
      // another left behind.
      const fs::path dir = FreshTestFolder("settings-") / (kind + "-" + at);
      fs::create_directories(dir / "quinta");
      const fs::path file = dir / "quinta" / "quinta.conf", planted = dir / "quinta" / at;
      Spit(dir / "outside", "keep");
      if (kind == "link") fs::create_symlink(dir / "outside", planted);
      // The target does not exist: a write that followed this link would create it, which the
      // check for "made" below would show.
      if (kind == "dangling") fs::create_symlink(dir / "made", planted);
      if (kind == "fifo") {
        // Opening a fifo normally blocks until the other end is opened, and nothing here opens it.
        ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
      }
      const auto start = std::chrono::steady_clock::now();
      std::string error;
      EXPECT_TRUE(WriteSettings(file, kSettings, &error)) << error;
      EXPECT_EQ(Slurp(dir / "outside"), "keep");
      EXPECT_FALSE(fs::exists(dir / "made"));
      // symlink_status looks at the name itself, so a link still standing there fails even if it
      // leads to a regular file.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
      std::string warning;
      EXPECT_EQ(ReadSettings(file, &warning), kSettings);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
  }
}

TEST(SettingsFile, NoRegularFileOrTooLargeGivesTheDefaultsAtOnce) {
  const fs::path dir = FreshTestFolder("settings-");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // This link leads to a device whose data never ends, so reading to the end would not return.
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_directory(dir / "folder");
  // The valid first line puts the file 11 bytes over the limit; if only the beginning were read
  // and parsed, mute would be true and differ from the defaults.
  Spit(dir / "large", "mute = yes\n" + std::string(kMaxSettingsBytes, '#'));
  Spit(dir / "real", "mute = yes\n");
  fs::create_symlink(dir / "real", dir / "link");
  const auto start = std::chrono::steady_clock::now();
  for (const char* name : {"fifo", "zero", "folder", "large"}) {
    std::string warning;
    EXPECT_EQ(ReadSettings(dir / name, &warning), WindowSettings{}) << name;
    EXPECT_NE(warning.find("the defaults hold"), std::string::npos) << name << ": " << warning;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // A link to a settings file of one's own is followed.
  std::string warning;
  EXPECT_TRUE(ReadSettings(dir / "link", &warning).mute);
  EXPECT_EQ(warning, "");
}

}  // namespace
}  // namespace quinta::host::window
