// The window on a real X server (a virtual one): what it shows, how it ends,
// and a live recording replayed headless to the same screen and files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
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

#include "host/window/view.h"
#include "machine/machine.h"
#include "tests/window/pattern.h"
#include "util/png.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quinta::util::RgbPicture;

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
  // The exit status, or -1 when it did not end in time (it is killed then,
  // unless `spare`).
  int Wait(std::chrono::milliseconds limit = 30s, bool spare = false) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int raw = 0;
      const pid_t r = waitpid(pid, &raw, WNOHANG);
      if (r == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      if (std::chrono::steady_clock::now() > end) {
        if (spare) return -1;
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
std::optional<RgbPicture> AwaitPng(const fs::path& p, std::chrono::milliseconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(p)) {
      std::this_thread::sleep_for(50ms);  // let the writer finish
      if (auto pic = quinta::util::ReadPng(p)) return pic;
    }
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

std::array<uint8_t, 3> At(const RgbPicture& p, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
  return {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
}

// Whether the frame has one colour in a square around (x, y), so that any
// rounding of the scaling lands on it.
bool Uniform(const RgbPicture& p, int x, int y, int r) {
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      const int sx = std::clamp(x + dx, 0, p.width - 1), sy = std::clamp(y + dy, 0, p.height - 1);
      if (At(p, sx, sy) != At(p, x, y)) return false;
    }
  return true;
}

// The block (left, top, width, height) of the server's screen against the
// machine's frame stretched over it: samples where the frame is one colour
// around. By default the block is the whole screen (the window fills it at
// scale 2).
struct Block {
  int left = 0, top = 0, width = 0, height = 0;
};
struct Samples {
  int compared = 0, differ = 0;
};
Samples Compare(const RgbPicture& screen, const RgbPicture& frame, Block b) {
  if (b.width == 0) b.width = screen.width, b.height = screen.height;
  Samples s;
  for (int y = 3; y < frame.height - 3; y += 7) {
    for (int x = 3; x < frame.width - 3; x += 11) {
      if (!Uniform(frame, x, y, 3)) continue;
      // The centre of the frame's pixel, stretched to 4:3 over the block.
      const int sx = b.left + static_cast<int>((x + 0.5) * b.width / frame.width);
      const int sy = b.top + static_cast<int>((y + 0.5) * b.height / frame.height);
      ++s.compared;
      if (sx >= screen.width || sy >= screen.height || At(screen, sx, sy) != At(frame, x, y))
        ++s.differ;
    }
  }
  return s;
}

// The 640 x 480 window of scale 1 in the middle of the 1280 x 960 screen.
constexpr Block kWindowAtScale1{320, 240, 640, 480};

int Threads(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return 0;
}

bool Alive(pid_t pid) {
  return waitpid(pid, nullptr, WNOHANG) == 0;
}

// A failed step ends the game too, which would else wait for ever.
struct Ender {
  pid_t pid;
  ~Ender() {
    if (Alive(pid)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

class Display : public ::testing::Test {
 protected:
  // Every test has a server of its own: nothing a test leaves on the screen
  // or in the server reaches the next one.
  void SetUp() override {
    // Named for the process too: two test runs may share the machine.
    dir_ = fs::path(::testing::TempDir()) /
           ("quinta_window_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (!OnPath("Xvfb")) GTEST_SKIP() << "no Xvfb: the window's tests need a virtual X server";
    // A server that dies at its start, or takes no client, is replaced by
    // one on a fresh number.
    for (int attempt = 0; attempt < 4 && display_.empty(); ++attempt) {
      if (!StartServer()) StopServer();
    }
    ASSERT_FALSE(display_.empty()) << "no virtual X server came up: " << Slurp(dir_ / "xvfb.log");
  }
  void TearDown() override {
    StopServer();
    if (!HasFailure() && !dir_.empty() && std::getenv("QUINTA_KEEP_TEST_FILES") == nullptr)
      fs::remove_all(dir_);
  }

  bool StartServer() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string log = (dir_ / "xvfb.log").string();
    server_ = fork();
    if (server_ == 0) {
      // A test killed on its time limit takes its server along.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(out, 1);
      dup2(out, 2);
      const std::string fd = std::to_string(fds[1]);
      // No reset when the last client leaves: a client that connects
      // meanwhile would be dropped.
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x960x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its number and then a newline: the pipe stays open
    // for the newline, which the server takes for a fatal error if it cannot
    // write (and another server may then start on the same number).
    std::string number;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[32];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos || server_ <= 0) return false;
    display_ = ":" + number.substr(0, number.find('\n'));
    // Ready to connect, as the number says; a first client proves it.
    for (const auto until = std::chrono::steady_clock::now() + 30s;
         std::chrono::steady_clock::now() < until;) {
      if (!Alive(server_)) break;
      if (std::system(("xwd -root -silent -display " + display_ + " >/dev/null 2>&1").c_str()) == 0)
        return Alive(server_);
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  // A small window manager on the server, for what only one does: frames,
  // full screen, the close button. False when there is none to start.
  bool StartWindowManager() {
    if (!OnPath("openbox") || !OnPath("xprop")) return false;
    wm_ = fork();
    if (wm_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const std::string log = (dir_ / "wm.log").string();
      const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      dup2(out, 1);
      dup2(out, 2);
      setenv("DISPLAY", display_.c_str(), 1);
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Up once it names itself on the root window.
    const std::string check =
        "xprop -display " + display_ + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q '#'";
    for (const auto until = std::chrono::steady_clock::now() + 30s;
         std::chrono::steady_clock::now() < until && Alive(wm_); std::this_thread::sleep_for(50ms))
      if (std::system(check.c_str()) == 0) return true;
    ADD_FAILURE() << "the window manager did not come up: " << Slurp(dir_ / "wm.log");
    return false;
  }
  void StopServer() {
    if (wm_ > 0) {
      kill(wm_, SIGTERM);
      waitpid(wm_, nullptr, 0);
    }
    wm_ = -1;
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    server_ = -1;
    display_.clear();
  }

  // Each test keeps its own remembered settings.
  // A game whose drive's table another game holds (for as long as the test
  // runs), once its window says it waits for it.
  void StartGameOnAHeldTable(Child& c, int& held) {
    fs::create_directories(dir_ / "drive");
    for (const char* f : {"QUINTA.PCZ", "QUINTA.PFT"})
      fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / f, dir_ / "drive" / f);
    const std::string table(360, '\0');
    std::ofstream(dir_ / "drive" / "QUINTA.HSC", std::ios::binary) << table;
    held = open((dir_ / "drive" / "QUINTA.HSC").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    c = Start({QUINTA_GAME, "--scale", "1", "--mute", "--drive", "drive", "--script",
               QUINTA_SOURCE_DIR "/tests/reliability/game_new.txt"},
              dir_, Env());
    // Bounded: a window that never says it waits fails here, not at the suite's limit.
    const int seen = std::system(("DISPLAY=" + display_ +
                                  " timeout 60 xdotool search --sync --onlyvisible --name "
                                  "'waiting for another game to save its scores' >/dev/null")
                                     .c_str());
    if (seen != 0) {
      kill(c.pid, SIGKILL);
      waitpid(c.pid, nullptr, 0);
    }
    ASSERT_EQ(seen, 0) << Slurp(dir_ / "err.txt");
  }

  std::vector<std::string> Env() const {
    // A run without --drive plays in the data home: this test's own.
    return {"DISPLAY=" + display_, "WAYLAND_DISPLAY",
            "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
            "XDG_DATA_HOME=" + (dir_ / "data").string()};
  }

  // The whole virtual screen as the X server shows it.
  std::optional<RgbPicture> ScreenOfServer(const std::string& name) {
    const fs::path file = dir_ / "screen" / name;
    fs::create_directories(file.parent_path());
    const std::string cmd =
        "xwd -root -silent -display " + display_ + " | convert xwd:- '" + file.string() + "'";
    if (std::system(cmd.c_str()) != 0) return std::nullopt;
    return quinta::util::ReadPng(file);
  }

  // The screen comes some frames after the program drew it, later on a busy
  // machine: it is read again until it shows the frame, or for a long while.
  void ExpectScreenShows(const RgbPicture& frame, const std::string& what, Block block = {},
                         std::chrono::milliseconds limit = 30s) {
    Samples s;
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
      const auto screen = ScreenOfServer(what + "-screen.png");
      ASSERT_TRUE(screen) << what << ": no picture of the server's screen";
      ASSERT_EQ(screen->width, 1280) << what;
      s = Compare(*screen, frame, block);
      if (s.differ == 0) break;
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < end);
    EXPECT_GT(s.compared, 100) << what;
    EXPECT_EQ(s.differ, 0) << what << ": " << s.differ << " of " << s.compared << " samples differ";
  }

  int Xdo(const std::string& args) const {
    return std::system(("DISPLAY=" + display_ + " xdotool " + args).c_str());
  }
  // Waits until the window titled QUINTA is on the screen, where keys reach it.
  bool AwaitWindow() const {
    return Xdo("search --sync --onlyvisible --name '^QUINTA$' >/dev/null") == 0;
  }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // The game's screens run headless from its start, each once it has
  // settled after the script lines of its step: the screens a live run with
  // the same inputs comes to.
  std::vector<RgbPicture> GameScreens(const std::vector<std::string>& steps) {
    const fs::path folder = dir_ / "screens";
    fs::create_directories(folder);
    for (const char* f : {"QUINTA.PCZ", "QUINTA.PFT"})
      fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / f, folder / f);
    std::string script;
    for (size_t i = 0; i < steps.size(); ++i)
      script += steps[i] + "wait 1500\nshot screen-" + std::to_string(i) + "\n";
    std::ofstream(folder / "script.txt") << script << "quit\n";
    const int status =
        RunChild({QUINTA_GAME, "--headless", "--drive", ".", "--script", "script.txt"}, folder);
    std::vector<RgbPicture> screens;
    for (size_t i = 0; i < steps.size() && status == 0; ++i)
      if (auto p = quinta::util::ReadPng(folder / ("screen-" + std::to_string(i) + ".png")))
        screens.push_back(std::move(*p));
    if (screens.size() != steps.size())
      ADD_FAILURE() << "the headless run gave no screens: " << Slurp(folder / "err.txt");
    return screens;
  }

  pid_t server_ = -1, wm_ = -1;
  std::string display_;
  fs::path dir_;
};

TEST_F(Display, ShowsEveryModeStretchedToTheWindowAndKeepsItsSize) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to press the keys";
  // Text, 320 x 200 in 4 colours, 640 x 350, 640 x 480, 320 x 200 in 256:
  // the next mode is asked for once the screen shows the one before.
  Child c = Start({QUINTA_WINPROG, "--scale", "2", "--mute", "/FRAMES"}, dir_, Env());
  const int widths[] = {720, 320, 640, 640, 320}, heights[] = {400, 200, 350, 480, 200};
  for (int i = 0; i < 5; ++i) {
    const std::string name = "m" + std::to_string(i);
    const auto frame = AwaitPng(dir_ / ("frame-" + std::to_string(i) + ".png"));
    ASSERT_TRUE(frame) << name << " never came; " << Slurp(dir_ / "err.txt");
    EXPECT_EQ(frame->width, widths[i]);
    EXPECT_EQ(frame->height, heights[i]);
    ExpectScreenShows(*frame, name);
    if (i == 0) {
      ASSERT_TRUE(AwaitWindow());
    }
    if (i < 4) {
      ASSERT_EQ(Xdo("key m"), 0);
    }
  }
  // Closed as a window is; a key sent just before the close can meet the
  // window gone in SDL's wake-up of its event wait, which Xlib takes for a
  // fatal error.
  kill(c.pid, SIGTERM);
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
  ExpectScreenShows(*frame, "title");
  // Closing the window (SDL takes SIGTERM as a close) ends the run with 0.
  kill(c.pid, SIGTERM);
  EXPECT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");
}

// A watched game says in the title the move it stands at, of how many, and
// the line that stopped it.
TEST_F(Display, AWatchedGameNamesItsMoveInTheTitle) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to read the title";
  fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / "QUINTA.PCZ", dir_ / "QUINTA.PCZ");
  fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / "QUINTA.PFT", dir_ / "QUINTA.PFT");
  // The best known game's first seven moves, the check of the second block
  // damaged: six are played, and the title then stays.
  Child c = Start(
      {QUINTA_GAME, "--scale", "2", "--mute", "--drive", ".", "--replay", "g=1yAq2BcREeU5GdAjGAW"},
      dir_, Env());
  EXPECT_EQ(std::system(("DISPLAY=" + display_ +
                         " timeout 60 xdotool search --sync --name"
                         " '^QUINTA - move 6 of 6: lien rompu au coup 7$' >/dev/null")
                            .c_str()),
            0)
      << Slurp(dir_ / "err.txt");
  kill(c.pid, SIGTERM);
  EXPECT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");
}

// The speaker through SDL audio, written to a file by SDL's disk driver:
// the program's 200 ms beep at 440 Hz, with soft edges; also after the
// silence that closes the device, which the beep opens again from its start.
TEST_F(Display, TheSpeakerPlaysItsToneForItsTime) {
  for (const char* before : {"300", "2500"}) {
    SCOPED_TRACE(std::string("beep after ") + before + " ms");
    Write("script.txt", std::string("wait ") + before + "\nkey b\nwait 800\nquit\n");
    std::vector<std::string> env = Env();
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=" + (dir_ / "sound.raw").string());
    fs::remove(dir_ / "sound.raw");
    ASSERT_EQ(RunChild({QUINTA_WINPROG, "--scale", "1", "--script", "script.txt"}, dir_, env), 0)
        << Slurp(dir_ / "err.txt");
    const std::string raw = Slurp(dir_ / "sound.raw");
    std::vector<float> samples(raw.size() / sizeof(float));
    std::memcpy(samples.data(), raw.data(), samples.size() * sizeof(float));
    const auto first = std::find_if(samples.begin(), samples.end(), [](float v) { return v != 0; });
    ASSERT_NE(first, samples.end()) << "no sound at all";
    const auto last =
        std::find_if(samples.rbegin(), samples.rend(), [](float v) { return v != 0; });
    const double seconds = static_cast<double>(last.base() - first) / 48000;
    // Played against the wall clock: a loaded machine (a sanitizer's tree
    // beside the other tests) may stretch it, never shorten it.
    EXPECT_GE(seconds, 0.2005 - 0.025);
    EXPECT_LE(seconds, 0.2005 + 0.075);
    int crossings = 0;
    for (auto it = first + 1; it != last.base(); ++it)
      if ((*it > 0) != (*(it - 1) > 0)) ++crossings;
    EXPECT_NEAR(crossings / 2.0 / seconds, 440, 5);
    EXPECT_LT(std::fabs(*first), 0.02f);  // ramped in, not a click
    EXPECT_LT(std::fabs(*last), 0.02f);
  }
}

// A second after the last tone the sound device closes, its thread with it:
// a silent game keeps nothing awake.
TEST_F(Display, TheSoundDeviceClosesWhenTheSpeakerIsSilent) {
  Write("script.txt", "wait 5000\nquit\n");
  std::vector<std::string> env = Env();
  env.push_back("SDL_AUDIODRIVER=disk");
  env.push_back("SDL_DISKAUDIOFILE=" + (dir_ / "sound.raw").string());
  Child c = Start({QUINTA_WINPROG, "--scale", "1", "--script", "script.txt"}, dir_, env);
  for (int i = 0; i < 100 && !fs::exists(dir_ / "sound.raw"); ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(fs::exists(dir_ / "sound.raw")) << Slurp(dir_ / "err.txt");
  // Counted against the threads while it plays (a sanitizer may run one of
  // its own beside them): the most seen over the half second after the
  // device made its file, then awaited to fall, as a loaded machine is slow.
  int playing = 0;
  for (int i = 0; i < 50; ++i) {
    playing = std::max(playing, Threads(c.pid));
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_GE(playing, 2) << "the device plays on a thread of its own";
  int after = playing;
  for (int i = 0; i < 400 && after >= playing; ++i) {
    std::this_thread::sleep_for(10ms);
    after = Threads(c.pid);
  }
  EXPECT_EQ(after, playing - 1) << "the device is still open";
  EXPECT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");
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
  // A display that is set but does not open is named.
  EXPECT_EQ(RunChild({QUINTA_WINPROG}, dir_, {"DISPLAY=:987", "WAYLAND_DISPLAY"}), 69);
  const std::string err = Slurp(dir_ / "err.txt");
  EXPECT_NE(err.find("the display :987 could not be opened"), std::string::npos) << err;
}

// A window of another shape than 4:3: the picture keeps 4:3 at the full
// height, centred, and black bars fill the sides.
TEST_F(Display, AWideWindowShowsTheScreenAtFourToThreeBetweenBars) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to resize the window";
  fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / "QUINTA.PCZ", dir_ / "QUINTA.PCZ");
  fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / "QUINTA.PFT", dir_ / "QUINTA.PFT");
  Write("script.txt", "wait 1500\nkey enter\nwait 1500\nshot title\n");
  Child c = Start({QUINTA_GAME, "--scale", "1", "--mute", "--script", "script.txt"}, dir_, Env());
  ASSERT_TRUE(AwaitWindow()) << Slurp(dir_ / "err.txt");
  const std::string window = "search --sync --onlyvisible --name '^QUINTA$' ";
  ASSERT_EQ(Xdo(window + "windowmove --sync 0 0"), 0);
  ASSERT_EQ(Xdo(window + "windowsize --sync 1280 720"), 0);
  const auto frame = AwaitPng(dir_ / "title.png");
  ASSERT_TRUE(frame) << Slurp(dir_ / "err.txt");
  // 960 x 720 in the middle of 1280 x 720: bars of 160 on each side.
  ExpectScreenShows(*frame, "title between bars", {160, 0, 960, 720});
  const auto screen = ScreenOfServer("screen.png");
  ASSERT_TRUE(screen);
  long notBlack = 0;
  for (int y = 0; y < 720; y += 3)
    for (int x : {0, 80, 158, 1121, 1200, 1279})
      notBlack += At(*screen, x, y) != std::array<uint8_t, 3>{};
  EXPECT_EQ(notBlack, 0) << "the bars are not black";
  kill(c.pid, SIGTERM);
  EXPECT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");
}

// The keypad's keys sent to the X server reach the game as the keys they
// stand for, by Num Lock (xdotool sets it for a digit): the recording names
// them.
TEST_F(Display, KeypadKeysComeAsTheKeysTheyStandFor) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to press the keys";
  const std::vector<RgbPicture> title = GameScreens({"key enter\n"});
  ASSERT_EQ(title.size(), 1u);
  for (const char* f : {"QUINTA.PCZ", "QUINTA.PFT"})
    fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / f, dir_ / f);
  ASSERT_EQ(Xdo("mousemove 0 0"), 0);  // off the window, as in the headless run
  Child c = Start({QUINTA_GAME, "--scale", "1", "--mute", "--record", "rec.txt"}, dir_, Env());
  ASSERT_TRUE(AwaitWindow()) << Slurp(dir_ / "err.txt");
  ASSERT_EQ(Xdo("search --onlyvisible --name '^QUINTA$' windowfocus --sync"), 0);
  // The start picture drops every key but Enter, Esc and Space.
  for (const char* key : {"KP_Up", "KP_Down", "KP_Left", "KP_Right", "KP_Home", "KP_End", "KP_8",
                          "KP_0", "KP_5", "KP_Enter"})
    ASSERT_EQ(Xdo(std::string("key ") + key), 0);
  // The title on the screen: the window has taken the last key, and so all.
  ExpectScreenShows(title[0], "title", kWindowAtScale1);
  kill(c.pid, SIGTERM);
  ASSERT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");
  std::string keys;
  std::istringstream rec(Slurp(dir_ / "rec.txt"));
  for (std::string line; std::getline(rec, line);)
    if (line.rfind("key ", 0) == 0) keys += line.substr(4) + " ";
  EXPECT_EQ(keys, "up down left right home end 8 0 5 enter ") << Slurp(dir_ / "rec.txt");
}

// Keys and clicks of a "player" (sent to the X server) through the title
// screens and the first five lines of a game; the recording, replayed
// headless, must end on the same screen with the same files. Each input
// waits for the screen to show what the one before led to, as a player
// does: a screen that starts on a key drops the keys typed ahead.
TEST_F(Display, ALiveRecordingReplaysToTheSameScreenAndFiles) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to play the game with";
  // Start picture, title, about, two rules pages; then five cells of the
  // board (640 x 350, shown 640 x 480), at their centres on the mouse
  // driver's screen.
  const int cells[][2] = {{3, 7}, {3, 10}, {4, 6}, {5, 8}, {5, 9}};
  std::vector<std::string> steps(5, "key enter\n");
  for (const auto& cell : cells)
    steps.push_back("click " + std::to_string(24 * cell[0] + 30) + " " +
                    std::to_string(18 * cell[1] + 22) + " left\n");
  const std::vector<RgbPicture> screens = GameScreens(steps);
  ASSERT_EQ(screens.size(), steps.size());
  for (const char* d : {"live", "replay"}) {
    fs::create_directories(dir_ / d);
    for (const char* f : {"QUINTA.PCZ", "QUINTA.PFT"})
      fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / f, dir_ / d / f);
  }
  // Keys go to the window while the pointer stays off it, where the
  // headless run has none.
  ASSERT_EQ(Xdo("mousemove 0 0"), 0);
  Child c = Start({QUINTA_GAME, "--scale", "1", "--mute", "--drive", "live", "--record", "rec.txt",
                   "--final-shot", "live.png"},
                  dir_, Env());
  ASSERT_TRUE(AwaitWindow()) << Slurp(dir_ / "err.txt");
  ASSERT_EQ(Xdo("search --onlyvisible --name '^QUINTA$' windowfocus --sync"), 0);
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i < 5) {
      ASSERT_EQ(Xdo("key Return"), 0);
    } else {
      // The 640 x 480 window sits in the middle of the 1280 x 960 screen.
      // The first window row of the driver's row.
      const auto& cell = cells[i - 5];
      const int y = ((18 * cell[1] + 22) * 480 + 349) / 350;
      ASSERT_EQ(Xdo("mousemove " + std::to_string(320 + 24 * cell[0] + 30) + " " +
                    std::to_string(240 + y) + " click 1"),
                0);
    }
    ExpectScreenShows(screens[i], "step " + std::to_string(i), kWindowAtScale1);
    if (HasFailure()) break;
  }
  kill(c.pid, SIGTERM);
  ASSERT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");
  ASSERT_FALSE(HasFailure());

  const std::string rec = Slurp(dir_ / "rec.txt");
  EXPECT_NE(rec.find("key enter"), std::string::npos) << rec;
  // Window pixels came back as the board's own coordinates, as clicks.
  for (size_t i = 5; i < steps.size(); ++i) EXPECT_NE(rec.find(steps[i]), std::string::npos) << rec;
  EXPECT_NE(rec.find("wait "), std::string::npos) << rec;
  EXPECT_EQ(rec.substr(rec.size() - 5), "quit\n") << rec;

  ASSERT_EQ(RunChild({QUINTA_GAME, "--headless", "--drive", "replay", "--script", "rec.txt",
                      "--final-shot", "replay.png"},
                     dir_),
            0)
      << Slurp(dir_ / "err.txt");
  const auto live = quinta::util::ReadPng(dir_ / "live.png");
  const auto replay = quinta::util::ReadPng(dir_ / "replay.png");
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

// --scale 0, the default said aloud: with no size remembered, the largest
// that fits the desktop (1280 x 960, twice 640 x 480).
TEST_F(Display, ScaleZeroOpensTheLargestWindowThatFits) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to measure the window with";
  Write("wait.txt", "wait 1500\nquit\n");
  Child c =
      Start({QUINTA_WINPROG, "--drive", ".", "--scale", "0", "--mute", "--script", "wait.txt"},
            dir_, Env());
  EXPECT_EQ(WindowGeometry(display_), "1280x960") << Slurp(dir_ / "err.txt");
  EXPECT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");
  EXPECT_EQ(Slurp(dir_ / "err.txt"), "");
}

// What the window remembers starts the next run that way: the size, the
// scaling, the renderer and the language chosen on the command line, full screen and mute
// toggled by their keys; --mute and --fullscreen hold for their run only.
TEST_F(Display, EachRememberedSettingStartsTheNextRunAndTheOthersDoNot) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to press the keys";
  const fs::path conf = dir_ / "config" / "quinta" / "quinta.conf";
  auto remembered = [&](const char* line) { return Slurp(conf).find(line) != std::string::npos; };
  std::vector<std::string> env = Env();
  env.push_back("SDL_AUDIODRIVER=disk");
  env.push_back("SDL_DISKAUDIOFILE=" + (dir_ / "sound.raw").string());
  const std::vector<std::string> ega = {QUINTA_WINPROG, "/MODE=10", "/FRAMES"};
  auto with = [&](std::vector<std::string> options) {
    std::vector<std::string> args = {ega[0]};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), ega.begin() + 1, ega.end());
    return args;
  };
  Write("quit.txt", "wait 2500\nquit\n");

  // 1. Chosen on the command line.
  ASSERT_EQ(RunChild(with({"--scale", "1", "--scaling", "integer", "--renderer", "accelerated",
                           "--lang", "EN", "--mute", "--fullscreen", "--script", "quit.txt"}),
                     dir_, env),
            0)
      << Slurp(dir_ / "err.txt");
  EXPECT_EQ(Slurp(dir_ / "args.txt"), "/EN /MODE=10 /FRAMES");
  for (const char* line : {"size = 640x480\n", "scaling = integer\n", "renderer = accelerated\n",
                           "fullscreen = no\n", "mute = no\n", "language = en\n"})
    EXPECT_TRUE(remembered(line)) << line << " not in\n" << Slurp(conf);

  // 2. The next run starts that way, with sound and in a window; the keys
  // toggle full screen and mute, which is remembered.
  fs::remove(dir_ / "sound.raw");
  fs::remove(dir_ / "frame-0.png");
  Write("keys.txt", "wait 6000\nquit\n");
  Child c = Start(with({"--script", "keys.txt"}), dir_, env);
  const auto frame = AwaitPng(dir_ / "frame-0.png");
  ASSERT_TRUE(frame) << Slurp(dir_ / "err.txt");
  EXPECT_EQ(WindowGeometry(display_), "640x480");
  // No whole blocks keep 640 x 350 near 4:3 in 640 x 480: the whole window.
  ExpectScreenShows(*frame, "integer", kWindowAtScale1);
  EXPECT_GT(Threads(c.pid), 2) << "the accelerated renderer's driver has threads of its own";
  EXPECT_TRUE(fs::exists(dir_ / "sound.raw")) << "not muted: the sound device opened";
  // Full screen is remembered only where a window manager grants it.
  ASSERT_TRUE(StartWindowManager());
  ASSERT_EQ(Xdo("search --onlyvisible --name '^QUINTA$' windowfocus --sync key alt+Return "
                "key ctrl+alt+m"),
            0);
  EXPECT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");
  EXPECT_EQ(Slurp(dir_ / "args.txt"), "/EN /MODE=10 /FRAMES") << "the language remembered";
  for (const char* line : {"fullscreen = yes\n", "mute = yes\n", "scaling = integer\n"})
    EXPECT_TRUE(remembered(line)) << line << " not in\n" << Slurp(conf);

  // 3. Muted from the start: no device opens; the options win over what is
  // remembered, and are remembered in turn.
  fs::remove(dir_ / "sound.raw");
  fs::remove(dir_ / "frame-0.png");
  c = Start(
      with({"--scaling", "fit", "--renderer", "software", "--lang", "fr", "--script", "keys.txt"}),
      dir_, env);
  const auto again = AwaitPng(dir_ / "frame-0.png");
  ASSERT_TRUE(again) << Slurp(dir_ / "err.txt");
  EXPECT_EQ(Threads(c.pid), 1) << "the software renderer needs no thread";
  EXPECT_FALSE(fs::exists(dir_ / "sound.raw")) << "muted: no sound device";
  EXPECT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");
  EXPECT_EQ(Slurp(dir_ / "args.txt"), "/FR /MODE=10 /FRAMES");
  for (const char* line :
       {"scaling = fit\n", "renderer = software\n", "mute = yes\n", "language = fr\n"})
    EXPECT_TRUE(remembered(line)) << line << " not in\n" << Slurp(conf);
}

// Machine time against the wall clock, from the frames the window logs
// while the start picture cycles its colours: 8 times as fast while Alt+F12
// is held, as fast before and after.
TEST_F(Display, FastForwardRunsMachineTimeEightTimesTheWallClock) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to hold the key";
  for (const char* f : {"QUINTA.PCZ", "QUINTA.PFT"})
    fs::copy_file(fs::path(QUINTA_SOURCE_DIR) / "data" / f, dir_ / f);
  std::vector<std::string> env = Env();
  env.push_back("QUINTA_FRAME_LOG=" + (dir_ / "frames.txt").string());
  ASSERT_EQ(Xdo("mousemove 0 0"), 0);
  Child c = Start({QUINTA_GAME, "--scale", "1", "--mute", "--drive", "."}, dir_, env);
  ASSERT_TRUE(AwaitWindow()) << Slurp(dir_ / "err.txt");
  ASSERT_EQ(Xdo("search --onlyvisible --name '^QUINTA$' windowfocus --sync"), 0);
  auto wallUs = [] {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  std::this_thread::sleep_for(1500ms);
  const int64_t down = wallUs();
  ASSERT_EQ(Xdo("keydown alt+F12"), 0);
  std::this_thread::sleep_for(2500ms);
  ASSERT_EQ(Xdo("keyup alt+F12"), 0);
  const int64_t up = wallUs();
  std::this_thread::sleep_for(1500ms);
  kill(c.pid, SIGTERM);
  ASSERT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");

  // The rate over the frames of a stretch of wall time, its edges left out
  // (the key's way to the window and back takes some milliseconds).
  struct Frame {
    int64_t wall, machine;
  };
  std::vector<Frame> frames;
  std::istringstream log(Slurp(dir_ / "frames.txt"));
  for (std::string line; std::getline(log, line);) {
    std::istringstream words(line);
    Frame f;
    std::string mode, digest;
    if (words >> f.wall >> mode >> digest >> f.machine) frames.push_back(f);
  }
  auto rate = [&](int64_t from, int64_t to) {
    const Frame* a = nullptr;
    const Frame* b = nullptr;
    for (const Frame& f : frames) {
      if (f.wall < from || f.wall > to) continue;
      if (a == nullptr) a = &f;
      b = &f;
    }
    if (a == nullptr || b == a || b->wall - a->wall < 300000) return 0.0;
    return double(b->machine - a->machine) / double(b->wall - a->wall);
  };
  EXPECT_NEAR(rate(down - 1000000, down), 1, 0.15);
  // A loaded machine may fall behind the eightfold pace, never pass it.
  const double held = rate(down + 400000, up - 400000);
  EXPECT_GE(held, 6.0);
  EXPECT_LE(held, 8.8);
  EXPECT_NEAR(rate(up + 300000, up + 1300000), 1, 0.15);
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
  const std::string play =
      "key enter\nkey enter\nkey enter\nkey enter\nkey enter\nwait 500\nkey esc\n";
  Write("play.txt", play);
  const std::vector<RgbPicture> band = GameScreens({play + "wait 20000\n"});
  ASSERT_EQ(band.size(), 1u);
  ASSERT_EQ(Xdo("mousemove 0 0"), 0);  // off the window, as in the headless run
  Child c = Start({QUINTA_GAME, "--scale", "1", "--mute", "--drive", "live", "--script", "play.txt",
                   "--record", "rec.txt", "--final-shot", "live.png"},
                  dir_, Env());
  ASSERT_TRUE(AwaitWindow()) << Slurp(dir_ / "err.txt");
  ASSERT_EQ(Xdo("search --onlyvisible --name '^QUINTA$' windowfocus --sync keydown alt+F12"), 0);
  // The band comes after about 17 s of the game's time, which machine time
  // never runs ahead of the wall clock to reach: within 12 s it was sped up.
  ExpectScreenShows(band[0], "band", kWindowAtScale1, 12s);
  ASSERT_EQ(Xdo("keyup alt+F12 key ctrl+alt+s"), 0);
  ASSERT_TRUE(AwaitPng(dir_ / "live" / "screenshots" / "quinta-001.png", 30s))
      << Slurp(dir_ / "err.txt");
  kill(c.pid, SIGTERM);
  ASSERT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");

  const auto live = quinta::util::ReadPng(dir_ / "live.png");
  const auto shot = quinta::util::ReadPng(dir_ / "live" / "screenshots" / "quinta-001.png");
  ASSERT_TRUE(live && shot) << Slurp(dir_ / "err.txt");
  ASSERT_EQ(live->height, 350);
  // The band's light magenta border, at its top left corner.
  EXPECT_EQ(At(*live, 147, 147), (std::array<uint8_t, 3>{0xFF, 0x55, 0xFF}));
  // The screenshot is the band as the window shows it, at 4:3.
  EXPECT_EQ(shot->width, 640);
  EXPECT_EQ(shot->height, 480);
  EXPECT_TRUE(shot->rgb == quinta::host::window::AsSeen(*live).rgb)
      << "the screenshot is not of the band";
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
  const auto replay = quinta::util::ReadPng(dir_ / "replay.png");
  ASSERT_TRUE(replay);
  EXPECT_TRUE(replay->rgb == live->rgb) << "the replay ends on another screen";
}

// While the game waits for another game's hold on the table, the window
// says so in its title, draws, answers its keys and can be closed: the run
// then ends with the table untouched and the player told.
TEST_F(Display, TheWindowAnswersWhileTheGameWaitsToSaveItsScores) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to press the keys";
  Child c;
  int held = -1;
  StartGameOnAHeldTable(c, held);
  if (HasFatalFailure()) return;
  Ender ender{c.pid};
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_EQ(Xdo("search --onlyvisible --name '^QUINTA' windowfocus --sync key ctrl+alt+s"), 0);
  ASSERT_TRUE(AwaitPng(dir_ / "drive" / "screenshots" / "quinta-001.png", 5s))
      << Slurp(dir_ / "err.txt");
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s) << "the key was answered late";
  EXPECT_TRUE(Alive(c.pid));
  kill(c.pid, SIGTERM);
  EXPECT_EQ(c.Wait(), 74) << Slurp(dir_ / "err.txt");
  const std::string err = Slurp(dir_ / "err.txt");
  EXPECT_NE(err.find("the high scores were not saved: drive/QUINTA.HSC"), std::string::npos) << err;
  EXPECT_EQ(Slurp(dir_ / "drive" / "QUINTA.HSC"), std::string(360, '\0')) << "the table changed";
  close(held);
}

// Ctrl+Alt+S never replaces what is there (numbering skips every entry),
// and writes into no screenshots folder that is a link.
TEST_F(Display, ScreenshotsSkipEveryEntryAndNoLinkedFolder) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to press the keys";
  const fs::path shots = dir_ / "drive" / "screenshots", outside = dir_ / "outside";
  fs::create_directories(shots);
  fs::create_directories(outside);
  std::ofstream(outside / "kept.png") << "keep";
  fs::create_symlink(outside / "kept.png", shots / "quinta-001.png");
  fs::create_symlink(outside / "made.png", shots / "quinta-002.png");
  ASSERT_EQ(mkfifo((shots / "quinta-003.png").c_str(), 0644), 0);
  fs::create_directory(shots / "quinta-004.png");
  std::ofstream(shots / "quinta-005.png") << "an earlier one";
  Write("script.txt", "wait 300\n");
  Child c = Start({QUINTA_WINPROG, "--scale", "1", "--mute", "--drive", "drive"}, dir_, Env());
  ASSERT_TRUE(AwaitWindow()) << Slurp(dir_ / "err.txt");
  ASSERT_EQ(Xdo("search --onlyvisible --name '^QUINTA$' windowfocus --sync key ctrl+alt+s"), 0);
  ASSERT_TRUE(AwaitPng(shots / "quinta-006.png", 10s)) << Slurp(dir_ / "err.txt");
  EXPECT_EQ(Slurp(outside / "kept.png"), "keep");
  EXPECT_FALSE(fs::exists(outside / "made.png"));
  EXPECT_EQ(Slurp(shots / "quinta-005.png"), "an earlier one");
  EXPECT_TRUE(fs::is_directory(shots / "quinta-004.png"));
  // The folder made a link to another: refused, in one line naming it.
  fs::rename(shots, dir_ / "drive" / "old-shots");
  fs::create_symlink(outside, shots);
  ASSERT_EQ(Xdo("search --onlyvisible --name '^QUINTA' windowfocus --sync key ctrl+alt+s"), 0);
  std::string err;
  for (int i = 0; i < 100 && err.find("is a link") == std::string::npos; ++i) {
    std::this_thread::sleep_for(50ms);
    err = Slurp(dir_ / "err.txt");
  }
  EXPECT_NE(err.find("screenshot not written: drive/screenshots: is a link"), std::string::npos)
      << err;
  kill(c.pid, SIGTERM);
  EXPECT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");
  for (const auto& e : fs::directory_iterator(outside)) EXPECT_EQ(e.path().filename(), "kept.png");
}

}  // namespace

// Where the window is on the screen, as the X server has it (xdotool's
// position counts a window manager's frame twice).
Block WindowBlock(const std::string& display) {
  const std::string cmd = "export DISPLAY=" + display +
                          "; xwininfo -id $(timeout 10 xdotool search --sync --onlyvisible --name "
                          "'^QUINTA' | head -n1) 2>/dev/null";
  Block b;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[128];
    while (fgets(buf, sizeof buf, p) != nullptr) {
      int v = 0;
      if (std::sscanf(buf, " Absolute upper-left X: %d", &v) == 1) b.left = v;
      if (std::sscanf(buf, " Absolute upper-left Y: %d", &v) == 1) b.top = v;
      if (std::sscanf(buf, " Width: %d", &v) == 1) b.width = v;
      if (std::sscanf(buf, " Height: %d", &v) == 1) b.height = v;
    }
    pclose(p);
  }
  return b;
}

// Full screen is the desktop's to grant. Refused (no window manager) the
// window stays as it is and shows the whole picture in it, and neither full
// screen nor the desktop's size is remembered; granted, the picture fills
// the screen and full screen is remembered.
TEST_F(Display, FullScreenGrantedOrRefusedShowsTheWholePictureAndRemembersOnlyWhatWas) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to press the keys";
  const fs::path conf = dir_ / "config" / "quinta" / "quinta.conf";
  const std::vector<std::string> ega = {QUINTA_WINPROG, "--mute",   "--script",
                                        "keys.txt",     "/MODE=12", "/FRAMES"};
  Write("keys.txt", "wait 8000\nquit\n");
  auto press = [&](const char* keys) {
    return Xdo(std::string("search --onlyvisible --name '^QUINTA$' windowfocus --sync key ") +
               keys);
  };

  // Refused twice: at the start and by the key.
  Child c = Start({ega[0], ega[1], "--scale", "1", "--fullscreen", ega[2], ega[3], ega[4], ega[5]},
                  dir_, Env());
  auto frame = AwaitPng(dir_ / "frame-0.png");
  ASSERT_TRUE(frame) << Slurp(dir_ / "err.txt");
  ASSERT_TRUE(AwaitWindow());
  EXPECT_EQ(WindowGeometry(display_), "640x480");
  ExpectScreenShows(*frame, "refused at the start", kWindowAtScale1);
  std::this_thread::sleep_for(1500ms);  // the desktop's time to grant it
  ASSERT_EQ(press("alt+Return"), 0);
  std::this_thread::sleep_for(2000ms);
  EXPECT_EQ(WindowGeometry(display_), "640x480");
  ExpectScreenShows(*frame, "refused by the key", kWindowAtScale1);
  EXPECT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");
  const std::string err = Slurp(dir_ / "err.txt");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  EXPECT_NE(err.find("did not make the window full screen"), std::string::npos) << err;
  for (const char* line : {"size = 640x480\n", "fullscreen = no\n"})
    EXPECT_NE(Slurp(conf).find(line), std::string::npos) << line << " not in\n" << Slurp(conf);

  // Granted: the picture fills the screen, and full screen is remembered;
  // back in the window, the window's own size stays remembered.
  ASSERT_TRUE(StartWindowManager());
  fs::remove(dir_ / "frame-0.png");
  c = Start(ega, dir_, Env());
  frame = AwaitPng(dir_ / "frame-0.png");
  ASSERT_TRUE(frame) << Slurp(dir_ / "err.txt");
  ASSERT_TRUE(AwaitWindow());
  ASSERT_EQ(press("alt+Return"), 0);
  ExpectScreenShows(*frame, "granted");
  for (const auto until = std::chrono::steady_clock::now() + 5s;
       Slurp(conf).find("fullscreen = yes\n") == std::string::npos &&
       std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(Slurp(conf).find("fullscreen = yes\n"), std::string::npos) << Slurp(conf);
  ASSERT_EQ(press("alt+Return"), 0);
  EXPECT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");
  EXPECT_EQ(Slurp(dir_ / "err.txt"), "");
  for (const char* line : {"size = 640x480\n", "fullscreen = no\n"})
    EXPECT_NE(Slurp(conf).find(line), std::string::npos) << line << " not in\n" << Slurp(conf);
}

// With its frame the desktop's size (1280 x 960) would pass the screen's
// edge: once the window manager tells the frame the window takes the next
// step down, and shows the whole picture there.
TEST_F(Display, AWindowThatWithItsFrameWouldPassTheEdgeShrinksToTheNextStep) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to measure the window with";
  ASSERT_TRUE(StartWindowManager());
  Write("keys.txt", "wait 10000\nquit\n");
  Child c =
      Start({QUINTA_WINPROG, "--mute", "--script", "keys.txt", "/MODE=12", "/FRAMES"}, dir_, Env());
  const auto frame = AwaitPng(dir_ / "frame-0.png");
  ASSERT_TRUE(frame) << Slurp(dir_ / "err.txt");
  std::string size;
  for (const auto until = std::chrono::steady_clock::now() + 5s;
       (size = WindowGeometry(display_)) != "960x720" && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(size, "960x720");
  const Block b = WindowBlock(display_);
  EXPECT_EQ(b.width, 960) << b.left << "," << b.top;
  ExpectScreenShows(*frame, "shrunk", b);
  EXPECT_EQ(c.Wait(), 0) << Slurp(dir_ / "err.txt");
}

// Closed by its window manager while the game waits for another game to
// save: the run ends with the table untouched and the player told (74).
TEST_F(Display, TheWindowClosedDuringTheWaitToSaveLeavesTheTableAsItWas) {
  if (!OnPath("xdotool")) GTEST_SKIP() << "no xdotool to press the keys";
  ASSERT_TRUE(StartWindowManager());
  Child c;
  int held = -1;
  StartGameOnAHeldTable(c, held);
  if (HasFatalFailure()) return;
  Ender ender{c.pid};
  // The window manager's close (Alt+F4), asked again should a key go astray.
  int status = -1;
  for (int i = 0; i < 10 && status < 0; ++i) {
    Xdo("search --onlyvisible --name '^QUINTA' windowfocus --sync key alt+F4");
    status = c.Wait(1s, true);
  }
  EXPECT_EQ(status, 74) << Slurp(dir_ / "err.txt");
  const std::string err = Slurp(dir_ / "err.txt");
  EXPECT_NE(err.find("the high scores were not saved: drive/QUINTA.HSC"), std::string::npos) << err;
  EXPECT_EQ(Slurp(dir_ / "drive" / "QUINTA.HSC"), std::string(360, '\0')) << "the table changed";
  close(held);
}
