/*
 * Keeps the main window's place, size and maximized flag as "key=number" lines in the user's
 * configuration folder. Reading takes the lines in any order and skips unknown keys, but yields a
 * state only when it is complete.
 */
#include "main/register/window_state.h"

#include "platform/paths.h"

#include <fstream>
#include <map>
#include <string>

namespace tavelon::assets {

std::filesystem::path mainWindowStateFile() {
    return platform::userConfigFolder() / "main_window";
}

std::optional<WindowState> readWindowState(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    std::map<std::string, int> values;
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        try {
            std::size_t used = 0;
            const int value = std::stoi(line.substr(equals + 1), &used);
            // stoi stops at the first character that is no digit, so "x=12px" uses 2 characters
            // and 1 + 1 + 2 is not 6: the line is ignored.
            if (equals + 1 + used == line.size())
                values[line.substr(0, equals)] = value;
        } catch (const std::exception&) {
            // Not a number: the key stays missing.
        }
    }
    // Must come before the lookups below, since operator[] would quietly add a missing key as 0.
    for (const char* key : {"x", "y", "width", "height", "maximized"})
        if (!values.count(key))
            return std::nullopt;
    WindowState state{values["x"], values["y"], values["width"], values["height"],
                      values["maximized"] != 0};
    if (state.width < 1 || state.height < 1)
        return std::nullopt;
    return state;
}

bool writeWindowState(const std::filesystem::path& file, const WindowState& state) {
    std::ofstream out(file, std::ios::trunc);
    out << "x=" << state.x << "\ny=" << state.y << "\nwidth=" << state.width
        << "\nheight=" << state.height << "\nmaximized=" << (state.maximized ? 1 : 0) << "\n";
    // Buffered text may fail only when flushed, so the stream is tested after that; a file that
    // could not be opened also gives false.
    return static_cast<bool>(out.flush());
}

} // namespace tavelon::assets
