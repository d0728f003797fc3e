// The speaker: on, off and its pitch, logged in machine time.
#include "machine/machine.h"

namespace quinta::machine {

void Machine::Speaker(bool on, uint32_t hz) {
  if (on != speakerOn_ || (on && hz != speakerHz_)) Changed();
  if (on) {
    if (!speakerOn_ || hz != speakerHz_) speakerLog_.push_back({now_, true, hz});
    speakerHz_ = hz;
  } else if (speakerOn_) {
    speakerLog_.push_back({now_, false, speakerHz_});
  }
  speakerOn_ = on;
}

}  // namespace quinta::machine
