/*
 * Checks that buttons showing only a picture tell the user their key, and that the manual agrees.
 * The rows of the manual's table are cut out of its HTML as plain text, then each button on screen
 * without a caption is matched against them by its tool tip, written as "what (key)". Faults come
 * back as sentences, so an empty list means none was found.
 */
#include "tavelon/test/picture_keys.h"

#include "tavelon/test/test_paths.h"
#include "tavelon/test/window_controls.h"

#include <wx/anybutton.h>
#include <wx/tooltip.h>
#include <wx/toplevel.h>

#include <fstream>
#include <iterator>

namespace tavelon::test {

namespace {

const char* const keyChapter = "docs/manual/01_pierwsze_uruchomienie.html";

} // namespace

std::vector<std::string> manualKeyRows() {
    std::ifstream in(sourcePath(keyChapter), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> rows;
    for (std::size_t at = text.find("<tr>"); at != std::string::npos;
         at = text.find("<tr>", at + 4)) {
        // A row without its closing tag ends the search and is dropped.
        const std::size_t end = text.find("</tr>", at);
        if (end == std::string::npos)
            break;
        rows.push_back(text.substr(at, end - at));
    }
    return rows;
}

std::vector<std::string>
pictureKeyFaults(wxTopLevelWindow& window,
                 const std::function<bool(const wxAnyButton&)>& captionedElsewhere) {
    // Read once per process; a manual that cannot be read gives no rows, so each key named is then
    // reported as not listed.
    static const std::vector<std::string> rows = manualKeyRows();
    std::vector<std::string> faults;
    for (wxAnyButton* button : controlsOf<wxAnyButton>(&window)) {
        // A caption shows its own letter.
        if (!button->IsShownOnScreen() || !button->GetLabel().empty() ||
            (captionedElsewhere && captionedElsewhere(*button)))
            continue;
        const wxToolTip* tip = button->GetToolTip();
        const std::string text = tip ? tip->GetTip().utf8_string() : std::string();
        const std::size_t open = text.rfind(" (");
        if (text.empty() || open == std::string::npos || text.back() != ')') {
            faults.push_back("a picture button names no key in its tool tip \"" + text + "\"");
            continue;
        }
        const std::string what = text.substr(0, open);
        // For "Save (Ctrl+S)", open is 4 and the size 13: what is "Save", and key the 6 characters
        // from 6, "Ctrl+S".
        const std::string key = text.substr(open + 2, text.size() - open - 3);
        bool listed = false;
        // Name and key must stand in the same row.
        for (const std::string& row : rows)
            listed = listed || (row.find(what) != std::string::npos &&
                                row.find("<kbd>" + key + "</kbd>") != std::string::npos);
        if (!listed)
            faults.push_back("the manual's key table does not list " + key + " for \"" + what +
                             "\"");
    }
    return faults;
}

} // namespace tavelon::test
