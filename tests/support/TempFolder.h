#pragma once
// A folder private to one test, removed with it. Its name holds the process id, a counter and
// the running test's name, so test processes that run side by side never share one.
#include <filesystem>
#include <string>

namespace testsupport {

class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    std::string Folder() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
