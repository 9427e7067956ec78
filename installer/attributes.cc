/*
 * Picks one of two constant attribute sets, so the returned reference never dangles.
 */
#include "installer/attributes.h"

#include "platform/console/window_video.h"

namespace installer {

const Attributes& attributes_for(int video_mode) {
  return video_mode == console::kColourTextMode ? kColourAttributes : kMonoAttributes;
}

}  // namespace installer
