#pragma once

// How the window manager stacks the program's windows, as the user sees them: read from the
// root window's stacking list (bottom first) with xprop, each window named by its title.

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <algorithm>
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

// The sizes the X server holds for the managed windows of that title (each its own window,
// without the window manager's frame): what is on the screen, whatever the toolkit believes.
inline std::vector<wxSize> serverSizes(const wxString& title) {
    const std::string list = xpropOutput("-root _NET_CLIENT_LIST");
    const std::regex id("0x[0-9a-fA-F]+");
    const std::regex width(R"(Width: (\d+))");
    const std::regex height(R"(Height: (\d+))");
    std::vector<wxSize> sizes;
    for (std::sregex_iterator it(list.begin(), list.end(), id), end; it != end; ++it) {
        if (windowTitle(it->str()) != title.utf8_string())
            continue;
        const std::string info = xtoolOutput("xwininfo", "-id " + it->str());
        std::smatch w;
        std::smatch h;
        if (std::regex_search(info, w, width) && std::regex_search(info, h, height))
            sizes.emplace_back(std::stoi(w[1].str()), std::stoi(h[1].str()));
    }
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

// Whether the window manager has let every window of that title go and made another window
// active: after a box closes, the stacking it leaves is then the one to read.
inline bool letGo(const std::string& title) {
    const std::vector<std::string> titles = stackedTitles();
    const std::string active = activeTitle();
    return std::find(titles.begin(), titles.end(), title) == titles.end() && !active.empty() &&
           active != title;
}

} // namespace tavelon::test
