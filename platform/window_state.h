#pragma once

// Where and how large a window (the register, the report window) was when the user left it,
// kept in a small text file of the per-user configuration folder so that it opens the same way
// next time.

#include <filesystem>
#include <optional>

namespace tavelon::platform {

struct WindowState {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
    bool operator==(const WindowState&) const = default;
};

// Where the register opens on a work area (a state's place and size, its flag unused): as the
// user left it, its size at most the area's and at least a usable one, moved into the area; on
// the first start (none kept) maximised, over a size to come back to three quarters of the area,
// centred.
WindowState placedWindowState(const std::optional<WindowState>& kept, const WindowState& area);

// "main_window" in the per-user configuration folder.
std::filesystem::path mainWindowStateFile();
// "report_window" there: where the report window was when the user last closed it.
std::filesystem::path reportWindowStateFile();

// The state kept in the file; none when the file is missing or does not hold a whole state
// with a size of at least one pixel each way (the first start, or a damaged file).
std::optional<WindowState> readWindowState(const std::filesystem::path& file);

// Keeps the state in the file; false when it cannot be written, the writer's reason (as
// ReplacingFile::error()) in reason when given.
bool writeWindowState(const std::filesystem::path& file, const WindowState& state,
                      int* reason = nullptr);

} // namespace tavelon::platform
