#include "arcview/ShapefileLayout.h"

#include "platform/rtl/FileStream.h"

#ifndef _WIN32
#include <filesystem>
#include <system_error>
#endif

namespace shp {

#ifndef _WIN32
namespace {

bool SameLettersIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// Of several candidates the smallest name wins, so the result does not depend on the order in
// which the folder lists them.
std::string WithExtensionInAnyCase(const std::string& basePath, const std::string& extension) {
    const std::size_t slash = basePath.rfind('/');
    const std::string folderPart = slash == std::string::npos ? "" : basePath.substr(0, slash + 1);
    const std::string stem = basePath.substr(folderPart.size());
    std::string best;
    std::error_code error;
    std::filesystem::directory_iterator entry(folderPart.empty() ? "." : folderPart, error), end;
    for (; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() != stem.size() + extension.size() || name.compare(0, stem.size(), stem) != 0 ||
            !SameLettersIgnoringCase(name.substr(stem.size()), extension))
            continue;
        const std::string candidate = folderPart + name;
        if (rtl::FileExists(candidate) && (best.empty() || candidate < best)) best = candidate;
    }
    return best;
}

}  // namespace
#endif

std::string CompanionFile(const std::string& basePath, const std::string& extension) {
    const std::string exact = basePath + extension;
#ifndef _WIN32
    if (!rtl::FileExists(exact)) {
        std::string found = WithExtensionInAnyCase(basePath, extension);
        if (!found.empty()) return found;
    }
#endif
    return rtl::ResolveFileNameCase(exact);
}

}  // namespace shp
