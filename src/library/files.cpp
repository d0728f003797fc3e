/*
 * Opens text and data files and reads lines and one-line settings from them. OpenText does the
 * work for both OpenTextFile and ReadSetting, and ReadSetting then draws lines through
 * ReadTrimmedLine until one is not blank. OpenDataFile goes its own way because it also has to
 * deal with the read-only attribute and the access mode. TakeStartDirectory has to run before
 * ReadSetting and DrivePart if they are to use a drive other than C:, since both fall back on
 * StartDrive.
 */
#include "library/files.h"

#include <string>

#include "platform/dos/dos.h"

namespace quinta::library {

ShortText StartDirectory = "C:";
ShortText StartDrive = "C:";
int16_t LastIOResult = 0;

namespace {

ShortText DriveOf(std::string_view path) {
  size_t colon = path.find(':');
  if (colon == std::string_view::npos) return "C:";
  return ShortText(path.substr(0, colon + 1));
}

// Names may be longer than a ShortText here (a setting's full path), so
// that an extension added at the end is never cut away.
int16_t OpenText(rt::TextFile& file, std::string_view name, const ShortText& mode) {
  ShortText upperName = UpperCase(ShortText(name));
  int16_t result;
  if (name.empty() || (name.size() <= ShortText::kCapacity && upperName == "CONSOLE:")) {
    rt::Assign(file, "");
    result = rt::Rewrite(file);
  } else if (name.size() <= ShortText::kCapacity && upperName == "PRINTER:") {
    // Like the screen, the printer is opened for output whatever the mode says; an unknown mode is
    // not refused here.
    rt::Assign(file, "PRN");
    result = rt::Rewrite(file);
  } else {
    rt::Assign(file, name);
    ShortText m = UpperCase(mode);
    if (m.empty() || m == "NEW") {
      result = rt::Rewrite(file);
    } else if (m == "OLD") {
      result = rt::Reset(file);
    } else {
      result = kBadFileMode;
    }
  }
  LastIOResult = result;
  return result;
}

}  // namespace

void TakeStartDirectory() {
  uint8_t drive = dos::GetCurrentDrive();
  std::string path;
  if (dos::GetCurrentDir(0, path) != 0) path.clear();
  std::string full;
  full += static_cast<char>('A' + drive);
  full += ":\\";
  full += path;
  // In the root the path is empty, so drive 2 gives "C:\", cut here to "C:"; with GAMES as the
  // path it stays "C:\GAMES".
  if (!full.empty() && full.back() == '\\') full.pop_back();
  StartDirectory = full;
  StartDrive = DriveOf(StartDirectory.view());
}

ShortText DrivePart(const ShortText& path) {
  size_t colon = path.view().find(':');
  if (colon == std::string_view::npos) return StartDrive;
  return UpperCase(ShortText(path.view().substr(0, colon + 1)));
}

int16_t OpenTextFile(rt::TextFile& file, const ShortText& name, const ShortText& mode) {
  return OpenText(file, name.view(), mode);
}

int16_t ReadTrimmedLine(rt::TextFile& file, ShortText& line) {
  bool atEnd = false;
  int16_t result = rt::Eof(file, atEnd);
  LastIOResult = result;
  // At the end LastIOResult stays 0 although the caller gets -1, which keeps a normal end apart
  // from an I/O error.
  if (result != 0 || atEnd) {
    line = "";
    rt::Close(file);
    return result != 0 ? result : int16_t{-1};
  }
  std::string text;
  result = rt::ReadLn(file, text, ShortText::kCapacity);
  LastIOResult = result;
  if (result != 0) {
    line = "";
    rt::Close(file);
    return result;
  }
  line = TrimRight(ShortText(text));
  return 0;
}

ShortText ReadSetting(const ShortText& name, const ShortText& fallback) {
  std::string path;
  if (name.view().find(':') != std::string_view::npos) {
    path = name.str();
  } else if (name.at(1) == '\\') {
    path = StartDrive.str() + name.str();
  } else {
    path = StartDrive.str() + "\\" + name.str();
  }
  path += ".1FO";
  rt::TextFile file;
  if (OpenText(file, path, "Old") != 0) return fallback;
  ShortText line;
  for (;;) {
    int16_t result = ReadTrimmedLine(file, line);
    if (result != 0) return fallback;  // the file is closed already
    if (!line.empty()) {
      rt::Close(file);
      return line;
    }
  }
}

int16_t OpenDataFile(rt::DataFile& file, const ShortText& name, const ShortText& mode) {
  rt::Assign(file, name.view());
  uint16_t attributes = 0;
  // A file whose attributes cannot be read, such as one yet to be created, counts as not
  // read-only.
  if (dos::GetAttributes(name.view(), attributes) != 0) attributes = 0;
  bool readOnly = (attributes & dos::kAttrReadOnly) != 0;
  // Lifted and put back as DOS would, at the same cost; on the host the lift
  // only lets this run open the file, and no link's target is ever changed.
  if (readOnly) {
    dos::SetAttributes(name.view(), static_cast<uint16_t>(attributes & ~dos::kAttrReadOnly));
  }
  ShortText m = UpperCase(mode);
  int16_t result;
  if (m.empty() || m == "NEW") {
    result = rt::Rewrite(file);
  } else if (m == "OLD") {
    uint8_t keep = rt::FileMode;
    // Reset takes its access from this global, so the old value goes back straight after the open
    // and later opens keep theirs.
    rt::FileMode = dos::kAccessReadWrite;
    result = rt::Reset(file);
    rt::FileMode = keep;
  } else {
    result = kBadFileMode;
  }
  LastIOResult = result;
  // This runs after a failed open or an unknown mode too, so the file keeps its attribute either
  // way.
  if (readOnly) dos::SetAttributes(name.view(), attributes);
  return result;
}

}  // namespace quinta::library
