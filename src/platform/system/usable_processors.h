#pragma once

namespace ripple {

// How many processors this process may run on: those of its affinity mask
// (taskset or a container's cpuset; on Windows start /affinity or a job
// object), which can be fewer than the machine has; at least 1.
unsigned UsableProcessors();

}  // namespace ripple
