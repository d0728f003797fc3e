/*
 * Runs the safe file helpers against real entries on disk: plain files, links, FIFOs, folders and
 * a device. Each test starts from an emptied folder of its own, sets up the entries with Spit,
 * Plant or direct system calls, and calls the helpers on them. It then judges the result both by
 * the returned status or error text and by looking at the disk again through Slurp, Names and
 * symlink_status. The order inside a test matters, because later expectations reuse the entries
 * and permissions that earlier steps left.
 */
#include "util/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/files.h"

namespace quinta::util {
namespace {

namespace fs = std::filesystem;
using testing::FreshTestFolder;
using testing::Slurp;
using testing::Spit;

// Only the given names: no temporary file is left behind.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // The order of directory iteration is unspecified, so sorting makes the list comparable with a
  // literal vector.
  std::sort(names.begin(), names.end());
  return names;
}

// An entry of each kind at the target's name; the outside file must keep its bytes.
enum class Planted { Link, DanglingLink, Fifo, Folder };

// Nothing may exist at `at` yet, since making a link or FIFO fails on a taken name. A failed
// ASSERT here returns from Plant only, and the calling test goes on.
void Plant(Planted kind, const fs::path& at, const fs::path& outside) {
  switch (kind) {
    case Planted::Link:
      fs::create_symlink(outside, at);
      break;
    case Planted::DanglingLink:
      // The missing target sits beside `outside`, so a write that followed the link would create
      // "nowhere" there, where the caller can look for it.
      fs::create_symlink(outside.parent_path() / "nowhere", at);
      break;
    case Planted::Fifo:
      ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
      break;
    case Planted::Folder:
      fs::create_directory(at);
      break;
  }
}

TEST(WriteFileSafely, WritesAndReplacesLeavingNoTemporaryFile) {
  const fs::path dir = FreshTestFolder("util.");
  const fs::path target = dir / "out.txt";
  std::string error;
  ASSERT_TRUE(WriteFileSafely(target, "first", &error)) << error;
  // The first call left a regular file at the target, so this one has to replace it.
  ASSERT_TRUE(WriteFileSafely(target, "second", &error)) << error;
  EXPECT_EQ(Slurp(target), "second");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"out.txt"});
}

TEST(WriteFileSafely, NeverWritesThroughWhatIsPlantedAtTheName) {
  for (const Planted kind :
       {Planted::Link, Planted::DanglingLink, Planted::Fifo, Planted::Folder}) {
    // The folder's name depends on suite and test only, so each round gets the same path, emptied
    // of the entry planted in the round before.
    const fs::path dir = FreshTestFolder("util.");
    // The target has a folder apart from `outside`, so the listing at the end shows only what the
    // write left around the target.
    fs::create_directory(dir / "drive");
    const fs::path outside = dir / "outside";
    Spit(outside, "keep");
    const fs::path target = dir / "drive" / "out.txt";
    Plant(kind, target, outside);
    std::string error;
    const bool written = WriteFileSafely(target, "new", &error);
    EXPECT_EQ(Slurp(outside), "keep") << static_cast<int>(kind);
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    // A folder is refused and stays, while a link or FIFO gives way to a new regular file.
    if (kind == Planted::Folder) {
      EXPECT_FALSE(written);
      EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    } else {
      ASSERT_TRUE(written) << error;
      // symlink_status does not follow links, so a link left in place would fail here even if it
      // led to a regular file.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
      EXPECT_EQ(Slurp(target), "new");
    }
    EXPECT_EQ(Names(dir / "drive"), std::vector<std::string>{"out.txt"});
  }
}

TEST(WriteFileSafely, WithoutReplacingLeavesAnyEntryThere) {
  for (const Planted kind :
       {Planted::Link, Planted::DanglingLink, Planted::Fifo, Planted::Folder}) {
    const fs::path dir = FreshTestFolder("util.");
    fs::create_directory(dir / "drive");
    const fs::path outside = dir / "outside";
    Spit(outside, "keep");
    const fs::path target = dir / "drive" / "shot.png";
    Plant(kind, target, outside);
    // Taken without following, so a dangling link counts as a link and not as a missing file.
    const auto before = fs::symlink_status(target).type();
    std::string error;
    EXPECT_FALSE(WriteFileSafely(target, "new", &error, Replace::No));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    EXPECT_EQ(fs::symlink_status(target).type(), before);
    EXPECT_EQ(Slurp(outside), "keep");
    EXPECT_EQ(Names(dir / "drive"), std::vector<std::string>{"shot.png"});
  }
}

TEST(WriteFileSafely, FailsWithTheNameWhenTheFolderIsMissing) {
  const fs::path dir = FreshTestFolder("util.");
  std::string error;
  // A name the folder cannot take fails at the rename: no temporary file stays.
  EXPECT_FALSE(WriteFileSafely(dir / std::string(300, 'x'), "x", &error));
  // 300 characters exceed the 255-byte limit on a name that is usual on Linux file systems.
  EXPECT_NE(error.find("too long"), std::string::npos) << error;
  EXPECT_FALSE(WriteFileSafely(dir / "none" / "out.txt", "x", &error));
  // rfind with position 0 can match only at the start, so the message must begin with the full
  // path and a colon.
  EXPECT_EQ(error.rfind((dir / "none" / "out.txt").string() + ": ", 0), 0u) << error;
  EXPECT_FALSE(CheckWritable(dir / "none" / "out.txt", &error));
  EXPECT_FALSE(CheckWritable(dir, &error));  // a folder is no file
  EXPECT_TRUE(CheckWritable(dir / "out.txt", &error)) << error;
  // Covers the checks as well: even the successful CheckWritable leaves no out.txt behind.
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(CheckFolder, RefusesLinksAndFoldersAnyoneMayPlantIn) {
  const fs::path dir = FreshTestFolder("util.");
  fs::create_directory(dir / "mine");
  fs::create_symlink(dir / "mine", dir / "link");
  Spit(dir / "file", "");
  std::string error;
  EXPECT_TRUE(CheckFolder(dir / "mine", &error)) << error;
  // The link leads to the folder accepted just above, so the refusal comes from the link itself.
  EXPECT_FALSE(CheckFolder(dir / "link", &error));
  EXPECT_NE(error.find("is a link"), std::string::npos) << error;
  EXPECT_FALSE(CheckFolder(dir / "file", &error));
  EXPECT_FALSE(CheckFolder(dir / "none", &error));
  // Writable by all but one's own: taken.
  fs::permissions(dir / "mine", fs::perms::all);
  EXPECT_TRUE(CheckFolder(dir / "mine", &error)) << error;
  // Giving a folder to another user normally takes root, so other users skip this part.
  if (::geteuid() == 0) {
    // Another's folder that others may write to.
    ASSERT_EQ(::chown((dir / "mine").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(CheckFolder(dir / "mine", &error));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
    // The owner is still the other user, but group and others lose write permission (mode 0755),
    // and that alone turns the refusal into acceptance.
    fs::permissions(dir / "mine", fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    EXPECT_TRUE(CheckFolder(dir / "mine", &error)) << error;
  }
}

TEST(ReadFileSafely, ReadsARegularFileUpToItsLimit) {
  const fs::path dir = FreshTestFolder("util.");
  Spit(dir / "f", "12345");
  auto r = ReadFileSafely(dir / "f", 5);
  // The limit is inclusive: 5 bytes pass a limit of 5, while a limit of 4 gives TooLarge with no
  // bytes at all, not the first 4.
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.bytes, "12345");
  r = ReadFileSafely(dir / "f", 4);
  EXPECT_EQ(r.status, ReadStatus::TooLarge);
  EXPECT_TRUE(r.bytes.empty());
  EXPECT_EQ(ReadFileSafely(dir / "none", 4).status, ReadStatus::Missing);
}

TEST(ReadFileSafely, NeverWaitsOnAFifoNorReadsADevice) {
  const fs::path dir = FreshTestFolder("util.");
  // No process opens the FIFO for writing, so an ordinary blocking open for reading would hang
  // here.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_directory(dir / "folder");
  Spit(dir / "file", "x");
  fs::create_symlink(dir / "file", dir / "link");
  const auto start = std::chrono::steady_clock::now();
  // Links::Follow admits a link only when it ends at a regular file: "link" turns from NotRegular
  // to Ok, but "zero" still ends at a device and stays refused.
  struct Case {
    const char* name;
    Links links;
    ReadStatus status;
  } cases[] = {
      {"fifo", Links::Refuse, ReadStatus::NotRegular},
      {"zero", Links::Refuse, ReadStatus::NotRegular},
      {"zero", Links::Follow, ReadStatus::NotRegular},
      {"folder", Links::Refuse, ReadStatus::NotRegular},
      {"link", Links::Refuse, ReadStatus::NotRegular},
      {"link", Links::Follow, ReadStatus::Ok},
  };
  for (const auto& c : cases) {
    // The limit of 1,048,576 bytes is far above the one-byte file, so size decides none of these
    // cases.
    const auto r = ReadFileSafely(dir / c.name, 1 << 20, c.links);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.error;
    if (!r.ok()) {
      EXPECT_NE(r.error.find(c.name), std::string::npos) << r.error;
    }
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A folder held open is read as it was opened, whatever takes its name
// afterwards, and its own entries are read as ReadFileSafely reads them.
TEST(ReadFileIn, ReadsTheHeldFolderNeverWhatTakesItsName) {
  const fs::path dir = FreshTestFolder("util.");
  const fs::path held = dir / "held", outside = dir / "outside";
  fs::create_directories(held);
  fs::create_directories(outside);
  Spit(held / "r.game", "inside");
  Spit(outside / "r.game", "outside");
  fs::create_symlink(outside / "r.game", held / "link.game");
  ASSERT_EQ(::mkfifo((held / "fifo.game").c_str(), 0600), 0);
  Folder folder;
  std::string error;
  ASSERT_TRUE(folder.Open(held, &error, false, true)) << error;
  // The folder must be open before this swap. Afterwards the path `held` leads to `outside`, so a
  // read that resolved the path again would return "outside" instead of "inside".
  fs::rename(held, dir / "moved");
  fs::create_directory_symlink(outside, held);
  const ReadResult r = ReadFileIn(folder, "r.game", 64);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.bytes, "inside");
  // "inside" is 6 bytes, one over this limit.
  EXPECT_EQ(ReadFileIn(folder, "r.game", 5).status, ReadStatus::TooLarge);
  EXPECT_EQ(ReadFileIn(folder, "none.game", 64).status, ReadStatus::Missing);
  for (const char* name : {"link.game", "fifo.game"}) {
    // The target of link.game still exists as a regular file, so NotRegular shows that the link
    // was not followed.
    const ReadResult planted = ReadFileIn(folder, name, 64);
    EXPECT_EQ(planted.status, ReadStatus::NotRegular) << name;
    EXPECT_NE(planted.error.find(name), std::string::npos) << planted.error;
  }
  EXPECT_EQ(Slurp(outside / "r.game"), "outside");
}

}  // namespace
}  // namespace quinta::util
