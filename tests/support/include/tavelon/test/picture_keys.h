#pragma once

// A shown window's picture buttons (no caption of their own) as a user learns their keys: each
// names its key in its tool tip, "Odśwież widok (F5)", and the manual's key table lists that
// key beside that text.

#include <functional>
#include <string>
#include <vector>

class wxAnyButton;
class wxTopLevelWindow;

namespace tavelon::test {

// What is wrong, a sentence each: a picture button whose tool tip names no key, or whose key
// the manual's table does not list beside the tool tip's text. A button whose caption another
// control draws (a bar button's face) is told by captionedElsewhere.
std::vector<std::string>
pictureKeyFaults(wxTopLevelWindow& window,
                 const std::function<bool(const wxAnyButton&)>& captionedElsewhere = {});

// The rows of the manual's key table as written (the chapter's HTML, one row a string).
std::vector<std::string> manualKeyRows();

} // namespace tavelon::test
