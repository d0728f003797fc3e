#include "host/host.h"
#include "presentation/program.h"

int main(int argc, char** argv) {
  return quinta::host::HostMain(argc, argv, &quinta::presentation::ProgramMain);
}
