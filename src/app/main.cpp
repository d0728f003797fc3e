#include "app/app.h"
#include "presentation/program.h"

int main(int argc, char** argv) {
  return quinta::app::Main(argc, argv, &quinta::presentation::ProgramMain);
}
