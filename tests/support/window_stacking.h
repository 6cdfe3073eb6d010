#pragma once

// How the window manager stacks the program's windows, as the user sees them: read from the
// root window's stacking list (bottom first) with xprop, each window named by its title.

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace tavelon::test {

// What a fixed command of the X tools prints.
inline std::string xtoolOutput(const std::string& tool, const std::string& arguments) {
    const std::string command = "LC_ALL=C.UTF-8 " + tool + " " + arguments + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    if (!pipe)
        return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

inline std::string xpropOutput(const std::string& arguments) {
    return xtoolOutput("xprop", arguments);
}

// Whether a window manager has taken the screen.
inline bool windowManagerRuns() {
    return xpropOutput("-root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
}

// The titles of the managed windows, bottom first; empty without a window manager.
inline std::vector<std::string> stackedTitles() {
    const std::string list = xpropOutput("-root _NET_CLIENT_LIST_STACKING");
    const std::regex id("0x[0-9a-fA-F]+");
    const std::regex name(R"re(= "(.*)"\s*$)re");
    std::vector<std::string> titles;
    for (std::sregex_iterator it(list.begin(), list.end(), id), end; it != end; ++it) {
        const std::string title = xpropOutput("-id " + it->str() + " _NET_WM_NAME");
        std::smatch found;
        titles.push_back(std::regex_search(title, found, name) ? found[1].str() : std::string());
    }
    return titles;
}

// The id of the window the window manager has made active (the one that takes the keys), as
// xprop writes it; empty without one.
inline std::string activeWindowId() {
    const std::string active = xpropOutput("-root _NET_ACTIVE_WINDOW");
    std::smatch id;
    if (!std::regex_search(active, id, std::regex("0x[0-9a-fA-F]+")) || id.str() == "0x0")
        return {};
    return id.str();
}

// The title of the window with that id.
inline std::string windowTitle(const std::string& id) {
    const std::string title = xpropOutput("-id " + id + " _NET_WM_NAME");
    std::smatch found;
    return std::regex_search(title, found, std::regex(R"re(= "(.*)"\s*$)re")) ? found[1].str()
                                                                              : std::string();
}

// The title of the active window; empty without one.
inline std::string activeTitle() {
    const std::string id = activeWindowId();
    return id.empty() ? std::string() : windowTitle(id);
}

// Where the X server holds the managed windows of that title and how large, each its client
// window alone or (withFrame) with the frame the window manager adds around it: what the user
// sees, whatever the toolkit believes. The toolkit may keep a place or size the server never gave.
inline std::vector<wxRect> serverRects(const wxString& title, bool withFrame = false) {
    const std::string list = xpropOutput("-root _NET_CLIENT_LIST");
    const std::regex id("0x[0-9a-fA-F]+");
    const std::regex field(
        R"((Absolute upper-left X|Absolute upper-left Y|Width|Height): +(-?\d+))");
    const std::regex extents(R"(= (\d+), (\d+), (\d+), (\d+))");
    std::vector<wxRect> rects;
    for (std::sregex_iterator it(list.begin(), list.end(), id), end; it != end; ++it) {
        if (windowTitle(it->str()) != title.utf8_string())
            continue;
        const std::string info = xtoolOutput("xwininfo", "-id " + it->str());
        wxRect rect;
        int found = 0;
        for (std::sregex_iterator f(info.begin(), info.end(), field), last; f != last; ++f) {
            const std::string name = (*f)[1].str();
            const int value = std::stoi((*f)[2].str());
            (name == "Width"      ? rect.width
             : name == "Height"   ? rect.height
             : name.back() == 'X' ? rect.x
                                  : rect.y) = value;
            ++found;
        }
        if (found != 4)
            continue;
        const std::string frame = xpropOutput("-id " + it->str() + " _NET_FRAME_EXTENTS");
        std::smatch side;
        if (withFrame && std::regex_search(frame, side, extents)) {
            const int left = std::stoi(side[1].str());
            const int top = std::stoi(side[3].str());
            rect = wxRect(rect.x - left, rect.y - top, rect.width + left + std::stoi(side[2].str()),
                          rect.height + top + std::stoi(side[4].str()));
        }
        rects.push_back(rect);
    }
    return rects;
}

inline std::vector<wxSize> serverSizes(const wxString& title) {
    std::vector<wxSize> sizes;
    for (const wxRect& rect : serverRects(title))
        sizes.push_back(rect.GetSize());
    return sizes;
}

// Whether the window titled upper stands above the one titled lower (the highest of each title).
inline bool stackedAbove(const wxString& upper, const wxString& lower) {
    const std::vector<std::string> titles = stackedTitles();
    int up = -1;
    int down = -1;
    for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
        if (titles[i] == upper.utf8_string())
            up = i;
        if (titles[i] == lower.utf8_string())
            down = i;
    }
    return up >= 0 && down >= 0 && up > down;
}

} // namespace tavelon::test
