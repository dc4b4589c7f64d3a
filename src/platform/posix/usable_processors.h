#pragma once

namespace ripple {

// How many processors this process may run on: those of its affinity mask
// (taskset, a container's cpuset), which can be fewer than the machine
// has; at least 1.
unsigned UsableProcessors();

}  // namespace ripple
