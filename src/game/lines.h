// The rule engine: the line test, the candidate lines of a new token, the
// playable-cell test with the help rings built on it, and the commitment of
// a chosen line.
#pragma once

#include <cstdint>

#include "game/board.h"

namespace quinta::game {

// Candidate lines of the current turn, entries 1..candidateCount, as
// parallel arrays. One search yields at most 20 entries (four directions,
// five windows each).
inline constexpr int16_t kMaxCandidates = 21;
extern int16_t startCol[kMaxCandidates + 1];
extern int16_t endCol[kMaxCandidates + 1];
extern int16_t startRow[kMaxCandidates + 1];
extern int16_t endRow[kMaxCandidates + 1];
extern int16_t stepCol[kMaxCandidates + 1];
extern int16_t stepRow[kMaxCandidates + 1];
extern int16_t direction[kMaxCandidates + 1];
extern int16_t candidateCount;

extern bool helpShown;  // rings are on the screen

// Run once for every pink pawn a committed line captures.
using CaptureSignal = void (*)();

// The five cells from (col, row) on are all occupied and none of their four
// links in dir is used. Callers pass the step that belongs to dir.
bool LineIsFree(int16_t col, int16_t row, int16_t dCol, int16_t dRow, Direction dir);
void AddCandidate(int16_t col, int16_t row, int16_t dCol, int16_t dRow, Direction dir);
// Every free window of dir that contains (col, row), from the one that ends
// on it to the one that starts on it.
void CollectCandidates(int16_t col, int16_t row, int16_t dCol, int16_t dRow, Direction dir);
bool AnyLineThrough(int16_t col, int16_t row, int16_t dCol, int16_t dRow, Direction dir);

// The search for a token put on the free cell (col, row): empties the list,
// marks the cell occupied and collects its lines in directions 0..3. With no
// line the cell is freed again and the answer is false.
bool FindLinesThrough(int16_t col, int16_t row);
// A token on the free cell (col, row) would complete a line. Leaves the board
// as it was.
bool CellIsPlayable(int16_t col, int16_t row);

// First entry (in list order) with (col, row) as its first or fifth point; 0
// if none.
int16_t FindCandidateByEnd(int16_t col, int16_t row);

void DrawBoardLine(int16_t originX, int16_t originY, int16_t col1, int16_t row1, int16_t col2,
                   int16_t row2);
// Commits entry n: uses its links, paints it, captures its pink pawns
// (running captureSignal for each) and counts its points. The caller adds
// the point to score.
void CommitLine(int16_t n, CaptureSignal captureSignal);

// The turn's capture signal: three short beeps when sound is on.
void SignalCapture();

void ShowHelp();
void HideHelp();

}  // namespace quinta::game
