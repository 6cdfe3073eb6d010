#include "platform/window_state.h"

#include "platform/paths.h"
#include "platform/replacing_file.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace tavelon::platform {

namespace {

// A window smaller than this is of no use, and one restored to a single row of pixels would be
// lost on the screen.
constexpr int leastWidth = 480;
constexpr int leastHeight = 360;

// The side within the area's: at most the area's, at least the least (where the area has room).
int sideWithin(int side, int least, int room) {
    return std::min(std::max(side, std::min(least, room)), room);
}

// The start moved so that the side stands within the area's room.
int startWithin(int start, int side, int areaStart, int room) {
    return std::clamp(start, areaStart, areaStart + room - side);
}

} // namespace

WindowState placedWindowState(const std::optional<WindowState>& kept, const WindowState& area) {
    WindowState placed;
    if (kept) {
        placed = *kept;
    } else {
        placed.width = area.width * 3 / 4;
        placed.height = area.height * 3 / 4;
        placed.x = area.x + (area.width - placed.width) / 2;
        placed.y = area.y + (area.height - placed.height) / 2;
        placed.maximized = true;
    }
    placed.width = sideWithin(placed.width, leastWidth, area.width);
    placed.height = sideWithin(placed.height, leastHeight, area.height);
    placed.x = startWithin(placed.x, placed.width, area.x, area.width);
    placed.y = startWithin(placed.y, placed.height, area.y, area.height);
    return placed;
}

std::filesystem::path mainWindowStateFile() {
    return platform::userConfigFolder() / "main_window";
}

std::filesystem::path reportWindowStateFile() {
    return platform::userConfigFolder() / "report_window";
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
            if (equals + 1 + used == line.size())
                values[line.substr(0, equals)] = value;
        } catch (const std::exception&) {
            // Not a number: the key stays missing.
        }
    }
    for (const char* key : {"x", "y", "width", "height", "maximized"})
        if (!values.count(key))
            return std::nullopt;
    WindowState state{values["x"], values["y"], values["width"], values["height"],
                      values["maximized"] != 0};
    if (state.width < 1 || state.height < 1)
        return std::nullopt;
    return state;
}

bool writeWindowState(const std::filesystem::path& file, const WindowState& state, int* reason) {
    std::ostringstream text;
    text << "x=" << state.x << "\ny=" << state.y << "\nwidth=" << state.width
         << "\nheight=" << state.height << "\nmaximized=" << (state.maximized ? 1 : 0) << "\n";
    // Whole or not at all: a place cut short would lose the one kept before.
    platform::ReplacingFile out(file);
    const bool written = out.write(text.str()) && out.commit();
    if (reason)
        *reason = out.error();
    return written;
}

} // namespace tavelon::platform
