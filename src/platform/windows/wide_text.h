#pragma once

#include <string>
#include <string_view>

namespace ripple {

// The program keeps its text, its paths included, in UTF-8; Windows' own
// calls take UTF-16. Bytes that are not UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The errno value that stands for a Windows error code, for the reports
// and the callers that decide by cause: a full disk is ENOSPC, a reader
// that went away EPIPE, a missing file ENOENT; EIO for what has none.
int ErrnoFromWindowsError(unsigned long error);

}  // namespace ripple
