// The library's file access: text files on the screen, the printer or a
// named file, trimmed lines, one-line setting files (".1FO") and data files.
// Nothing here shows a message or ends the program: every routine returns the
// platform's I/O result (0 = success) and keeps it in LastIOResult.
#pragma once

#include <cstdint>

#include "library/text.h"
#include "platform/runtime/runtime.h"

namespace quinta::library {

// Drive and directory at start-up, without a trailing "\" ("C:" for the
// root of C:), and its drive part ("C:").
extern ShortText StartDirectory;
extern ShortText StartDrive;
extern int16_t LastIOResult;

// Returned by OpenTextFile and OpenDataFile for a mode they do not know
// (DOS "invalid access code").
inline constexpr int16_t kBadFileMode = 12;

// Takes StartDirectory and StartDrive from DOS (part of the start-up step).
void TakeStartDirectory();

ShortText DrivePart(const ShortText& path);
// name "" or "CONSOLE:": the screen; "PRINTER:": PRN; otherwise the file,
// mode "" / "NEW" created for output, "OLD" opened for input.
int16_t OpenTextFile(rt::TextFile& file, const ShortText& name, const ShortText& mode);
// 0: a line (at most 90 characters, trailing blanks cut); -1: at the end;
// anything else: an I/O error. The file is closed unless 0 is returned.
int16_t ReadTrimmedLine(rt::TextFile& file, ShortText& line);
// The first non-blank line of name + ".1FO", or fallback.
ShortText ReadSetting(const ShortText& name, const ShortText& fallback);
// mode "" / "NEW": created or emptied; "OLD": opened for reading and
// writing. A read-only attribute is lifted for the time of the open.
int16_t OpenDataFile(rt::DataFile& file, const ShortText& name, const ShortText& mode);

}  // namespace quinta::library
