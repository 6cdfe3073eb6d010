#pragma once

// A file read by the programs its users read it with: a python3 script of Debian's own python
// (csv, openpyxl).

#include "tavelon/test/temporary_folder.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace tavelon::test {

// What the script prints about the file, errors included: the file's path and the argument are
// the script's arguments. The script is kept apart from the file's folder.
inline std::string runPython(const std::string& script, const std::string& path,
                             const std::string& argument = "") {
    const TemporaryFolder folder("tavelon-python");
    const std::string scriptPath = (folder / "script.py").string();
    std::ofstream(scriptPath, std::ios::binary) << script;
    const std::string command =
        "/usr/bin/python3 " + scriptPath + " '" + path + "' '" + argument + "' 2>&1";
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

} // namespace tavelon::test
