#include "tavelon/test/window_look.h"

#include "platform/wx/window_fit.h"
#include "tavelon/test/screen_picture.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_drawing.h"

#include <wx/anybutton.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/ctrlsub.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/translation.h>
#include <wx/utils.h>
#include <wx/vscroll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tavelon::test {

namespace {

// English texts that are never right in a Polish window, whatever the catalogues hold; compared
// without their mnemonic and a closing colon or ellipsis. ("Login" is a Polish word too.)
const std::set<std::string> englishTexts = {
    "Cancel",      "Close",          "Help",      "Yes",    "No",          "Apply",   "Save",
    "Print",       "Preview",        "Settings",  "Export", "Browse",      "Clear",   "Add",
    "Remove",      "Change",         "From",      "To",     "Speed",       "Parity",  "Data bits",
    "Stop bits",   "None",           "Even",      "Odd",    "Mark",        "Space",   "Export data",
    "Import data", "Delimiter",      "Password",  "User",   "Users",       "Groups",  "Name",
    "Date",        "Value",          "Alignment", "Font",   "Save report", "Filters", "Select",
    "Delete",      "Edit",           "New",       "Open",   "Error",       "Warning", "Question",
    "Information", "database table", "replace",   "append",
};

} // namespace

std::string bare(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != '&' || (i + 1 < text.size() && text[i + 1] == '&' && ++i))
            out += text[i];
    while (!out.empty() && (out.back() == ':' || out.back() == '.' || out.back() == ' '))
        out.pop_back();
    return out;
}

void collect(wxWindow& window, std::vector<Shown>& out) {
    for (wxWindow* child : window.GetChildren()) {
        if (!child->IsShown())
            continue;
        const std::string kind = wxString(child->GetClassInfo()->GetClassName()).utf8_string();
        if (auto* grid = dynamic_cast<wxGrid*>(child)) {
            for (int c = 0; c < grid->GetNumberCols(); ++c)
                out.push_back({kind + " column", grid->GetColLabelValue(c), true});
            for (int r = 0; r < grid->GetNumberRows(); ++r)
                for (int c = 0; c < grid->GetNumberCols(); ++c)
                    out.push_back({kind + " cell", grid->GetCellValue(r, c), true});
        } else if (auto* list = dynamic_cast<wxListCtrl*>(child); list && list->InReportView()) {
            for (int c = 0; c < list->GetColumnCount(); ++c) {
                wxListItem item;
                item.SetMask(wxLIST_MASK_TEXT);
                list->GetColumn(c, item);
                out.push_back({kind + " column", item.GetText(), true});
            }
        } else if (auto* book = dynamic_cast<wxNotebook*>(child)) {
            for (std::size_t p = 0; p < book->GetPageCount(); ++p)
                out.push_back({kind + " page", book->GetPageText(p), true});
        } else if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
            out.push_back({kind, text->GetValue(), false});
        } else if (auto* items = dynamic_cast<wxItemContainerImmutable*>(child)) {
            for (unsigned i = 0; i < items->GetCount(); ++i)
                out.push_back({kind + " item", items->GetString(i), true});
        } else if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxAnyButton*>(child) ||
                   dynamic_cast<wxCheckBox*>(child) || dynamic_cast<wxRadioButton*>(child) ||
                   dynamic_cast<wxStaticBox*>(child)) {
            out.push_back({kind, child->GetLabel(), true});
        }
        collect(*child, out);
    }
}

bool scrollsItsChildren(wxWindow& window, const Scrolls& scrolls) {
    return dynamic_cast<wxScrollHelperBase*>(&window) ||
           dynamic_cast<wxVarScrollHelperBase*>(&window) || (scrolls && scrolls(window));
}

std::string described(wxWindow& window) {
    const std::string kind = wxString(window.GetClassInfo()->GetClassName()).utf8_string();
    const wxRect r = window.GetRect();
    return kind + " '" + window.GetLabel().utf8_string() + "' at " + std::to_string(r.x) + "," +
           std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
}

// Shown children that stand partly outside the client area of what holds them, and shown
// siblings that cover each other. A static box frames its neighbours, so it overlaps them.
void placementFaults(wxWindow& parent, const Scrolls& scrolls, Strings& faults) {
    std::vector<wxWindow*> shown;
    for (wxWindow* child : parent.GetChildren())
        if (child->IsShown() && !child->IsTopLevel())
            shown.push_back(child);
    // A notebook places its pages itself, inside its tabs' frame.
    if (!scrollsItsChildren(parent, scrolls) && !dynamic_cast<wxNotebook*>(&parent)) {
        const wxRect inside(wxPoint(0, 0), parent.GetClientSize());
        for (wxWindow* child : shown) {
            const wxRect r = child->GetRect();
            if (r.width > 0 && r.height > 0 && !inside.Contains(r))
                faults.push_back("outside: " + described(*child) + " beyond " +
                                 std::to_string(inside.width) + "x" +
                                 std::to_string(inside.height) + " of " + described(parent));
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (dynamic_cast<wxStaticBox*>(shown[i]))
                continue;
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                if (dynamic_cast<wxStaticBox*>(shown[j]))
                    continue;
                const wxRect a = shown[i]->GetRect();
                const wxRect b = shown[j]->GetRect();
                if (a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.Intersects(b))
                    faults.push_back("overlap: " + described(*shown[i]) + " and " +
                                     described(*shown[j]));
            }
        }
    }
    for (wxWindow* child : shown)
        placementFaults(*child, scrolls, faults);
}

// The room a control's text takes in its own font, each line measured, without the mnemonic's
// "&"; nothing for a control without text.
wxSize textRoom(wxWindow& control, const wxString& label) {
    const wxString text = wxControl::RemoveMnemonics(label);
    wxSize room;
    if (text.empty())
        return room;
    for (const wxString& line : wxSplit(text, '\n', 0)) {
        const wxSize extent = control.GetTextExtent(line.empty() ? wxString(" ") : line);
        room.x = std::max(room.x, extent.x);
        room.y += extent.y;
    }
    return room;
}

// Shown controls whose text (and picture, on a button) does not fit in their client area: what
// the control shows must fit inside it, whatever best size it claims. A bitmap button shows its
// picture only (a drawn button's label is on it); a button with both shows the picture beside
// or above the text, whichever way it is laid out.
void textRoomFaults(wxWindow& parent, Strings& faults) {
    for (wxWindow* child : parent.GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        wxSize text;
        wxSize bitmap;
        if (auto* bitmapButton = dynamic_cast<wxBitmapButton*>(child)) {
            if (bitmapButton->GetBitmap().IsOk())
                bitmap = bitmapButton->GetBitmap().GetSize();
        } else if (auto* button = dynamic_cast<wxAnyButton*>(child)) {
            text = textRoom(*button, button->GetLabel());
            if (button->GetBitmap().IsOk())
                bitmap = button->GetBitmap().GetSize();
        } else if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxCheckBox*>(child) ||
                   dynamic_cast<wxRadioButton*>(child)) {
            text = textRoom(*child, child->GetLabel());
        }
        const wxSize client = child->GetClientSize();
        const auto fits = [&client](int width, int height) {
            return width <= client.x && height <= client.y;
        };
        const bool fit = fits(std::max(text.x, bitmap.x), text.y + bitmap.y) ||
                         fits(text.x + bitmap.x, std::max(text.y, bitmap.y));
        if (!fit)
            faults.push_back("text beyond its control: " + described(*child) + " needs " +
                             std::to_string(std::max(text.x, bitmap.x)) + "x" +
                             std::to_string(text.y + bitmap.y) + " or " +
                             std::to_string(text.x + bitmap.x) + "x" +
                             std::to_string(std::max(text.y, bitmap.y)) + " in its client " +
                             std::to_string(client.x) + "x" + std::to_string(client.y));
        textRoomFaults(*child, faults);
    }
}

// The window whole within the work area of its screen.
void screenFaults(wxTopLevelWindow& window, Strings& faults) {
    const wxRect area = wxDisplay(&window).GetClientArea();
    const wxRect frame = window.GetScreenRect();
    const std::string size = std::to_string(frame.width) + "x" + std::to_string(frame.height);
    const std::string work = std::to_string(area.width) + "x" + std::to_string(area.height);
    if (frame.width > area.width || frame.height > area.height)
        faults.push_back("larger than the work area: " + size + " on " + work);
    else if (!window.IsMaximized() && !area.Contains(frame))
        faults.push_back("off the screen: " + size + " at " + std::to_string(frame.x) + "," +
                         std::to_string(frame.y) + " on " + work);
}

// The window's size on its screen, for the walk's record.
std::string sizeOnScreen(wxTopLevelWindow& window) {
    const wxRect area = wxDisplay(&window).GetGeometry();
    const wxSize size = window.GetSize();
    return std::to_string(size.x) + "x" + std::to_string(size.y) + " on " +
           std::to_string(area.width) + "x" + std::to_string(area.height);
}

// What is wrong with the window as shown. scrolls names the project's own scrolling containers.
Strings faultsOf(wxTopLevelWindow& window, bool numbers, const Scrolls& scrolls) {
    Strings faults;
    screenFaults(window, faults);
    placementFaults(window, scrolls, faults);
    for (const std::string& cut : platform::cutControls(window))
        faults.push_back("cut: " + cut);
    textRoomFaults(window, faults);
    std::vector<Shown> texts{{"title", window.GetTitle(), true}};
    collect(window, texts);
    wxTranslations* translations = wxTranslations::Get();
    const std::regex wrongDate(R"(\b\d{4}-\d{1,2}-\d{1,2}\b|\b\d{1,2}/\d{1,2}/\d{2,4}\b)");
    const std::regex anyDate(R"((^|[^\d.])(\d{1,4}\.\d{1,2}\.\d{2,4})($|[^\d.]))");
    const std::regex dayFirst(R"(\d{2}\.\d{2}\.\d{4})");
    const std::regex pointNumber(R"((^|[^\d.,])\d+\.\d+($|[^\d.]))");
    const std::regex monthOfYear(R"((^|[^\d.,])\d{1,2}\.(19|20)\d{2}($|[^\d.]))");
    for (const Shown& shown : texts) {
        const std::string text = shown.text.utf8_string();
        const std::string where = shown.where + " '" + text + "'";
        if (text.empty())
            continue;
        if (shown.label) {
            const wxString* polish =
                translations ? translations->GetTranslatedString(shown.text) : nullptr;
            if (polish && !polish->empty() && *polish != shown.text)
                faults.push_back("untranslated: " + where);
            else if (englishTexts.count(bare(text)))
                faults.push_back("English: " + where);
        }
        // A version number (1.9.30) is no date.
        const bool version =
            text.find("ersj") != std::string::npos || text.find("ersion") != std::string::npos;
        if (version) {
        } else if (std::regex_search(text, wrongDate))
            faults.push_back("date not dd.mm.yyyy: " + where);
        for (std::sregex_iterator it(text.begin(), text.end(), anyDate), end; !version && it != end;
             ++it)
            if (!std::regex_match((*it)[2].str(), dayFirst))
                faults.push_back("date not dd.mm.yyyy: " + where);
        // A month with its year (6.2012) is no number.
        if (numbers && std::regex_search(text, pointNumber) &&
            !std::regex_search(text, monthOfYear))
            faults.push_back("decimal point: " + where);
    }
    return faults;
}

// The window as it stands on the screen, into picture: the screen is read whole, the window's
// own contents included, and cut to the window. Answers the part of the screen the picture
// holds (the window within the screen), empty when the screen could not be read.
wxRect shoot(wxTopLevelWindow& window, wxImage& picture) {
    window.Raise();
    waitUntilPlaced(window);
    waitUntilDrawn(window);
    const wxRect screen = wxDisplay(&window).GetGeometry();
    const wxRect area = window.GetScreenRect().Intersect(screen);
    picture = screenPart(area);
    return picture.IsOk() ? area : wxRect();
}

// Where the picture of the window named so goes when pictures are asked for (TAVELON_WALK_SHOTS
// set to a folder): in a folder of the screen's size (the walks run at more than one). Empty
// when none are asked for.
std::string picturePath(wxTopLevelWindow& window, const std::string& name) {
    const char* folder = std::getenv("TAVELON_WALK_SHOTS");
    if (!folder || !*folder)
        return {};
    const wxRect screen = wxDisplay(&window).GetGeometry();
    const wxString sized = wxString::Format("%s/%dx%d", folder, screen.width, screen.height);
    wxFileName::Mkdir(sized, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return (sized + "/" + wxString::FromUTF8(name) + ".png").utf8_string();
}

// The window as it stands on the screen, into the folder of pictures when one is asked for.
void picture(wxTopLevelWindow& window, const std::string& name) {
    wxImage shot;
    if (const std::string file = picturePath(window, name);
        !file.empty() && !shoot(window, shot).IsEmpty())
        savePicture(shot, file);
}

} // namespace tavelon::test
