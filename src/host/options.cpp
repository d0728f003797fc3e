/*
 * Turns the command line into checked Options, and Options into the machine's configuration.
 * ParseOptions separates the program's words from the host's, has CLI11 fill Options and the
 * string fields of Raw, converts those, then loads the replay, settles the drive and checks the
 * start folder. Its helpers return -1 to go on, or the exit status to end with, and the first
 * failure stops the chain. MachineConfig checks nothing again, so it belongs after a ParseOptions
 * that returned -1.
 */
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
#include "host/games.h"
#include "util/edits.h"
#include "util/game_record.h"
#include "util/printable.h"
#include "util/safe_file.h"

namespace quinta::host {

namespace {

// Host options that take a value: "--opt VALUE" keeps VALUE with the option
// even when it does not start with "--".
const std::set<std::string, std::less<>> kValueOptions = {
    "--script",    "--shots",      "--sound-log", "--screen-dump", "--final-shot",
    "--adapter",   "--drive",      "--pictures",  "--cwd",         "--idle-limit",
    "--input-gap", "--record",     "--speed",     "--scale",       "--renderer",
    "--scaling",   "--time-limit", "--lang",      "--replay"};

const std::map<std::string, machine::Adapter> kAdapters = {
    {"vga", machine::Adapter::Vga},   {"ega", machine::Adapter::Ega},
    {"cga", machine::Adapter::Cga},   {"hercules", machine::Adapter::Hercules},
    {"mcga", machine::Adapter::Mcga}, {"none", machine::Adapter::None}};

// What a real use needs of every number, and no more: no accepted value can
// make a run last for days or the machine's time overflow.
struct Range {
  // Both ends are accepted.
  double least, most;
  // When set, a point or a fraction is refused.
  bool whole;
  // Completes the message "wants ... from ...", as in "wants a factor from 1/16 to 64".
  const char* what;
  const char* shown;  // the range as the help says it
};
// Looked up with at(), which throws on a missing key, so an option checked by InRange must have
// its entry here. The shown range is separate text and has to be changed together with the
// numbers.
const std::map<std::string, Range, std::less<>> kRanges = {
    {"--idle-limit", {1, 3'600'000, true, "a whole number of milliseconds", "1 to 3600000"}},
    {"--input-gap", {0, 60'000, true, "a whole number of milliseconds", "0 to 60000"}},
    {"--time-limit", {1, 86'400'000, true, "a whole number of milliseconds", "1 to 86400000"}},
    {"--speed", {1.0 / 16, 64, false, "a factor", "1/16 to 64"}},
    {"--scale", {0, 16, true, "a whole number", "0 to 16"}},
};

// Plain decimal digits only, so that a number means the same to everyone:
// no sign, no 0x, no exponent, no spaces. A factor may have a point and be
// a fraction (0.5, 1/16).
std::optional<double> PlainNumber(std::string_view s, bool whole) {
  // `scale` stays 0 until a point is met, then grows tenfold with each digit after it. For "0.5"
  // the point sets it to 1 and the 5 makes v = 5 and scale = 10, so the result is 0.5. A second
  // point finds scale above 0 and fails the digit test. Twelve characters at most keep v an exact
  // whole number in a double.
  auto digits = [](std::string_view d, bool point) -> std::optional<double> {
    if (d.empty() || d.size() > 12) return std::nullopt;
    double v = 0, scale = 0;
    for (const char c : d) {
      if (c == '.' && point && scale == 0) {
        scale = 1;
        continue;
      }
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
      scale *= 10;
    }
    // A point needs a digit on both sides: "5." and ".5" are refused.
    if (d.back() == '.' || d.front() == '.') return std::nullopt;
    return scale > 0 ? v / scale : v;
  };
  if (whole) return digits(s, false);
  // "1/16" gives 1 / 16 = 0.0625, and either side may have a point. Only the first slash splits,
  // so "1/2/3" fails on its right side "2/3".
  const size_t slash = s.find('/');
  if (slash == std::string_view::npos) return digits(s, true);
  const auto over = digits(s.substr(0, slash), true);
  const auto under = digits(s.substr(slash + 1), true);
  if (!over || !under || *under == 0) return std::nullopt;
  return *over / *under;
}

// Empty when `s` is a number of the option's range, else what is wrong.
std::string CheckNumber(const std::string& option, const std::string& s) {
  const Range r = kRanges.at(option);
  const auto v = PlainNumber(s, r.whole);
  // Text that is no plain number and a number out of range get the same message, since it names
  // both the kind and the range.
  if (v && *v >= r.least && *v <= r.most) return {};
  return std::string("wants ") + r.what + " from " + r.shown + ", not '" + util::Printable(s, 40) +
         "'";
}

double NumberOf(const std::string& option, const std::string& s) {
  // The 0 is reached only by text that is no plain number. ApplyRaw passes only text that InRange
  // has already let through.
  return PlainNumber(s, kRanges.at(option).whole).value_or(0);
}

CLI::Validator InRange(const std::string& option) {
  // The name is captured by value because the validator is run later, during the parse. CLI11
  // takes an empty string as success and any other as the error text.
  return CLI::Validator([option](std::string& s) { return CheckNumber(option, s); }, "");
}

int Bad(const std::string& message) {
  // The message may quote what the user typed, so it is made printable and cut at 300 before it
  // reaches the terminal.
  std::fprintf(stderr, "quinta: %s\n", util::Printable(message, 300).c_str());
  return 64;
}

#ifndef QUINTA_INSTALL_DATADIR
// A build may define either place itself. This one is used as it stands; the one below is joined
// to the folder of the running program.
#define QUINTA_INSTALL_DATADIR "/usr/share/games/quinta"
#endif
#ifndef QUINTA_DATA_FROM_PROGRAM
#define QUINTA_DATA_FROM_PROGRAM "../share/games/quinta"
#endif

// The player's own folder, which becomes drive C: when --drive is not given:
// $XDG_DATA_HOME/quinta, else ~/.local/share/quinta.
std::optional<std::filesystem::path> UserFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as if it were not set, and HOME is tried instead. With
  // neither usable there is no folder, and ChooseDrive then ends with 73.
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
  // For /usr/bin/quinta the default gives /usr/bin/../share/games/quinta, which is normalised to
  // /usr/share/games/quinta. When the link cannot be read, only the configured place remains.
  if (!ec) folders.push_back((exe.parent_path() / QUINTA_DATA_FROM_PROGRAM).lexically_normal());
  folders.emplace_back(QUINTA_INSTALL_DATADIR);
  if (!ec) folders.push_back(exe.parent_path());
  return folders;
}

// Whether the DOS path names a folder of the drive, its names matched
// without regard to case as the machine matches them.
bool DriveHasFolder(const std::filesystem::path& drive, std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    // C: is the only drive there is, so any other letter names no folder.
    if (path[0] != 'c' && path[0] != 'C') return false;
    path.remove_prefix(2);
  }
  auto same = [](std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::toupper(static_cast<unsigned char>(x)) ==
             std::toupper(static_cast<unsigned char>(y));
    });
  };
  // The folders entered so far, with the drive's root at the bottom, so that ".." is a pop. The
  // walk starts at the root whether or not the path begins with a separator: "C:\GAMES\.." enters
  // GAMES, leaves it and ends at the root, which counts as found.
  std::vector<std::filesystem::path> folders{drive};
  size_t start = 0;
  // Runs one past the end, so that the last name is closed as if a separator followed it.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '\\' && path[i] != '/') continue;
    const std::string_view name = path.substr(start, i - start);
    start = i + 1;
    // Leading, doubled and trailing separators give empty names, which change nothing.
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (folders.size() > 1) folders.pop_back();  // never above the root
      continue;
    }
    std::error_code ec;
    std::optional<std::filesystem::path> found;
    // The error code keeps an unreadable folder from throwing: the loop ends and the name counts
    // as not found.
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
  // An empty string means the option was not given, and ApplyRaw then leaves the default of
  // Options alone. The adapter starts with a real value because it is looked up every time.
  std::string script, soundLog, screenDump, finalShot, record, pictures, adapter = "vga";
  std::string idleLimit, inputGap, timeLimit, speed, scale, replay;
  bool noMouse = false, help = false;
};

// Everything that does not start with "-", and all after a lone "--", goes
// to the program; the rest, with argv[0] first, to CLI11. `named`: the
// words that name an option, to be checked against the known ones.
std::vector<std::string> SplitArguments(int argc, char** argv, Options& o,
                                        std::vector<std::string>& named) {
  // CLI11 skips the first word as the program's name, so one must be there even when argv is
  // empty.
  std::vector<std::string> hostArgs{argc > 0 ? argv[0] : "quinta"};
  bool programOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // A lone "-" is too short to be an option and goes to the program, like /VGA.
    if (programOnly || a.size() < 2 || a[0] != '-') {
      o.programArgs.push_back(a);
    } else if (a == "--") {
      programOnly = true;
    } else {
      hostArgs.push_back(a);
      // Cut at the "=", so that "--scale=2" is checked as "--scale".
      named.push_back(a.substr(0, a.find('=')));
      // The next word is taken whatever it looks like; otherwise FILE in "--script FILE" would go
      // to the program. It is not added to `named`, so a value that starts with a dash is not
      // reported as an unknown option. When no word is left, CLI11 reports the missing value.
      if (a.find('=') == std::string::npos && kValueOptions.count(a) && i + 1 < argc) {
        hostArgs.push_back(argv[++i]);
      }
    }
  }

  return hostArgs;
}

// The option a mistyped word most likely meant: one that starts with what
// was typed (-v: --version), else the one fewest edits away.
std::string Nearest(std::string_view typed, const std::vector<std::string>& names) {
  std::string bare;
  // A word of dashes alone gives npos, which min turns into its length, so `bare` comes out empty
  // instead of substr throwing.
  for (const char c : typed.substr(std::min(typed.find_first_not_of('-'), typed.size())))
    bare += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string best;
  size_t bestEdits = SIZE_MAX;
  for (const auto& n : names) {
    // Drops the two dashes, which every name in the list must have; UnknownOption builds them so.
    const std::string_view name = std::string_view(n).substr(2);
    // The first name in order of definition wins: "-s" gives --script, though --shots and others
    // start the same.
    if (!bare.empty() && name.rfind(bare, 0) == 0) return n;
    const size_t e = util::Edits(bare, name);
    // A strict comparison, so that of two equally near names the earlier one stays.
    if (e < bestEdits) {
      bestEdits = e;
      best = n;
    }
  }
  return best;
}

// Empty when every option word names one of the app's options, else the
// message for the first that does not.
std::string UnknownOption(const CLI::App& app, const std::vector<std::string>& named) {
  std::vector<std::string> names;
  // The names come from the app itself, so an option added in DefineOptions is known here without
  // a second list.
  for (const CLI::Option* opt : app.get_options()) {
    for (const auto& l : opt->get_lnames()) names.push_back("--" + l);
  }
  for (const auto& word : named) {
    // The only short option, and so not among the long names gathered above.
    if (word == "-h" || std::find(names.begin(), names.end(), word) != names.end()) continue;
    return "unknown option " + util::Printable(word, 40) + " (did you mean " +
           Nearest(word, names) + "? see --help)";
  }
  return {};
}

// The help, written for people: one line an option, grouped, no types.
std::string HelpText() {
  // Printed exactly as laid out here. The ranges and defaults are written by hand, so a change in
  // kRanges or in a default has to be repeated in this text.
  return R"(Usage: quinta [OPTIONS] [--] [PROGRAM ARGUMENTS]
QUINTA, a board puzzle of lines of five. Options start with a dash; every
other word, and all after a lone --, is the program's own (/VGA, /S...).

Playing:
  --drive DIR         drive C:, the folder of the high scores (default
                      $XDG_DATA_HOME/quinta)
  --pictures DIR      where the pictures the drive lacks are read (default:
                      the installed ones)
  --cwd PATH          the DOS directory to start in (default C:\)
  --adapter KIND      vga (default), ega, cga, hercules, mcga or none
  --no-mouse          the machine has no mouse driver
  --lang LANG         fr or en: the game's language, as /FR or /EN before the
                      program arguments (default: French, or what a window
                      remembers); remembered by the window
  --speed FACTOR      the machine's speed, 1/16 to 64 times the reference 486
                      (default 1; 0.5 and 1/16 are factors too)
  --practice          every game a practice game: Ctrl+Z or Backspace takes a
                      move back, and the score is not ranked
  --replay GAME       watch a kept game instead of playing: a record (FILE.game)
                      or a link (an address with #g=CODE, or g=CODE); Space
                      pauses, Right and Left step, Home and End jump, + and -
                      change the pace, Esc ends; headless, the run ends with
                      the replay (65 when it stops at a move it cannot play)
  --steady-hint       F1 searches its whole count of games in a window or page
                      too, so it hints as a scripted run does (it may then take
                      longer than 0.3 s)
The window:
  --scale N           open at N times 640 x 480, 1 to 16 (0: the largest that
                      fits); remembered
  --scaling KIND      sharp (default: 4:3, lines of one thickness), fit
                      (4:3, nearest pixels) or integer (whole pixels, bars
                      around); remembered
  --renderer KIND     software (default) or accelerated; remembered
  --fullscreen        start in full screen, for this run only
  --mute              no sound, for this run only
Runs and scripts:
  --headless          no window, no sound device: the run follows --script
  --script FILE       feed the commands of FILE (key, type, click, wait, shot)
  --input-gap MS      least machine time between two scripted inputs, 0 to
                      60000 (default 100)
  --idle-limit MS     headless: end with 124 after MS of waiting for input the
                      script does not give, 1 to 3600000 (default 10000); the
                      longest wait for another game saving its scores
  --time-limit MS     end with 124 after MS of machine time, 1 to 86400000
                      (default: none in a window, 3600000 headless)
Outputs:
  --record FILE       write what was fed or done as a script
  --shots DIR         where the script's shot and text write (default .)
  --sound-log FILE    a line per speaker change, in machine milliseconds
  --screen-dump FILE  the text screen at the end, as UTF-8
  --final-shot FILE   a PNG of the screen at the end
  -h, --help          this text
  --version           the versions of this port and of the game

Numbers are plain decimal digits: no sign, no 0x, no exponent.
Program arguments: /EGA or /VGA (the title and rules screens in 640 x 350 or
640 x 480), /CGA, /FR (French), /EN (English), /GR (the Greek rules page, the
rest in the language), /S (no sound), /? (end at once).
Without --drive the game plays in $XDG_DATA_HOME/quinta (~/.local/share/quinta),
where the high scores are kept.
Window keys: Alt+Enter full screen, Ctrl+Alt+S screenshot (into the drive's
screenshots folder), Alt+F12 held: fast-forward (8 times), Ctrl+Alt+M mute.
The window remembers its size, full screen, mute, scaling, renderer and
language in $XDG_CONFIG_HOME/quinta/quinta.conf (~/.config/quinta/quinta.conf);
--scale, --scaling, --renderer and --lang change what it remembers,
--fullscreen and --mute hold for one run.
Exit status: 0 after a normal end, or the program's own (3 after a quit key in
a message box); 64 a wrong option or script line; 69 no display for the
window; 70 a run-time stop (an I/O error the program does not test, named on
standard error); 73 an output file, or the folder for the high scores, cannot
be written (checked before the run); 74 the high scores were not saved (named
on standard error); 124 a headless run waited past --idle-limit, or a run
reached --time-limit.
)";
}

void DefineOptions(CLI::App& app, Options& o, Raw& raw, std::string_view gameVersion) {
  std::string version = "quinta " QUINTA_VERSION;
  if (!gameVersion.empty()) version += " (the game's version " + std::string(gameVersion) + ")";
  // Removes CLI11's own help option, so that -h and --help can be defined as a plain flag.
  // ParseOptions answers them before the parse; defining them puts --help among the names that can
  // be suggested.
  app.set_help_flag();
  app.add_flag("-h,--help", raw.help);
  app.set_version_flag("--version", version);
  app.add_flag("--headless", o.headless);
  app.add_option("--script", raw.script)->check(CLI::Validator(CLI::ExistingFile).description(""));
  app.add_option("--shots", o.shots);
  app.add_option("--sound-log", raw.soundLog);
  app.add_option("--screen-dump", raw.screenDump);
  app.add_option("--final-shot", raw.finalShot);
  // With a transform, IsMember replaces the typed word by the matching key, so "VGA" is stored as
  // "vga" and the lookup in ApplyRaw finds it.
  app.add_option("--adapter", raw.adapter)
      ->transform(CLI::IsMember(kAdapters, CLI::ignore_case).description(""));
  app.add_flag("--no-mouse", raw.noMouse);
  // A given drive must already exist; only the default folder is created.
  app.add_option("--drive", o.drive)->check(CLI::Validator(CLI::ExistingDirectory).description(""));
  app.add_option("--pictures", raw.pictures)
      ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
  app.add_option("--cwd", o.cwd);
  app.add_option("--idle-limit", raw.idleLimit)->check(InRange("--idle-limit"));
  app.add_option("--input-gap", raw.inputGap)->check(InRange("--input-gap"));
  app.add_option("--time-limit", raw.timeLimit)->check(InRange("--time-limit"));
  app.add_option("--record", raw.record);
  app.add_option("--speed", raw.speed)->check(InRange("--speed"));
  app.add_flag("--practice", o.practice);
  app.add_option("--replay", raw.replay);
  app.add_flag("--steady-hint", o.steadyHint);
  app.add_flag("--fullscreen", o.fullscreen);
  app.add_option("--scale", raw.scale)->check(InRange("--scale"));
  app.add_flag("--mute", o.mute);
  // Stored in lower case whatever was typed, which MachineConfig relies on when it compares with
  // "en".
  app.add_option("--lang", o.language)
      ->transform(CLI::IsMember({"fr", "en"}, CLI::ignore_case).description(""));
  // No ignore_case here: these two options take their words only as spelled.
  app.add_option("--renderer", o.renderer)->check(CLI::IsMember({"software", "accelerated"}));
  app.add_option("--scaling", o.scaling)->check(CLI::IsMember({"fit", "integer", "sharp"}));
}

// -1 when the arguments parse; else the status after --version or a
// message on standard error.
int Parse(CLI::App& app, const std::vector<std::string>& hostArgs) {
  std::vector<const char*> args;
  // The pointers refer into hostArgs, which must stay unchanged until the parse is over.
  for (const auto& a : hostArgs) args.push_back(a.c_str());
  // Success derives from ParseError, so its handler has to come first; otherwise --version would
  // be reported as a wrong option.
  try {
    app.parse(static_cast<int>(args.size()), args.data());
  } catch (const CLI::Success& e) {  // --version
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    // Only the first line of a longer message is kept, so that an error stays one line.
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
  // The test is for an empty string, not for zero: "--input-gap 0" and "--scale 0" are real
  // choices and are applied.
  if (!raw.idleLimit.empty())
    o.idleLimitMs = static_cast<long>(NumberOf("--idle-limit", raw.idleLimit));
  if (!raw.inputGap.empty())
    o.inputGapMs = static_cast<long>(NumberOf("--input-gap", raw.inputGap));
  if (!raw.speed.empty()) o.speed = NumberOf("--speed", raw.speed);
  if (!raw.scale.empty()) o.scale = static_cast<int>(NumberOf("--scale", raw.scale));
  if (!raw.timeLimit.empty()) {
    o.timeLimitMs = static_cast<long>(NumberOf("--time-limit", raw.timeLimit));
  } else if (o.headless) {
    // Only a headless run gets a limit without asking; a window run keeps none unless --time-limit
    // is given.
    o.timeLimitMs = kHeadlessTimeLimitMs;
  }
}

// The game --replay names: a link's code, else a record file. -1, or the
// status after one line on standard error.
int LoadReplay(const std::string& what, Options& o) {
  machine::Replay replay;
  // Either "#g=" anywhere or "g=" at the very start marks a link, and the code is what follows: 3
  // characters after the mark, or from position 2. A path that contains "#g=" is therefore read as
  // a link, not as a file.
  const size_t mark = what.find("#g=");
  if (mark != std::string::npos || what.rfind("g=", 0) == 0) {
    const util::DecodedLink link =
        util::DecodeLink(what.substr(mark == std::string::npos ? 2 : mark + 3));
    replay.moves = link.moves;
    // A faulty link is not refused here. Its decoded moves are played, and the viewer shows the
    // fault after the last of them.
    replay.fault = link.fault;
  } else {
    // Far more than a record of 324 moves takes.
    constexpr size_t kMostRecord = size_t{1} << 20;
    const util::ReadResult file = util::ReadFileSafely(what, kMostRecord, util::Links::Follow);
    if (!file.ok()) {
      std::fprintf(stderr, "quinta: %s\n", file.error.c_str());
      return 66;
    }
    const util::ParsedRecord r = util::ParseRecord(file.bytes);
    // Unlike a link, a record with a bad line is refused whole, with the file and line named.
    if (r.errorLine) {
      std::fprintf(stderr, "quinta: %s:%d: %s\n", util::Printable(what, 200).c_str(), *r.errorLine,
                   r.error.c_str());
      return 65;
    }
    replay.moves = r.moves;
  }
  o.replay = std::move(replay);
  return -1;
}

// Whether a picture of the game lies in the drive's root or a data folder.
bool PictureFound(const Options& o, const char* name) {
  auto in = [name](const std::filesystem::path& folder) {
    std::error_code ec;
    // A folder that is missing or cannot be read simply holds no picture.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string f = it->path().filename().string();
      // Only the file's letters are raised to capitals, so `name` must already be in capitals to
      // match at all.
      if (std::equal(
              f.begin(), f.end(), name, name + std::strlen(name),
              [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }) &&
          it->is_regular_file(ec))
        return true;
    }
    return false;
  };
  return in(o.drive) || std::any_of(o.dataFolders.begin(), o.dataFolders.end(),
                                    [&](const auto& f) { return in(f); });
}

// The drive: --drive, else the player's own folder, made when missing. A
// drive without the pictures shows the installed ones (or --pictures). -1,
// or 73 when the player's folder cannot be made.
int ChooseDrive(Options& o, const Raw& raw) {
  // --pictures replaces the installed folders instead of being added to them.
  o.dataFolders = raw.pictures.empty() ? InstalledDataFolders()
                                       : std::vector<std::filesystem::path>{raw.pictures};
  if (!o.driveGiven) {
    const auto folder = UserFolder();
    std::error_code ec;
    // The comma runs create_directories and then tests ec. Without a folder the test stops before
    // that; a folder that already exists is no error.
    if (!folder || (std::filesystem::create_directories(*folder, ec), ec)) {
      std::fprintf(stderr, "quinta: cannot make the folder for the high scores%s%s; use --drive\n",
                   folder ? " " : "", folder ? folder->c_str() : "");
      return 73;
    }
    o.drive = *folder;
  }
  return -1;
}

void SayWhenNoPictures(const Options& o, const std::vector<std::string>& pictures) {
  // One picture found is enough for silence. This is a notice only and never stops the run.
  if (!pictures.empty() && std::none_of(pictures.begin(), pictures.end(),
                                        [&](const auto& p) { return PictureFound(o, p.c_str()); }))
    std::fprintf(stderr, "quinta: no pictures in %s nor installed: the game goes on without them\n",
                 util::Printable(o.drive.string(), 200).c_str());
}

}  // namespace

int ParseOptions(int argc, char** argv, Options& o, std::string_view gameVersion,
                 const std::vector<std::string>& pictures) {
  std::vector<std::string> named;
  const std::vector<std::string> hostArgs = SplitArguments(argc, argv, o, named);
  // Help wins over any mistake elsewhere on the line. Only option words are searched, so a "-h"
  // after a lone "--", or one given as an option's value, does not ask for it.
  if (std::find_if(named.begin(), named.end(), [](const std::string& w) {
        return w == "-h" || w == "--help";
      }) != named.end()) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  CLI::App app{"", "quinta"};
  Raw raw;
  DefineOptions(app, o, raw, gameVersion);
  // Checked before the parse, so that a mistyped word gets a suggestion instead of CLI11's own
  // error.
  if (const std::string unknown = UnknownOption(app, named); !unknown.empty()) return Bad(unknown);
  if (const int status = Parse(app, hostArgs); status >= 0) return status;
  ApplyRaw(raw, o);
  if (!raw.replay.empty()) {
    if (const int status = LoadReplay(raw.replay, o); status >= 0) return status;
  }
  // Comes after LoadReplay, because a replay can stand in for the script.
  if (o.headless && !o.script && !o.replay)
    return Bad("--headless needs --script FILE: the run follows it");
  // Has to be set before ChooseDrive, which would otherwise replace the given drive with the
  // player's folder.
  o.driveGiven = app.count("--drive") > 0;
  if (const int status = ChooseDrive(o, raw); status >= 0) return status;
  // DriveHasFolder would accept an empty path as the root, so it is refused first.
  if (o.cwd.empty()) return Bad("--cwd: an empty path");
  if (!DriveHasFolder(o.drive, o.cwd)) {
    return Bad("--cwd: no folder " + o.cwd + " on drive C: (" + o.drive.string() + ")");
  }
  SayWhenNoPictures(o, pictures);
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
  // Before the program's own arguments, whose later switches win.
  if (!o.language.empty()) c.commandLine = o.language == "en" ? "/EN" : "/FR";
  for (const auto& a : o.programArgs) {
    // Joins with single spaces: --lang en with /VGA and /S gives "/EN /VGA /S".
    if (!c.commandLine.empty()) c.commandLine += ' ';
    c.commandLine += a;
  }
  c.practice = o.practice;
  c.replay = o.replay;
  // A replay plays no game of its own to keep.
  if (!o.replay) {
    // The drive is copied into the function, which runs when a game ends and must not depend on
    // `o` still being there. A failure is reported and the run goes on.
    c.onGameEnd = [drive = o.drive](const machine::GameReport& game) {
      std::string error;
      if (!KeepGame(drive, game, &error))
        std::fprintf(stderr, "quinta: the game is not kept: %s\n", error.c_str());
    };
  }
  c.realClock = live;
  // A run that is not live gets no wall clock here, and neither does a live one with
  // --steady-hint, so that F1 searches its whole count of games.
  if (live && !o.steadyHint) c.wallClockUs = WallUs;
  return c;
}

}  // namespace quinta::host
