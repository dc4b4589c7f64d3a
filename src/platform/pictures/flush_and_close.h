#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "services/result.h"

namespace ripple {

// Flushes and closes a file written through stdio. Only a clean close
// means the bytes reached the file (a full disk often shows here, not at
// the writes), so it fails with "path: reason" when either step fails,
// with the errno of the first that did (EIO where it left none).
// `flushed`, when given, is called with the stream after a flush that
// succeeded and before the close (to keep the file's descriptor).
Result<void> FlushAndClose(std::FILE* stream, const std::string& path,
                           const std::function<void(std::FILE*)>& flushed = {});

}  // namespace ripple
