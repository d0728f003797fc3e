// The window on a real X server (a virtual one): what it shows, how it ends,
// and a live recording replayed headless to the same screen and files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/png.h"
#include "machine/machine.h"
#include "tests/window/pattern.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quinta::machine::Picture;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process with its output in files of `dir`.
struct Child {
  pid_t pid = -1;
  // The exit status, or -1 when it did not end in time (it is killed then).
  int Wait(std::chrono::milliseconds limit = 30s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int raw = 0;
      const pid_t r = waitpid(pid, &raw, WNOHANG);
      if (r == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      if (std::chrono::steady_clock::now() > end) {
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
        return -1;
      }
      std::this_thread::sleep_for(10ms);
    }
  }
};

// `env` entries NAME=VALUE are added; a bare NAME is taken away.
Child Start(const std::vector<std::string>& args, const fs::path& dir,
            const std::vector<std::string>& env = {}) {
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    for (const std::string& e : env) {
      const size_t eq = e.find('=');
      if (eq == std::string::npos)
        unsetenv(e.c_str());
      else
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return c;
}

int RunChild(const std::vector<std::string>& args, const fs::path& dir,
             const std::vector<std::string>& env = {}) {
  return Start(args, dir, env).Wait();
}

// Waits for a picture that the program writes while it runs.
std::optional<Picture> AwaitPng(const fs::path& p, std::chrono::milliseconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(p)) {
      std::this_thread::sleep_for(50ms);  // let the writer finish
      if (auto pic = quinta::host::ReadPng(p)) return pic;
    }
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

std::array<uint8_t, 3> At(const Picture& p, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
  return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}

// Whether the frame has one colour in a square around (x, y), so that any
// rounding of the scaling lands on it.
bool Uniform(const Picture& p, int x, int y, int r) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      const int sx = std::clamp(x + dx, 0, p.width - 1), sy = std::clamp(y + dy, 0, p.height - 1);
      if (At(p, sx, sy) != At(p, x, y)) return false;
    }
  return true;
}

class Display : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!OnPath("Xvfb")) return;
    // A server that came up but takes no client (another one on the same
    // number, on a busy machine) is replaced.
    for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) {
      StartServer();
      bool alive = false;
      for (int i = 0; i < 30 && !alive && !display_.empty(); ++i) {
        alive = std::system(
                    ("xwd -root -silent -display " + display_ + " >/dev/null 2>&1").c_str()) == 0;
        if (!alive) std::this_thread::sleep_for(100ms);
      }
      if (!alive) {
        TearDownTestSuite();
        display_.clear();
      }
    }
  }
  static void StartServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string log =
        (fs::path(::testing::TempDir()) / ("quinta_xvfb_" + std::to_string(getpid()) + ".log"))
            .string();
    server_ = fork();
    if (server_ == 0) {
      close(fds[0]);
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(out, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x960x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n > 0) {
      display_ = ":";
      display_.append(buf, strcspn(buf, "\n"));
    }
  }
  static void TearDownTestSuite() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
      server_ = -1;
    }
  }

  void SetUp() override {
    if (display_.empty()) GTEST_SKIP() << "no Xvfb: the window's tests need a virtual X server";
    // Named for the process too: two test runs may share the machine.
    dir_ = fs::path(::testing::TempDir()) /
           ("quinta_window_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure() && !dir_.empty() && std::getenv("QUINTA_KEEP_TEST_FILES") == nullptr)
      fs::remove_all(dir_);
  }

  // Each test keeps its own remembered settings.
  std::vector<std::string> Env() const {
    return {"DISPLAY=" + display_, "WAYLAND_DISPLAY",
            "XDG_CONFIG_HOME=" + (dir_ / "config").string()};
  }

  // The whole virtual screen as the X server shows it.
  std::optional<Picture> ScreenOfServer(const std::string& name) {
    const std::string cmd = "xwd -root -silent -display " + display_ + " | convert xwd:- '" +
                            (dir_ / name).string() + "'";
    if (std::system(cmd.c_str()) != 0) return std::nullopt;
    return quinta::host::ReadPng(dir_ / name);
  }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  static inline pid_t server_ = -1;
  static inline std::string display_;
  fs::path dir_;
};

// The block (left, top, width, height) of the server's screen against the
// machine's frame stretched over it: samples where the frame is one colour
// around. By default the block is the whole screen (the window fills it at
// scale 2).
void ExpectShows(const Picture& screen, const Picture& frame, const std::string& what, int left = 0,
                 int top = 0, int width = 0, int height = 0) {
  if (width == 0) width = screen.width, height = screen.height;
  int compared = 0, differ = 0;
  for (int y = 3; y < frame.height - 3; y += 7) {
    for (int x = 3; x < frame.width - 3; x += 11) {
      if (!Uniform(frame, x, y, 3)) continue;
      // The centre of the frame's pixel, stretched to 4:3 over the block.
      const int sx = left + static_cast<int>((x + 0.5) * width / frame.width);
      const int sy = top + static_cast<int>((y + 0.5) * height / frame.height);
      ++compared;
      if (At(screen, sx, sy) != At(frame, x, y)) ++differ;
    }
  }
  EXPECT_GT(compared, 100) << what;
  EXPECT_EQ(differ, 0) << what << ": " << differ << " of " << compared << " samples differ";
}

TEST_F(Display, ShowsEveryModeStretchedToTheWindowAndKeepsItsSize) {
  // Text, 320 x 200 in 4 colours, 640 x 350, 640 x 480, 320 x 200 in 256.
  // The first shot leaves the window time to come up on a busy machine.
  std::string script = "wait 600\nshot m0\n";
  for (int i = 1; i < 5; ++i) {
    script += "wait 1200\nkey m\nshot m";
    script += std::to_string(i);
    script += '\n';
  }
  script += "wait 1200\nquit\n";
  Write("script.txt", script);
  Child c =
      Start({QUINTA_WINPROG, "--scale", "2", "--mute", "--script", "script.txt"}, dir_, Env());
  const int widths[] = {720, 320, 640, 640, 320}, heights[] = {400, 200, 350, 480, 200};
  for (int i = 0; i < 5; ++i) {
    const std::string name = "m" + std::to_string(i);
    const auto frame = AwaitPng(dir_ / (name + ".png"));
    ASSERT_TRUE(frame) << name << " never came; " << Slurp(dir_ / "err.txt");
    EXPECT_EQ(frame->width, widths[i]);
    EXPECT_EQ(frame->height, heights[i]);
    std::this_thread::sleep_for(300ms);  // drawn at the next frame of the display
    const auto screen = ScreenOfServer(name + "-screen.png");
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->width, 1280);
    ExpectShows(*screen, *frame, name);
  }
  EXPECT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");
}

TEST_F(Display, TheGameShowsItsTitleAndEndsWhenTheWindowCloses) {
  fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / "QUINTA.PCZ", dir_ / "QUINTA.PCZ");
  fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / "QUINTA.PFT", dir_ / "QUINTA.PFT");
  // The start picture cycles its colours; the title after it holds still.
  Write("script.txt", "wait 1500\nkey enter\nwait 1000\nshot title\n");
  Child c = Start({QUINTA_GAME, "--scale", "2", "--mute", "--script", "script.txt"}, dir_, Env());
  const auto frame = AwaitPng(dir_ / "title.png");
  ASSERT_TRUE(frame) << Slurp(dir_ / "err.txt");
  std::this_thread::sleep_for(300ms);
  const auto screen = ScreenOfServer("screen.png");
  ASSERT_TRUE(screen);
  ExpectShows(*screen, *frame, "title");
  // Closing the window (SDL takes SIGTERM as a close) ends the run with 0.
  kill(c.pid, SIGTERM);
  EXPECT_EQ(c.Wait(5s), 0) << Slurp(dir_ / "err.txt");
}

// The speaker through SDL audio, written to a file by SDL's disk driver:
// the program's 200 ms beep at 440 Hz, with soft edges.
TEST_F(Display, TheSpeakerPlaysItsToneForItsTime) {
  Write("script.txt", "wait 300\nkey b\nwait 800\nquit\n");
  std::vector<std::string> env = Env();
  env.push_back("SDL_AUDIODRIVER=disk");
  env.push_back("SDL_DISKAUDIOFILE=" + (dir_ / "sound.raw").string());
  ASSERT_EQ(RunChild({QUINTA_WINPROG, "--scale", "1", "--script", "script.txt"}, dir_, env), 0)
      << Slurp(dir_ / "err.txt");
  const std::string raw = Slurp(dir_ / "sound.raw");
  std::vector<float> samples(raw.size() / sizeof(float));
  std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
  const auto first = std::find_if(samples.begin(), samples.end(), [](float v) { return v != 0; });
  ASSERT_NE(first, samples.end()) << "no sound at all";
  const auto last = std::find_if(samples.rbegin(), samples.rend(), [](float v) { return v != 0; });
  const double seconds = static_cast<double>(last.base() - first) / 48000;
  // Played against the wall clock: a loaded machine may stretch it a little.
  EXPECT_NEAR(seconds, 0.2005, 0.025);
  int crossings = 0;
  for (auto it = first + 1; it != last.base(); ++it)
    if ((*it > 0) != (*(it - 1) > 0)) ++crossings;
  EXPECT_NEAR(crossings / 2.0 / seconds, 440, 5);
  EXPECT_LT(std::fabs(*first), 0.02f);  // ramped in, not a click
  EXPECT_LT(std::fabs(*last), 0.02f);
}

TEST_F(Display, WithNoDisplayItSaysToRunHeadless) {
  for (const std::vector<std::string>& env :
       {std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY"},
        std::vector<std::string>{"DISPLAY=:987", "WAYLAND_DISPLAY"}}) {
    EXPECT_EQ(RunChild({QUINTA_WINPROG}, dir_, env), 69) << env[0];
    const std::string err = Slurp(dir_ / "err.txt");
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// A window of another shape than 4:3: the picture keeps 4:3 at the full
// height, centred, and black bars fill the sides.
TEST_F(Display, AWideWindowShowsTheScreenAtFourToThreeBetweenBars) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to resize the window";
  fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / "QUINTA.PCZ", dir_ / "QUINTA.PCZ");
  fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / "QUINTA.PFT", dir_ / "QUINTA.PFT");
  Write("script.txt", "wait 1500\nkey enter\nwait 1500\nshot title\n");
  Child c = Start({QUINTA_GAME, "--scale", "1", "--mute", "--script", "script.txt"}, dir_, Env());
  std::this_thread::sleep_for(800ms);
  const std::string xdo = "DISPLAY=" + display_ + " xdotool search --sync --name '^QUINTA$' ";
  ASSERT_EQ(std::system((xdo + "windowmove --sync 0 0").c_str()), 0);
  ASSERT_EQ(std::system((xdo + "windowsize --sync 1280 720").c_str()), 0);
  const auto frame = AwaitPng(dir_ / "title.png");
  ASSERT_TRUE(frame) << Slurp(dir_ / "err.txt");
  std::this_thread::sleep_for(500ms);
  const auto screen = ScreenOfServer("screen.png");
  ASSERT_TRUE(screen);
  // 960 x 720 in the middle of 1280 x 720: bars of 160 on each side.
  ExpectShows(*screen, *frame, "title between bars", 160, 0, 960, 720);
  long notBlack = 0;
  for (int y = 0; y < 720; y += 3)
    for (int x : {0, 80, 158, 1121, 1200, 1279})
      notBlack += At(*screen, x, y) != std::array<uint8_t, 3>{};
  EXPECT_EQ(notBlack, 0) << "the bars are not black";
  kill(c.pid, SIGTERM);
  EXPECT_EQ(c.Wait(5s), 0) << Slurp(dir_ / "err.txt");
}

// The keypad's keys sent to the X server reach the game as the keys they
// stand for, by Num Lock (xdotool sets it for a digit): the recording names
// them.
TEST_F(Display, KeypadKeysComeAsTheKeysTheyStandFor) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to press the keys";
  for (const char* f : {"QUINTA.PCZ", "QUINTA.PFT"})
    fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / f, dir_ / f);
  Child c = Start({QUINTA_GAME, "--scale", "1", "--mute", "--record", "rec.txt"}, dir_, Env());
  std::this_thread::sleep_for(1500ms);
  // The start picture drops every key but Enter, Esc and Space.
  for (const char* key :
       {"KP_Up", "KP_Down", "KP_Left", "KP_Right", "KP_Home", "KP_End", "KP_8", "KP_Enter"}) {
    ASSERT_EQ(std::system(("DISPLAY=" + display_ + " xdotool key " + key).c_str()), 0);
    std::this_thread::sleep_for(150ms);
  }
  std::this_thread::sleep_for(300ms);
  kill(c.pid, SIGTERM);
  ASSERT_EQ(c.Wait(10s), 0) << Slurp(dir_ / "err.txt");
  std::string keys;
  std::istringstream rec(Slurp(dir_ / "rec.txt"));
  for (std::string line; std::getline(rec, line);)
    if (line.rfind("key ", 0) == 0) keys += line.substr(4) + " ";
  EXPECT_EQ(keys, "up down left right home end 8 enter ") << Slurp(dir_ / "rec.txt");
}

// Keys and clicks of a "player" (sent to the X server) through the title
// screens and the first five lines of a game; the recording, replayed
// headless, must end on the same screen with the same files.
TEST_F(Display, ALiveRecordingReplaysToTheSameScreenAndFiles) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to play the game with";
  for (const char* d : {"live", "replay"}) {
    fs::create_directories(dir_ / d);
    for (const char* f : {"QUINTA.PCZ", "QUINTA.PFT"})
      fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / f, dir_ / d / f);
  }
  Child c = Start({QUINTA_GAME, "--scale", "1", "--mute", "--drive", "live", "--record", "rec.txt",
                   "--final-shot", "live.png"},
                  dir_, Env());
  // The 640 x 480 window sits in the middle of the 1280 x 960 screen.
  auto xdo = [&](const std::string& args) {
    return std::system(("DISPLAY=" + display_ + " xdotool " + args).c_str());
  };
  std::this_thread::sleep_for(1500ms);
  ASSERT_EQ(xdo("mousemove 330 250"), 0);
  for (int i = 0; i < 5; ++i) {  // start picture, title, about, two rules pages
    xdo("key Return");
    std::this_thread::sleep_for(700ms);
  }
  const int cells[][2] = {{3, 7}, {3, 10}, {4, 6}, {5, 8}, {5, 9}};
  for (const auto& cell : cells) {
    // The board is 640 x 350, shown 640 x 480.
    const int y = static_cast<int>((18 * cell[1] + 22 + 0.5) * 480 / 350);
    xdo("mousemove " + std::to_string(320 + 24 * cell[0] + 30) + " " + std::to_string(240 + y) +
        " click 1");
    std::this_thread::sleep_for(500ms);
  }
  std::this_thread::sleep_for(500ms);  // the last click taken before the close
  kill(c.pid, SIGTERM);
  ASSERT_EQ(c.Wait(10s), 0) << Slurp(dir_ / "err.txt");

  const std::string rec = Slurp(dir_ / "rec.txt");
  EXPECT_NE(rec.find("key enter"), std::string::npos) << rec;
  // Window pixels came back as the board's own coordinates: cell (3, 7)'s centre.
  EXPECT_NE(rec.find("click 102 148 left\n"), std::string::npos) << rec;
  EXPECT_NE(rec.find("wait "), std::string::npos) << rec;
  EXPECT_EQ(rec.substr(rec.size() - 5), "quit\n") << rec;

  ASSERT_EQ(RunChild({QUINTA_GAME, "--headless", "--drive", "replay", "--script", "rec.txt",
                      "--final-shot", "replay.png"},
                     dir_),
            0)
      << Slurp(dir_ / "err.txt");
  const auto live = quinta::host::ReadPng(dir_ / "live.png");
  const auto replay = quinta::host::ReadPng(dir_ / "replay.png");
  ASSERT_TRUE(live && replay);
  EXPECT_EQ(live->width, 640);
  EXPECT_TRUE(live->rgb == replay->rgb) << "the replay ends on another screen";
  // The game got as far as the board, 640 x 350.
  EXPECT_EQ(live->height, 350);
  for (const auto& e : fs::directory_iterator(dir_ / "live")) {
    const fs::path other = dir_ / "replay" / e.path().filename();
    ASSERT_TRUE(fs::exists(other)) << e.path().filename();
    EXPECT_EQ(Slurp(e.path()), Slurp(other)) << e.path().filename();
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "live"), fs::directory_iterator{}),
            std::distance(fs::directory_iterator(dir_ / "replay"), fs::directory_iterator{}));
}

// The size of the window titled QUINTA, as the X server has it.
std::string WindowGeometry(const std::string& display) {
  const std::string cmd = "DISPLAY=" + display +
                          " timeout 10 xdotool search --sync --name '^QUINTA' getwindowgeometry "
                          "2>/dev/null | sed -n 's/.*Geometry: //p' | head -n1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[64];
    while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// A size chosen with --scale is the size of the next start; a damaged
// settings file costs one line on standard error and keeps what it can.
TEST_F(Display, TheWindowRemembersItsSizeAndADamagedSettingsFileIsOneWarning) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to measure the window with";
  const fs::path conf = dir_ / "config" / "quinta" / "quinta.conf";
  Write("quit.txt", "wait 100\nquit\n");
  // With no sound device too, which is said in one line.
  std::vector<std::string> env = Env();
  env.push_back("SDL_AUDIODRIVER=none-such");
  ASSERT_EQ(RunChild({QUINTA_WINPROG, "--scale", "1", "--script", "quit.txt"}, dir_, env), 0)
      << Slurp(dir_ / "err.txt");
  EXPECT_NE(Slurp(conf).find("size = 640x480\n"), std::string::npos) << Slurp(conf);
  const std::string silent = Slurp(dir_ / "err.txt");
  EXPECT_EQ(silent.rfind("quinta: no sound device (", 0), 0u) << silent;
  EXPECT_EQ(std::count(silent.begin(), silent.end(), '\n'), 1) << silent;

  Write("wait.txt", "wait 1500\nquit\n");
  for (const bool damaged : {false, true}) {
    if (damaged) std::ofstream(conf, std::ios::app) << "size = huge\nmute = yes\n";
    // Without --scale the desktop (1280 x 960) would take a window of twice that.
    Child c = Start({QUINTA_WINPROG, "--mute", "--script", "wait.txt"}, dir_, Env());
    EXPECT_EQ(WindowGeometry(display_), "640x480") << (damaged ? "damaged" : "clean");
    EXPECT_EQ(c.Wait(), 0);
    const std::string err = Slurp(dir_ / "err.txt");
    if (damaged) {
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_NE(err.find("quinta.conf: line "), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

// Alt+F12 held from the start runs the game's opening screens and the
// 13.6 s pause animation in a few seconds; Ctrl+Alt+S then takes the band
// into the drive's screenshots folder; the recording replays headless to the
// same screen, as if nothing had been sped up.
TEST_F(Display, FastForwardAndAScreenshotOfThePauseBandThatReplaysExactly) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to hold the keys";
  for (const char* d : {"live", "replay"}) {
    fs::create_directories(dir_ / d);
    for (const char* f : {"QUINTA.PCZ", "QUINTA.PFT"})
      fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / f, dir_ / d / f);
  }
  // Start picture, title, about, two rules pages; then the pause prompt.
  Write("play.txt", "key enter\nkey enter\nkey enter\nkey enter\nkey enter\nwait 500\nkey esc\n");
  auto xdo = [&](const std::string& args) {
    return std::system(("DISPLAY=" + display_ + " xdotool " + args).c_str());
  };
  Child c = Start({QUINTA_GAME, "--scale", "1", "--mute", "--drive", "live", "--script", "play.txt",
                   "--record", "rec.txt", "--final-shot", "live.png"},
                  dir_, Env());
  ASSERT_FALSE(WindowGeometry(display_).empty()) << Slurp(dir_ / "err.txt");
  ASSERT_EQ(xdo("mousemove 330 250 keydown alt+F12"), 0);
  // About 17 s of the game's time: without the key it would still be on
  // the title screens.
  std::this_thread::sleep_for(4s);
  xdo("keyup alt+F12 key ctrl+alt+s");
  std::this_thread::sleep_for(500ms);
  kill(c.pid, SIGTERM);
  ASSERT_EQ(c.Wait(10s), 0) << Slurp(dir_ / "err.txt");

  const auto live = quinta::host::ReadPng(dir_ / "live.png");
  const auto shot = quinta::host::ReadPng(dir_ / "live" / "screenshots" / "quinta-001.png");
  ASSERT_TRUE(live && shot) << Slurp(dir_ / "err.txt");
  ASSERT_EQ(live->height, 350);
  // The band's light magenta border, at its top left corner.
  EXPECT_EQ(At(*live, 147, 147), (std::array<uint8_t, 3>{0xFF, 0x55, 0xFF}));
  EXPECT_TRUE(shot->rgb == live->rgb) << "the screenshot is not of the band";
  const std::string err = Slurp(dir_ / "err.txt");
  EXPECT_NE(err.find("screenshots/quinta-001.png"), std::string::npos) << err;
  // Nothing in the folder the game was started in but what the test asked for.
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_TRUE(e.path().extension() != ".png" || e.path().filename() == "live.png") << e.path();
  ASSERT_EQ(RunChild({QUINTA_GAME, "--headless", "--drive", "replay", "--script", "rec.txt",
                      "--final-shot", "replay.png"},
                     dir_),
            0)
      << Slurp(dir_ / "err.txt");
  const auto replay = quinta::host::ReadPng(dir_ / "replay.png");
  ASSERT_TRUE(replay);
  EXPECT_TRUE(replay->rgb == live->rgb) << "the replay ends on another screen";
}

}  // namespace
