#pragma once
// The system's own words for why a call failed, as a person reads them in a message.
#include <string>

namespace rtl {

#ifdef _WIN32
// The text of the calling thread's last error (GetLastError), without its line break; a
// failure the system gave no code for says so.
std::string LastSystemErrorText();
#endif

}  // namespace rtl
