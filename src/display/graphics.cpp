/*
 * Registers the linked drivers and fonts, then opens, reuses and closes graphics modes.
 * CurrentDriver and CurrentMode record what is open, and both OpenGraphics and CloseGraphics
 * decide by them what is left to do. RegisterLinkedGraphics has to run before InitGraphicsState,
 * which copies a font number it obtained. A mode that cannot be opened ends the program instead of
 * returning to the caller.
 */
#include "display/graphics.h"

#include <string>

#include "library/boxes.h"
#include "library/files.h"
#include "platform/crt/crt.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graph.h"
#include "platform/runtime/runtime.h"
#include "settings/texts.h"

namespace quinta::display {

using library::ShortText;

int16_t CurrentDriver = 0;
int16_t CurrentMode = -1;
int16_t FontSansSerif = 0, FontSmall = 0, FontTriplex = 0, FontScript = 0;
int16_t GameFont = 0;

LinkedImages LinkedGraphics = {graph::CgaDriver, graph::EgaVgaDriver, graph::SansFont,
                               graph::LittFont,  graph::TriplexFont,  graph::ScriptFont};

void ReportRegistrationFailure(const ShortText& what) {
  std::string line(what.view());
  line += ": ";
  line += graph::grapherrormsg(graph::graphresult());
  line += "\r\n";
  dos::WriteStdOut(line);
  rt::Halt(1);
}

void RegisterLinkedGraphics() {
  if (graph::registerbgidriver(LinkedGraphics.cgaDriver) < 0)
    ReportRegistrationFailure("Driver CGA");
  if (graph::registerbgidriver(LinkedGraphics.egaVgaDriver) < 0)
    ReportRegistrationFailure("Driver EGA/VGA");
  // All four first: a failure is reported once they have all been tried.
  FontSansSerif = graph::registerbgifont(LinkedGraphics.sans);
  FontSmall = graph::registerbgifont(LinkedGraphics.small);
  FontTriplex = graph::registerbgifont(LinkedGraphics.triplex);
  FontScript = graph::registerbgifont(LinkedGraphics.script);
  if (FontSansSerif < 0) ReportRegistrationFailure("SansSerifFont");
  if (FontSmall < 0) ReportRegistrationFailure("SmallFont");
  if (FontTriplex < 0) ReportRegistrationFailure("TriplexFont");
  if (FontScript < 0) ReportRegistrationFailure("ScribeFont");
}

void InitGraphicsState() {
  CurrentDriver = 0;
  CurrentMode = -1;
  GameFont = FontScript;
}

void CloseGraphics() {
  if (CurrentMode == -1) return;
  graph::closegraph();
  CurrentDriver = 0;
  CurrentMode = -1;
}

namespace {

// A change of directory whose failure ends the program as an I/O error.
void ChangeDirectory(const ShortText& path) {
  // Changing directory in DOS does not switch drives, so a path such as C:\GAMES first makes drive
  // C current, number 2 when A is 0. A path without a drive letter stays on the current drive.
  const uint8_t letter = library::UpperCase(path).at(1);
  if (path.at(2) == ':' && letter >= 'A' && letter <= 'Z')
    dos::SetCurrentDrive(static_cast<uint8_t>(letter - 'A'));
  rt::IOCheck(static_cast<int16_t>(dos::ChangeDir(path.view())),
              "changing to the directory " + path.str());
}

// The current drive and directory, without a trailing "\" ("C:" at a root).
ShortText CurrentDirectory() {
  std::string dir;
  dos::GetCurrentDir(0, dir);
  ShortText c;
  c += static_cast<char>('A' + dos::GetCurrentDrive());
  c += ":\\";
  c += dir;
  if (c.size() > 0 && c[c.size() - 1] == '\\') c = c.view().substr(0, c.size() - 1);
  return c;
}

bool Opened(int16_t kind, std::string_view path) {
  // initgraph takes both variables by reference and can leave an error code in the driver, so the
  // mode goes in as a copy and the driver is set again before each attempt.
  int16_t mode = CurrentMode;
  CurrentDriver = kind;
  graph::initgraph(CurrentDriver, mode, path);
  crt::Delay(1);
  return graph::graphresult() == graph::grOk;
}

}  // namespace

void OpenGraphics(int16_t kind) {
  if (CurrentMode >= 0) {
    if (kind == CurrentDriver) {
      // Setting the same mode again clears the screen and restores the drawing defaults without
      // loading the driver anew.
      graph::setgraphmode(CurrentMode);
      crt::Delay(1);
      return;
    }
    CloseGraphics();
  }
  CurrentDriver = kind;
  if (kind == graph::EGA) {
    CurrentMode = graph::EGAHI;
  } else if (kind == graph::VGA) {
    CurrentMode = graph::VGAHI;
  } else {
    library::MessageBox(0, ShortText(settings::Say(settings::Msg::UnknownDriver)) + "(" +
                               library::IntToText(kind).view() + ")" +
                               settings::Say(settings::Msg::UnknownDriverEnd));
    rt::Halt(1);
  }
  // With the drivers in memory the first attempt opens; the paths only
  // matter when the library cannot use them.
  if (Opened(kind, "..")) return;
  if (Opened(kind, ".")) return;

  const ShortText c = CurrentDirectory();
  const ShortText p = library::DrivePart(library::StartDirectory);
  const ShortText q = library::UpperCase(library::ReadSetting("pilotes", "C:\\devkit"));
  // In DOS a bare C: means that drive's current directory, not its root, so a path equal to the
  // start drive's part gets a backslash. The way back below does the same.
  ChangeDirectory(q == p.view() ? p + "\\" : q);
  int16_t mode = CurrentMode;
  CurrentDriver = kind;
  graph::initgraph(CurrentDriver, mode, q.view());
  crt::Delay(1);
  // Kept in e because reading graphresult resets it, and both the test and the message need the
  // code.
  const int16_t e = graph::graphresult();
  if (e == graph::grOk) {
    ChangeDirectory(c == p.view() ? p + "\\" : c);
    return;
  }
  // Marks graphics as closed, so that a later CloseGraphics returns at once.
  CurrentMode = -1;
  library::MessageBox(e, graph::grapherrormsg(e));
  rt::Halt(1);
}

}  // namespace quinta::display
