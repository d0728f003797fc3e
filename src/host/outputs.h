// What every host writes about a run: text dumps, the sound log, files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace quinta::host {

// 25 lines of 80 characters, code page 437 as UTF-8, each ending in '\n'.
std::string TextDump(const machine::Machine& m);
// The rows up to the last one that is not blank, trailing blanks cut; empty
// when the screen is not in text mode.
std::string FinalRows(const machine::Machine& m);
// "MS on HZ" / "MS off", a line a change.
std::string SoundLog(const std::vector<machine::SpeakerEvent>& log);
// A PNG of `picture`, encoded in memory.
bool PngBytes(const util::RgbPicture& picture, std::string& bytes, std::string* error = nullptr);
// That PNG through the one safe write.
bool WritePicture(const std::filesystem::path& path, const util::RgbPicture& picture,
                  std::string* error = nullptr);
// Through the one safe write: never through a link or into a FIFO planted at
// the name. False (and a message) when the file cannot be written.
bool WriteTextFile(const std::filesystem::path& path, std::string_view content,
                   std::string* error = nullptr);

// `png` as the next free drive/screenshots/quinta-NNN.png, made there: never
// in place of an entry of any kind, and only into folders that no other user
// could have planted an entry in. Both folders are opened and checked once,
// and the file made relative to them, so one swapped for a link meanwhile
// takes nothing. False, and why, when it cannot be.
bool WriteScreenshot(const std::filesystem::path& drive, std::string_view png,
                     std::filesystem::path& written, std::string* error = nullptr);

}  // namespace quinta::host
