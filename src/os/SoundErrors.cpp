/*
 * Turns a sound error code into words for the person.
 */
#include "os/SoundSource.h"

namespace lum::os {

const char* soundErrorText(int32_t code) {
  switch (static_cast<SoundError>(code)) {
    case SoundError::none:
      return "nothing failed";
    case SoundError::noOutput:
      return "there is no sound output to listen to";
    case SoundError::outputTaken:
      return "another program holds the sound output for itself";
    case SoundError::serverDown:
      return "no sound server answers";
    case SoundError::outputGone:
      return "the sound output went away";
    case SoundError::accessDenied:
      return "the sound server refused access";
    case SoundError::formatRefused:
      return "the sound output's format is not one this program reads";
    // Falls through to the text after the switch, which also answers any code outside the
    // enumeration.
    case SoundError::requestFailed:
      break;
  }
  return "the sound server failed a request";
}

}  // namespace lum::os
