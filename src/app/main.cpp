#include <string_view>

#include "app/app.h"
#include "presentation/program.h"

int main(int argc, char** argv) {
  // The game's own version: the last word of its title's version line.
  const std::string_view title = quinta::presentation::kVersionText;
  return quinta::app::Main(argc, argv, &quinta::presentation::ProgramMain,
                           title.substr(title.rfind(' ') + 1), {"QUINTA.PCZ", "QUINTA.PFT"});
}
