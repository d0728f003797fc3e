#include "host/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "host/clock.h"
#include "util/printable.h"

namespace quinta::host {

namespace {

// Host options that take a value: "--opt VALUE" keeps VALUE with the option
// even when it does not start with "--".
const std::set<std::string, std::less<>> kValueOptions = {
    "--script",  "--shots", "--sound-log", "--screen-dump", "--final-shot",
    "--adapter", "--drive", "--cwd",       "--idle-limit",  "--input-gap",
    "--record",  "--speed", "--scale",     "--renderer",    "--scaling"};

const std::map<std::string, machine::Adapter> kAdapters = {
    {"vga", machine::Adapter::Vga},   {"ega", machine::Adapter::Ega},
    {"cga", machine::Adapter::Cga},   {"hercules", machine::Adapter::Hercules},
    {"mcga", machine::Adapter::Mcga}, {"none", machine::Adapter::None}};

// What a real use needs of every number, and no more: no accepted value can
// make a run last for hours or the machine's time overflow.
struct Range {
  double least, most;
  bool whole;
  const char* what;
};
const std::map<std::string, Range, std::less<>> kRanges = {
    {"--idle-limit", {1, 3'600'000, true, "a whole number of milliseconds"}},
    {"--input-gap", {0, 60'000, true, "a whole number of milliseconds"}},
    {"--speed", {1.0 / 16, 64, false, "a factor"}},
    {"--scale", {0, 16, true, "a whole number"}},
};

CLI::Validator InRange(const std::string& option) {
  const Range r = kRanges.at(option);
  return CLI::Validator(
      [r](std::string& s) -> std::string {
        // strtod, not from_chars: the browser build's library has no
        // floating-point from_chars.
        char* end = nullptr;
        const double v = s.empty() || std::isspace(static_cast<unsigned char>(s[0]))
                             ? 0
                             : std::strtod(s.c_str(), &end);
        const bool number = end == s.data() + s.size() && std::isfinite(v);
        if (number && v >= r.least && v <= r.most && (!r.whole || v == std::floor(v))) return {};
        std::ostringstream says;
        says.precision(12);
        says << "wants " << r.what << " from " << r.least << " to " << r.most << ", not '"
             << util::Printable(s, 40) << "'";
        return says.str();
      },
      "");
}

int Bad(const std::string& message) {
  std::fprintf(stderr, "quinta: %s\n", util::Printable(message, 300).c_str());
  return 64;
}

#ifndef QUINTA_INSTALL_DATADIR
#define QUINTA_INSTALL_DATADIR "/usr/share/games/quinta"
#endif
#ifndef QUINTA_DATA_FROM_PROGRAM
#define QUINTA_DATA_FROM_PROGRAM "../share/games/quinta"
#endif

// The player's own folder, which becomes drive C: when --drive is not given:
// $XDG_DATA_HOME/quinta, else ~/.local/share/quinta.
std::optional<std::filesystem::path> UserFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "quinta";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "quinta";
  }
  return std::nullopt;
}

// Where the game's own pictures lie: beside an installed program
// (prefix/share/games/quinta, whatever the prefix), the configured place, and
// the build folder, which holds copies of them.
std::vector<std::filesystem::path> InstalledDataFolders() {
  std::vector<std::filesystem::path> folders;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) folders.push_back((exe.parent_path() / QUINTA_DATA_FROM_PROGRAM).lexically_normal());
  folders.emplace_back(QUINTA_INSTALL_DATADIR);
  if (!ec) folders.push_back(exe.parent_path());
  return folders;
}

// Whether the DOS path names a folder of the drive, its names matched
// without regard to case as the machine matches them.
bool DriveHasFolder(const std::filesystem::path& drive, std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    if (path[0] != 'c' && path[0] != 'C') return false;
    path.remove_prefix(2);
  }
  auto same = [](std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::toupper(static_cast<unsigned char>(x)) ==
             std::toupper(static_cast<unsigned char>(y));
    });
  };
  std::vector<std::filesystem::path> folders{drive};
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '\\' && path[i] != '/') continue;
    const std::string_view name = path.substr(start, i - start);
    start = i + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (folders.size() > 1) folders.pop_back();  // never above the root
      continue;
    }
    std::error_code ec;
    std::optional<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(folders.back(), ec), end; !ec && it != end;
         it.increment(ec)) {
      if (same(it->path().filename().string(), name) && it->is_directory(ec)) found = it->path();
    }
    if (!found) return false;
    folders.push_back(*found);
  }
  return true;
}

}  // namespace

namespace {

// Options whose value is a string until it is checked and given a type.
struct Raw {
  std::string script, soundLog, screenDump, finalShot, record, adapter = "vga";
  bool noMouse = false;
};

// Everything that does not start with "--", and all after a lone "--", goes
// to the program; the rest, with argv[0] first, to CLI11.
std::vector<std::string> SplitArguments(int argc, char** argv, Options& o) {
  std::vector<std::string> hostArgs{argc > 0 ? argv[0] : "quinta"};
  bool programOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (!programOnly && a == "-h") {
      hostArgs.push_back(a);
    } else if (programOnly || a.rfind("--", 0) != 0) {
      o.programArgs.push_back(a);
    } else if (a == "--") {
      programOnly = true;
    } else {
      hostArgs.push_back(a);
      if (a.find('=') == std::string::npos && kValueOptions.count(a) && i + 1 < argc) {
        hostArgs.push_back(argv[++i]);
      }
    }
  }

  return hostArgs;
}

void DefineOptions(CLI::App& app, Options& o, Raw& raw, std::string_view gameVersion) {
  std::string version = "quinta " QUINTA_VERSION;
  if (!gameVersion.empty()) version += " (the game's version " + std::string(gameVersion) + ")";
  app.set_version_flag("--version", version);
  app.footer(
      "Program arguments: /EGA or /VGA (the title and rules screens in 640 x 350 or\n"
      "640 x 480), /CGA, /FR (French rules), /GR (the Greek rules page), /S (no sound),\n"
      "/? (end at once).\n"
      "Without --drive the game plays in $XDG_DATA_HOME/quinta (~/.local/share/quinta),\n"
      "where the high scores are kept.\n"
      "Window keys: Alt+Enter full screen, Ctrl+Alt+S screenshot (into the drive's\n"
      "screenshots folder), Alt+F12 held: fast-forward (8 times), Ctrl+Alt+M mute.\n"
      "The window remembers its size and settings in $XDG_CONFIG_HOME/quinta/quinta.conf\n"
      "(~/.config/quinta/quinta.conf); the options override them for one run.\n"
      "Exit status: 0 after a normal end, or the program's own (3 after a quit key in\n"
      "a message box); 64 a wrong option or script line; 69 no display for the\n"
      "window; 70 a run-time stop (an I/O error the program does not test, named on\n"
      "standard error); 73 an output file, or the folder for the high scores, cannot\n"
      "be written; 124 a headless run waited past --idle-limit.");
  app.add_flag("--headless", o.headless, "no window, no sound device");
  app.add_option("--script", raw.script, "feed the input commands of FILE")
      ->type_name("FILE")
      ->check(CLI::Validator(CLI::ExistingFile).description(""));
  app.add_option("--shots", o.shots, "folder for what shot and text write (default .)")
      ->type_name("DIR");
  app.add_option("--sound-log", raw.soundLog, "a line per speaker change")->type_name("FILE");
  app.add_option("--screen-dump", raw.screenDump, "the text screen at the end, as UTF-8")
      ->type_name("FILE");
  app.add_option("--final-shot", raw.finalShot, "a PNG of the screen at the end")
      ->type_name("FILE");
  app.add_option("--adapter", raw.adapter, "vga (default), ega, cga, hercules, mcga or none")
      ->type_name("KIND")
      ->transform(CLI::IsMember(kAdapters, CLI::ignore_case).description(""));
  app.add_flag("--no-mouse", raw.noMouse, "the machine has no mouse driver");
  app.add_option("--drive", o.drive,
                 "the host folder that is drive C: (default: $XDG_DATA_HOME/quinta)")
      ->type_name("DIR")
      ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
  app.add_option("--cwd", o.cwd, "the DOS directory the program starts in (default C:\\)")
      ->type_name("PATH");
  app.add_option("--idle-limit", o.idleLimitMs,
                 "headless: end with status 124 after MS of waiting once the script ended")
      ->type_name("MS")
      ->check(InRange("--idle-limit"));
  app.add_option("--input-gap", o.inputGapMs, "least machine time between scripted inputs")
      ->type_name("MS")
      ->check(InRange("--input-gap"));
  app.add_option("--record", raw.record, "write what is fed or done as a script")
      ->type_name("FILE");
  app.add_option("--speed", o.speed, "scales the machine's speed (default 1)")
      ->type_name("FACTOR")
      ->check(InRange("--speed"));
  app.add_flag("--practice", o.practice, "practice games: Ctrl+Z or Backspace takes a move back");
  app.add_flag("--fullscreen", o.fullscreen, "window: fill the screen");
  app.add_option("--scale", o.scale,
                 "window: N times the 640 x 480 (4:3) picture (default: the remembered size, "
                 "else the largest that fits)")
      ->type_name("N")
      ->check(InRange("--scale"));
  app.add_flag("--mute", o.mute, "window: no sound");
  app.add_option("--renderer", o.renderer, "window: software (default) or accelerated")
      ->type_name("KIND")
      ->check(CLI::IsMember({"software", "accelerated"}));
  app.add_option("--scaling", o.scaling,
                 "window: fit (default) or integer (whole pixels, bars around)")
      ->type_name("KIND")
      ->check(CLI::IsMember({"fit", "integer"}));
}

// -1 when the arguments parse; else the status after --help, --version or
// a message on standard error.
int Parse(CLI::App& app, const std::vector<std::string>& hostArgs) {
  std::vector<const char*> args;
  for (const auto& a : hostArgs) args.push_back(a.c_str());
  try {
    app.parse(static_cast<int>(args.size()), args.data());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::Success& e) {  // --version
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    if (const auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
    return Bad(what);
  }

  return -1;
}

void ApplyRaw(const Raw& raw, Options& o) {
  if (!raw.script.empty()) o.script = raw.script;
  if (!raw.soundLog.empty()) o.soundLog = raw.soundLog;
  if (!raw.screenDump.empty()) o.screenDump = raw.screenDump;
  if (!raw.finalShot.empty()) o.finalShot = raw.finalShot;
  if (!raw.record.empty()) o.record = raw.record;
  o.adapter = kAdapters.at(raw.adapter);
  o.mouse = !raw.noMouse;
}

// Without --drive, the player's own folder, made when missing. -1, or 73
// when it cannot be made.
int ChooseDrive(Options& o) {
  if (o.driveGiven) return -1;
  const auto folder = UserFolder();
  std::error_code ec;
  if (!folder || (std::filesystem::create_directories(*folder, ec), ec)) {
    std::fprintf(stderr, "quinta: cannot make the folder for the high scores%s%s; use --drive\n",
                 folder ? " " : "", folder ? folder->c_str() : "");
    return 73;
  }
  o.drive = *folder;
  o.dataFolders = InstalledDataFolders();
  return -1;
}

}  // namespace

int ParseOptions(int argc, char** argv, Options& o, std::string_view gameVersion) {
  const std::vector<std::string> hostArgs = SplitArguments(argc, argv, o);
  CLI::App app{
      "QUINTA, a board puzzle of lines of five.\n"
      "Options start with --; everything else (and all after a lone --) is the\n"
      "program's own command line, such as /VGA or /S.",
      "quinta"};
  Raw raw;
  DefineOptions(app, o, raw, gameVersion);
  if (const int status = Parse(app, hostArgs); status >= 0) return status;
  ApplyRaw(raw, o);
  o.driveGiven = app.count("--drive") > 0;
  if (const int status = ChooseDrive(o); status >= 0) return status;
  if (o.cwd.empty()) return Bad("--cwd: an empty path");
  if (!DriveHasFolder(o.drive, o.cwd)) {
    return Bad("--cwd: no folder " + o.cwd + " on drive C: (" + o.drive.string() + ")");
  }
  return -1;
}

machine::Config MachineConfig(const Options& o, bool live) {
  machine::Config c;
  c.adapter = o.adapter;
  c.mouse = o.mouse;
  c.drive = o.drive;
  c.dataFolders = o.dataFolders;
  c.cwd = o.cwd;
  c.speed = o.speed;
  for (const auto& a : o.programArgs) {
    if (!c.commandLine.empty()) c.commandLine += ' ';
    c.commandLine += a;
  }
  c.practice = o.practice;
  c.realClock = live;
  if (live) c.wallClockUs = WallUs;
  return c;
}

}  // namespace quinta::host
