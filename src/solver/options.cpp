/*
 * Turns the arguments of quinta-solve into a CommandLine, or into one line that says why they are
 * refused. Rows builds a table in which each option carries its spelling, whether it takes a
 * value, and a function that checks the value and stores it. ParseCommandLine finds the row for an
 * argument, settles where its value comes from and calls that function; checks that involve two
 * options wait until the whole line is read. The limits and defaults in HelpText are plain text
 * apart from the thread count, so they need to change together with the table.
 */
#include "solver/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "util/edits.h"
#include "util/printable.h"

namespace quinta::solver {

namespace {

// The upper end of --time. The message in its row spells the same number out, so the two must
// agree.
constexpr double kMostSeconds = 1000000;

std::string Quoted(std::string_view s) {
  return "\"" + quinta::util::Printable(s, 40) + "\"";
}

// Plain digits only: a sign, an exponent or a 0x would be read one way here
// and another way by someone else.
bool WholeNumber(std::string_view s, uint64_t most, uint64_t& value) {
  // all_of holds for an empty range, so the empty string needs its own test.
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  // A number too big for 64 bits comes back as an error in ec instead of wrapping; one that fits
  // but exceeds `most` is caught by the last comparison.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size() && value <= most;
}

// Checks the shape before converting, because from_chars alone would also take an exponent. "2.5"
// splits into "2" and "5" and passes; "5." and ".5" fail for an empty side, "1e3" fails the digit
// test, and in "1.2.3" the second dot lands in the fraction and fails there too.
bool Seconds(std::string_view s, double& value) {
  const size_t dot = s.find('.');
  // Without a dot, find returns npos and substr then yields the whole text.
  const std::string_view whole = s.substr(0, dot);
  const std::string_view part = dot == std::string_view::npos ? "" : s.substr(dot + 1);
  auto digits = [](std::string_view d) {
    return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || !digits(whole) || !digits(part) ||
      (dot != std::string_view::npos && part.empty()))
    return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(value) && value >= 0.1 &&
         value <= kMostSeconds;
}

// One option of the table. The parser matches on name or letter and settles the value before it
// calls take, so take sees an empty view for an option without a value. The text in takes is put
// after "wants", so it has to read as a noun phrase.
struct OptionRow {
  const char* name;  // without its dashes
  char letter;       // 0: none
  bool takesValue;
  // False for a value it refuses, with the reason when `takes` does not say it.
  std::function<bool(std::string_view, CommandLine&, std::string&)> take;
  std::string takes = {};  // what the value may be, in the words of the messages
};

// Makes the row for a whole number kept in a field of RunOptions. WholeNumber holds the upper
// limit and the lambda the lower one, so the cast to T only sees values from least to most; most
// must therefore fit in T. With limits 1 and 6, "--level 7" is answered by: --level wants a whole
// number from 1 to 6, not "7".
template <class T>
OptionRow Whole(const char* name, char letter, uint64_t least, uint64_t most,
                T RunOptions::*field) {
  return {name, letter, true,
          [=](std::string_view v, CommandLine& c, std::string&) {
            uint64_t n = 0;
            if (!WholeNumber(v, most, n) || n < least) return false;
            c.run.*field = static_cast<T>(n);
            return true;
          },
          "a whole number from " + std::to_string(least) + " to " + std::to_string(most)};
}

// Names and letters must each be unique, since the parser's lookup runs through the whole table
// and keeps the last match. A letter of 0 cannot match, as an argument from argv holds no zero
// byte.
std::vector<OptionRow> Rows() {
  std::vector<OptionRow> s;
  // Makes a setter for a text field. The member pointer is captured by value because the setter
  // outlives this call. Empty text is refused, so "--output=" is an error and does not clear the
  // default.
  auto text = [](std::string CommandLine::*field) {
    return [=](std::string_view v, CommandLine& c, std::string&) {
      if (v.empty()) return false;
      c.*field = std::string(v);
      return true;
    };
  };
  s.push_back(Whole<int>("level", 'l', 1, 6, &RunOptions::level));
  s.push_back(Whole<int>("iterations", 'n', 1, 100000, &RunOptions::iterations));
  s.push_back(Whole<int>("threads", 'j', 1, 1024, &RunOptions::threads));
  // The whole 64-bit range is open here, so only the overflow check in WholeNumber can refuse a
  // run of digits.
  s.push_back(Whole<uint64_t>("seed", 's', 0, UINT64_MAX, &RunOptions::seed));
  s.push_back(Whole<long>("random", 0, 1, 1000000000, &RunOptions::randomPlayouts));
  s.push_back({"time", 't', true,
               [](std::string_view v, CommandLine& c, std::string&) {
                 double seconds = 0;
                 if (!Seconds(v, seconds)) return false;
                 c.run.seconds = seconds;
                 return true;
               },
               "seconds from 0.1 to 1000000 (90, 2.5)"});
  s.push_back({"independent", 0, false, [](std::string_view, CommandLine& c, std::string&) {
                 c.run.mode = Mode::Independent;
                 return true;
               }});
  s.push_back(Whole<int>("stabilize", 0, 1, 1000, &RunOptions::stabilize));
  s.push_back({"wide", 0, false, [](std::string_view, CommandLine& c, std::string&) {
                 c.run.wide = true;
                 return true;
               }});
  s.push_back({"rules-random", 0, false, [](std::string_view, CommandLine& c, std::string&) {
                 c.run.rulesRandom = true;
                 return true;
               }});
  s.push_back({"from", 0, true, text(&CommandLine::from), "a game record"});
  s.push_back({"verify", 0, true,
               [text](std::string_view v, CommandLine& c, std::string& why) {
                 // Set before the text is checked, which does no harm: if the setter fails, the
                 // whole command line is refused and this copy is dropped.
                 c.action = CommandLine::Action::Verify;
                 return text(&CommandLine::verify)(v, c, why);
               },
               "a game record"});
  s.push_back({"link", 0, true,
               [text](std::string_view v, CommandLine& c, std::string& why) {
                 c.action = CommandLine::Action::Link;
                 // The record goes into the same field as for --verify, and action tells the two
                 // apart. If both options are given, the later one decides action and record
                 // alike.
                 return text(&CommandLine::verify)(v, c, why);
               },
               "a game record"});
  s.push_back({"base", 0, true, text(&CommandLine::base), "the page's address"});
  s.push_back({"output", 'o', true, text(&CommandLine::output), "a file name without its ending"});
  s.push_back({"name", 0, true,
               [](std::string_view v, CommandLine& c, std::string&) {
                 // Bytes above 126 fail in either case: where char is signed they are negative and
                 // fall below 32, and where it is unsigned they exceed 126.
                 if (v.empty() || v.size() > 15 || !std::all_of(v.begin(), v.end(), [](char ch) {
                       return ch >= 32 && ch <= 126;
                     }))
                   return false;
                 c.name = std::string(v);
                 return true;
               },
               "1 to 15 printable ASCII characters"});
  s.push_back({"lang", 0, true,
               [](std::string_view v, CommandLine& c, std::string&) {
                 // In any case, as every choice of both programs.
                 auto is = [v](std::string_view w) {
                   // The length is tested first, so that both indexes exist. The casts are needed
                   // because tolower is undefined for a negative char. "EN" and "Fr" pass, "eng"
                   // does not.
                   return v.size() == 2 && std::tolower(static_cast<unsigned char>(v[0])) == w[0] &&
                          std::tolower(static_cast<unsigned char>(v[1])) == w[1];
                 };
                 if (!is("fr") && !is("en")) return false;
                 c.language = is("en") ? Language::English : Language::French;
                 return true;
               },
               "fr or en"});
  s.push_back({"quiet", 'q', false, [](std::string_view, CommandLine& c, std::string&) {
                 c.run.progress = false;
                 return true;
               }});
  s.push_back({"help", 'h', false, [](std::string_view, CommandLine& c, std::string&) {
                 c.action = CommandLine::Action::Help;
                 return true;
               }});
  s.push_back({"version", 0, false, [](std::string_view, CommandLine& c, std::string&) {
                 c.action = CommandLine::Action::Version;
                 return true;
               }});
  return s;
}

// The options without a value first: a stray -v asks for the version more
// often than it verifies.
std::string Nearest(std::string_view typed, const std::vector<OptionRow>& rows) {
  std::vector<std::string> names;
  for (const bool value : {false, true}) {
    for (const OptionRow& r : rows) {
      if (r.takesValue == value) names.push_back(std::string("--") + r.name);
    }
  }
  return quinta::util::NearestOption(typed, names);
}

}  // namespace

// Fills a local CommandLine and moves it into out only at the end, so a refused line leaves out as
// it was. The first error ends the reading, even when --help stands somewhere on the line.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error) {
  const std::vector<OptionRow> rows = Rows();
  CommandLine c;
  // hardware_concurrency may return 0 when the count is not known, hence the floor of one. A
  // --threads option overwrites this later.
  c.run.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  bool help = false, version = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const OptionRow* row = nullptr;
    std::string shown;
    std::optional<std::string_view> value;
    // The length test leaves a bare "--" out, and the short form below refuses a second dash, so
    // "--" ends up as an unexpected argument, as does "-".
    if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      std::string_view name = arg.substr(2);
      if (const size_t eq = name.find('='); eq != std::string_view::npos) {
        // The value has to be cut before name is shortened, as both come from the same view. The
        // split is at the first '=', so "--base=a=b" gives the value "a=b". "--output=" gives a
        // value that is present but empty, and the next argument is not taken in its place.
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
      for (const OptionRow& s : rows) {
        if (name == s.name) row = &s;
      }
      shown = "--" + std::string(name);
    } else if (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-') {
      for (const OptionRow& s : rows) {
        if (s.letter == arg[1]) row = &s;
      }
      // The rest of a short option is its value: "-n50" means the same as "-n 50". An equals sign
      // is not dropped here, so "-n=50" offers "=50", which is no whole number.
      if (row != nullptr && arg.size() > 2) {
        if (!row->takesValue)
          row = nullptr;  // -qx is no option
        else
          value = arg.substr(2);
      }
      shown = std::string(arg.substr(0, 2));
    } else {
      error = "unexpected " + Quoted(arg) + ": this program takes options only; see --help";
      return false;
    }
    if (row == nullptr) {
      error = "unknown option " + Quoted(arg) + " (did you mean " + Nearest(arg, rows) +
              "? see --help)";
      return false;
    }
    if (row->takesValue && !value) {
      if (i + 1 >= argc) {
        error = shown + " wants " + row->takes + "; none was given";
        return false;
      }
      // The next argument is consumed whatever it looks like, even with a leading dash, and the
      // increment keeps the loop from reading it again as an option.
      value = argv[++i];
    } else if (!row->takesValue && value) {
      error = shown + " takes no value, not " + Quoted(*value);
      return false;
    }
    std::string why;
    if (!row->take(value.value_or(""), c, why)) {
      // Only a row that takes a value can fail, because the functions of the others return true;
      // value is therefore set when it is read here.
      error = shown + " " + (why.empty() ? "wants " + row->takes + ", not " + Quoted(*value) : why);
      return false;
    }
    // Noted after every option because a later --verify or --link overwrites action: "--help
    // --verify X" still asks for help.
    help |= c.action == CommandLine::Action::Help;
    version |= c.action == CommandLine::Action::Version;
  }
  if (help || version) {
    // Help wins over version, and either one skips the checks that follow, so "--help
    // --rules-random" prints the help.
    c.action = help ? CommandLine::Action::Help : CommandLine::Action::Version;
  } else if (c.run.rulesRandom && c.run.randomPlayouts == 0) {
    // Tested after the loop, so that the two options may come in either order. The row of --random
    // refuses 0, so a count of 0 means it was not given.
    error = "--rules-random wants --random COUNT beside it; none was given";
    return false;
  } else if (c.name.find_first_of(AnswerLetters(c.language)) != std::string::npos) {
    // Typed into the question for another game, such a letter would answer it.
    const std::string_view letters = AnswerLetters(c.language);
    // The test covers both cases, while the message names only the first two letters, the
    // capitals. In French "Bob" is refused for its small o. The test waits for the end of the line
    // because --lang may follow --name: "TOM" is refused in French and accepted in English.
    error = std::string("--name wants a name without ") + letters[0] + " or " + letters[1] +
            ", the keys that answer the question for another game" +
            (c.language == Language::English ? " in English" : "") + ", not " + Quoted(c.name);
    return false;
  }
  out = std::move(c);
  return true;
}

// The count passed in appears as the default of --threads, and should be the one ParseCommandLine
// would choose on this machine.
std::string HelpText(int defaultThreads) {
  return "Usage: quinta-solve [OPTIONS]\n"
         "       quinta-solve --verify RECORD\n"
         "       quinta-solve --link RECORD [--base URL]\n"
         "\n"
         "Searches for the best game of QUINTA with Nested Rollout Policy Adaptation and\n"
         "writes it three ways: OUT.game, a game record; OUT.script, a script for\n"
         "quinta --headless that plays it through the program; OUT.png, a picture of\n"
         "the final board. A better game is written as soon as it is found (at most\n"
         "every 3 s), and a game already in OUT.game is only replaced by a better one.\n"
         "\n"
         "The search:\n"
         "  -l, --level N       nesting level, 1 to 6 (default 3); a search of level N\n"
         "                      plays 100^N games (--iterations to the power N)\n"
         "  -n, --iterations N  searches of the level below at every level, 1 to 100000\n"
         "                      (default 100)\n"
         "  -t, --time SECONDS  search until then, search after search, 0.1 to 1000000,\n"
         "                      or until a game of 256, the best score there is\n"
         "  -j, --threads N     threads, 1 to 1024 (default: every core, " +
         std::to_string(defaultThreads) +
         " here)\n"
         "      --independent   every thread makes searches of its own (default: the\n"
         "                      threads share the top level of one search)\n"
         "      --wide          a spare token may be placed while lines are still to\n"
         "                      make, on a cell that brings a line within reach\n"
         "      --stabilize N   the lowest level adapts to the best of N games at a\n"
         "                      time, 1 to 1000 (default 1)\n"
         "  -s, --seed N        seed of the random choices, 0 or more (default 1)\n"
         "      --from RECORD   go on from the game of a record\n"
         "      --random COUNT  no search: the best of COUNT uniform random games,\n"
         "                      1 to 1000000000\n"
         "      --rules-random  with --random: every move of the rules alike, a spare\n"
         "                      token on any free cell\n"
         "\n"
         "Outputs:\n"
         "  -o, --output OUT    write OUT.game, OUT.script and OUT.png (default best)\n"
         "      --name NAME     the name the script types for the high scores, 1 to 15\n"
         "                      printable characters without O or N (default SEARCH),\n"
         "                      in English without Y or N\n"
         "      --lang LANG     fr (default) or en: the keys of the game's language in\n"
         "                      the script (play it with quinta --lang en)\n"
         "  -q, --quiet         no progress line\n"
         "\n"
         "Records:\n"
         "      --verify RECORD check a record against the rules and print its score\n"
         "      --link RECORD   print the record's link code, or with --base URL the\n"
         "                      page's whole address (URL#g=CODE) that replays it\n"
         "      --base URL      with --link: the page's address that the code follows\n"
         "\n"
         "  -h, --help          this text\n"
         "      --version       the program's version\n"
         "\n"
         "Numbers are plain digits: no sign, exponent or hexadecimal. Without --time the\n"
         "run makes one search (one a thread with --independent), and the same seed and\n"
         "thread count give the same game. Ctrl+C, SIGTERM and SIGHUP stop the search\n"
         "and keep the best game found.\n"
         "\n"
         "Exit status: 0 done; 64 a wrong option; 65 a record that breaks a rule;\n"
         "66 a record that cannot be read; 73 an output that cannot be written.\n";
}

}  // namespace quinta::solver
