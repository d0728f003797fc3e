// DOS services on the machine's drive C: (a host folder). Every call returns
// 0 or a DOS error number (2 file not found, 3 path not found, 4 too many
// open files, 5 access denied, 6 invalid handle, 15 invalid drive...).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quinta::dos {

inline constexpr uint8_t kAccessRead = 0, kAccessWrite = 1, kAccessReadWrite = 2;
// Sharing modes of an open, added to the access: no other holder of the file
// may open it with a deny mode of its own until this handle is closed.
inline constexpr uint8_t kDenyAll = 0x10, kDenyWrite = 0x20;
inline constexpr uint16_t kAttrReadOnly = 0x01, kAttrDirectory = 0x10, kAttrArchive = 0x20;
inline constexpr uint8_t kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2;
// Handles that are open at start: 0 standard input, 1 standard output
// (the text screen, through the BIOS teletype), 2 standard error, 4 PRN.
inline constexpr uint16_t kStdOut = 1;
inline constexpr uint16_t kFirstFileHandle = 5, kMaxHandles = 20;
inline constexpr uint16_t kErrorSeek = 25;           // a position before the start of a file
inline constexpr uint16_t kErrorNotSameDevice = 17;  // a rename to another file system
inline constexpr uint16_t kErrorSharing = 32;        // held by another with a deny mode
inline constexpr uint32_t kTicksPerDay = 0x1800B0;   // clock ticks from midnight to midnight
inline constexpr uint8_t kDrives = 5;                // A: to E:, as SetCurrentDrive reports
inline constexpr size_t kMaxTail = 126;              // command tail without its CR

// 3Ch. Never writes through a link, into a FIFO or device, or into a file
// with other names: such an entry is replaced by the new file.
uint16_t Create(std::string_view path, uint16_t attributes, uint16_t& handle);
// 3Dh. Only regular files open: a folder, a FIFO or a device of the host
// gives 5. A sharing mode that another holder denies is retried for a few
// seconds, as DOS retries a conflict, and then gives 32.
uint16_t Open(std::string_view path, uint8_t access, uint16_t& handle);
// 6Ch with action 11h: opens the file, or creates it empty when it does not
// exist; a name that is a link leading nowhere gives 5.
uint16_t OpenOrCreate(std::string_view path, uint8_t access, uint16_t& handle);
uint16_t Commit(uint16_t handle);  // 68h: what was written is on the disk
uint16_t Close(uint16_t handle);   // 3Eh
uint16_t Read(uint16_t handle, std::span<uint8_t> buffer, uint16_t& got);       // 3Fh
uint16_t Write(uint16_t handle, std::span<const uint8_t> data, uint16_t& put);  // 40h
uint16_t Seek(uint16_t handle, int32_t offset, uint8_t whence, uint32_t& pos);  // 42h
uint16_t Delete(std::string_view path);                                         // 41h
// 56h, but an existing target is replaced in one step (the host's rename),
// keeping its mode and owner where it may; a target that is a link is
// replaced at the file it leads to.
uint16_t Rename(std::string_view from, std::string_view to);
uint16_t GetAttributes(std::string_view path, uint16_t& attributes);  // 4300h
// 4301h. Lifting the read-only attribute of a file the user may not write
// holds in the DOS view only, for this run: the host's mode never changes
// for it, so an end at any moment leaves it read-only.
uint16_t SetAttributes(std::string_view path, uint16_t attributes);
uint16_t MakeDir(std::string_view path);    // 39h
uint16_t ChangeDir(std::string_view path);  // 3Bh
// 47h: drive 0 = current, 1 = A:...; the path without drive and leading "\".
uint16_t GetCurrentDir(uint8_t drive, std::string& path);
uint8_t GetCurrentDrive();  // 19h: 0 = A:, 2 = C:
// 0Eh: returns the number of drives; a drive that does not exist is ignored.
uint8_t SetCurrentDrive(uint8_t drive);
void FlushKeyboard();                                                                // 0C00h
void GetTime(uint8_t& hour, uint8_t& minute, uint8_t& second, uint8_t& hundredths);  // 2Ch
void WriteStdOut(std::string_view text);  // 40h on handle 1

// 35h / 25h. A handler in the vector table; nullptr is the BIOS's own.
using Vector = void (*)();
Vector GetVector(uint8_t n);
void SetVector(uint8_t n, Vector v);

// The program's command line as DOS gives it (the PSP tail), and split.
std::string CommandTail();
int ParamCount();
std::string ParamStr(int i);  // 1-based; 0 is the program's path

// This port's word to the player where the program keeps silent: a file the
// program could not save (a read-only table or folder, a link that may not
// be written through, a wait for another game given up by closing). The
// composition root names them when the run ends. Host paths, each once.
void NoteNotSaved(std::string_view path);
const std::vector<std::string>& FilesNotSaved();

// Whether the file open at `handle` may be written over where it lies: a
// regular file, open for writing, with no other name whose bytes would
// change too (a shared table another user owns may be). False for a device
// or a bad handle.
bool WritableInPlace(uint16_t handle);

// Closes every file handle (the end of a program).
void CloseAll();
// Standard handles only, the current directory back to the start one (done
// by platform::Bind).
void ResetState();

}  // namespace quinta::dos
