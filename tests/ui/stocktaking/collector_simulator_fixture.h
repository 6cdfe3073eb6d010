#pragma once

// A test with a fresh private temporary folder and a fresh folder for the collector library
// simulators, with the simulators' calls read back and the errors the devices logged.

#include "tavelon/test/log_capture.h"
#include "tavelon/test/session_folder.h"
#include "tavelon/test/temporary_folder.h"
#include "tests/ui/stocktaking/simulator_folder.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tavelon::test {

class CollectorSimulatorTest : public SessionFolderTest {
protected:
    void SetUp() override {
        SessionFolderTest::SetUp();
        simulator_ = std::make_unique<TemporaryFolder>("tavelon-collector");
        ::setenv(simulatorFolderVariable, simulator_->path().c_str(), 1);
        log_ = std::make_unique<LogCapture>();
    }
    void TearDown() override {
        log_.reset();
        ::unsetenv(simulatorFolderVariable);
        simulator_.reset();
        SessionFolderTest::TearDown();
    }

    // Fresh folders and log, for the next case of a table.
    void restart() {
        TearDown();
        SetUp();
    }

    const std::filesystem::path& simulator() const { return simulator_->path(); }
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(simulator() / name, std::ios::binary) << bytes;
    }
    // The lines of a file of the simulator's folder.
    std::vector<std::string> lines(const std::string& name) const {
        std::vector<std::string> out;
        std::ifstream in(simulator() / name);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    std::vector<wxString> errors() const {
        std::vector<wxString> out;
        for (const auto& [level, text] : log_->records())
            if (level == wxLOG_Error)
                out.push_back(text);
        return out;
    }

    // Whether the library at the path is loaded in this process now.
    static bool loaded(const std::filesystem::path& library) {
        void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            ::dlclose(handle);
        return handle != nullptr;
    }
    static unsigned mode(const std::filesystem::path& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
    }

private:
    std::unique_ptr<TemporaryFolder> simulator_;
    std::unique_ptr<LogCapture> log_;
};

} // namespace tavelon::test
