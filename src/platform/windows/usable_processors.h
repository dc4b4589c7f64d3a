#pragma once

namespace ripple {

// How many processors this process may run on: those of its affinity mask
// (start /affinity, a job object), which can be fewer than the machine
// has; at least 1.
unsigned UsableProcessors();

}  // namespace ripple
