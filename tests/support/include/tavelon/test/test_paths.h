#pragma once

// Where a test finds the tree's files and what the build made. No folder of the checkout or the
// build is compiled into a test, so another clone compiles the same text and reuses the compiler
// cache: the tree comes from TAVELON_SOURCE_DIR, which CTest gives every test, and the build's
// files are found from the running test program, which lies in the build's bin/.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tavelon::test {

// The tree's folder, or a path under it.
inline std::filesystem::path sourcePath(const std::filesystem::path& relative = {}) {
    const char* root = std::getenv("TAVELON_SOURCE_DIR");
    if (root == nullptr || *root == '\0')
        throw std::runtime_error("TAVELON_SOURCE_DIR is not set: run the test through ctest, or "
                                 "set it to the checkout's folder");
    const std::filesystem::path folder(root);
    return relative.empty() ? folder : folder / relative;
}

// The folder of the running test program (the build's bin/), or a file the build made there.
inline std::filesystem::path builtFile(const std::filesystem::path& name = {}) {
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return name.empty() ? folder : folder / name;
}

// The build's folder (the one above bin/), or a path under it.
inline std::filesystem::path buildPath(const std::filesystem::path& relative = {}) {
    const auto folder = builtFile().parent_path();
    return relative.empty() ? folder : folder / relative;
}

} // namespace tavelon::test
