#include "tests/support/TempFolder.h"

#include <atomic>
#include <cctype>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace testsupport {
namespace {

long ProcessId() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

// The label as a file name, cut short so that the files' paths stay well inside the 260
// characters Windows allows.
std::string FileNamePart(std::string label) {
    for (char& c : label)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return label.substr(0, 48);
}

}  // namespace

TTempFolder::TTempFolder(const std::string& label) {
    static std::atomic<int> counter{0};
    std::string name = "orv-" + std::to_string(ProcessId()) + "-" + std::to_string(counter++);
    if (!label.empty()) name += "-" + FileNamePart(label);
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TTempFolder::~TTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
