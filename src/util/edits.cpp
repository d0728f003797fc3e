/*
 * Ranks option names by edit distance from a typed word, or returns the first that begins with it;
 * two leading characters of each name are skipped.
 */
#include "util/edits.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

namespace quinta::util {

size_t Edits(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // One row serves for the whole table, so diagonal keeps the old value of row[j - 1], which has
    // been overwritten by then.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

std::string NearestOption(std::string_view typed, const std::vector<std::string>& names) {
  typed.remove_prefix(std::min(typed.find_first_not_of('-'), typed.size()));
  typed = typed.substr(0, typed.find('='));
  std::string bare;
  for (const char c : typed) bare += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string best;
  size_t bestEdits = SIZE_MAX;
  for (const auto& n : names) {
    const std::string_view name = std::string_view(n).substr(std::min(n.size(), size_t{2}));
    if (!bare.empty() && name.rfind(bare, 0) == 0) return n;
    // Of names as far, one with the typed word's first letter (-qx: --quiet).
    const size_t e = 2 * Edits(bare, name) + (bare.empty() || name.empty() || name[0] != bare[0]);
    // Strictly less keeps the earlier name on a tie. Distances count double so that the
    // first-letter penalty of 1 never outweighs an edit.
    if (e < bestEdits) {
      bestEdits = e;
      best = n;
    }
  }
  return best;
}

}  // namespace quinta::util
