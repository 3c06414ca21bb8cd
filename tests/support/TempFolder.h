#pragma once
// A folder private to one test or run, removed with it. Its name holds the process id and a
// counter, so processes that run side by side never share one, and the label it is given.
#include <filesystem>
#include <string>

namespace testsupport {

class TTempFolder {
public:
    explicit TTempFolder(const std::string& label = "");
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    std::string Folder() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
