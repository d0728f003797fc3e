/*
 * Reads the steady clock and cuts it to whole microseconds.
 */
#include "host/clock.h"

#include <chrono>

namespace quinta::host {

int64_t WallUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace quinta::host
