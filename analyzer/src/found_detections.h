#ifndef MARADUNE_ANALYZER_FOUND_DETECTIONS_H_
#define MARADUNE_ANALYZER_FOUND_DETECTIONS_H_

#include <vector>

#include "maradune/analyzer/detection.h"

namespace maradune::analyzer {

// The detections of one call, as the recognizers returned them. Each list
// stays where its recognizer built it: joining them would hold two copies
// at once, and on dense text the detections outweigh the text severalfold.
class FoundDetections {
 public:
  // Takes over one recognizer's list as it is: trimming it to its size
  // would copy it.
  void add(std::vector<Detection> found);

  // Pointers to every detection, in the order they were added; valid until
  // take().
  std::vector<Detection*> pointers();

  // The detections that `chosen` points at (pointers() of this list, no
  // two the same), moved out in that order; every other detection is
  // destroyed and this list left empty. The result takes the room of a
  // list that holds them all in at most twice the room they need, so that
  // no detection is held twice; without one it is made apart. Besides the
  // lists and the result it holds about nine bytes per detection.
  std::vector<Detection> take(std::vector<Detection*> chosen);

 private:
  std::vector<std::vector<Detection>> lists_;
};

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_FOUND_DETECTIONS_H_
