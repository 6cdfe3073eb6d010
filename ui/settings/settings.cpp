/*
 * Translates between the texts kept in the settings and the positions or marks that choices and
 * check lists work with. A stored text is looked up in a list to get its position, and the
 * opposite function takes a position back to a text from the same list, so the order of these
 * lists must match the order shown. A position outside the list, such as the -1 of a choice with
 * nothing selected, gives an empty text.
 */
#include "ui/settings/settings.h"

#include "ui/settings/settings_keys.h"

#include <wx/dir.h>
#include <wx/intl.h>

namespace tavelon::ui {

int confirmationMethodIndex(const wxString& stored) {
    for (std::size_t i = 0; i < confirmationMethodNames.size(); ++i) {
        const wxString name = confirmationMethodNames[i];
        // The translation is compared as well, so a text stored in the current interface language
        // still finds its method. confirmationMethodName() gives back the untranslated name.
        if (stored.IsSameAs(name, false) || stored.IsSameAs(wxGetTranslation(name), false))
            return static_cast<int>(i);
    }
    return 0;
}

wxString confirmationMethodName(int index) {
    if (index < 0 || index >= static_cast<int>(confirmationMethodNames.size()))
        return wxString();
    return confirmationMethodNames[index];
}

int labelCommTypeIndex(const wxString& stored) {
    for (std::size_t i = 0; i < labelCommTypes.size(); ++i)
        if (stored == labelCommTypes[i])
            return static_cast<int>(i);
    return 0;
}

wxString labelCommTypeCode(int index) {
    if (index < 0 || index >= static_cast<int>(labelCommTypes.size()))
        return wxString();
    return labelCommTypes[index];
}

wxArrayString collectorTypeItems() {
    wxArrayString items;
    items.Add("Pliki tekstowe");
    // Starts at 1 because the fixed text above takes the place of entry 0, which keeps the
    // positions here equal to those in collectorTypes.
    for (std::size_t i = 1; i < collectorTypes.size(); ++i)
        items.Add(collectorTypes[i]);
    return items;
}

int collectorTypeIndex(const wxString& stored) {
    const wxArrayString items = collectorTypeItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (stored.IsSameAs(items[i], false))
            return static_cast<int>(i);
    return 0;
}

wxString collectorTypeValue(int index) {
    const wxArrayString items = collectorTypeItems();
    // Position 0 gives an empty text instead of its item's text. A text that equals no item leads
    // back to 0 in collectorTypeIndex().
    if (index <= 0 || index >= static_cast<int>(items.size()))
        return wxString();
    return items[index];
}

wxArrayString labelTemplateNames(const wxString& folder) {
    wxArrayString names;
    if (!wxDir::Exists(folder))
        return names;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return names;
    wxString file;
    // Files only, without the hidden ones: no sub-folder is looked into.
    for (bool found = dir.GetFirst(&file, "*.lbt", wxDIR_FILES); found;
         found = dir.GetNext(&file)) {
        // Only the last extension is cut: "small.v2.lbt" becomes "small.v2".
        const wxString name = file.AfterLast('/').BeforeLast('.');
        if (!name.empty())
            names.Add(name);
    }
    // A folder lists its files in no stable order.
    names.Sort([](const wxString& a, const wxString& b) {
        // Names that differ only in case would compare as equal, so the second comparison gives
        // them a fixed order.
        const int noCase = a.CmpNoCase(b);
        return noCase != 0 ? noCase : a.Cmp(b);
    });
    return names;
}

int labelTemplateIndex(const wxArrayString& names, const wxString& stored) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].IsSameAs(stored, false))
            return static_cast<int>(i);
    return -1;
}

wxString itemLabelFolder(const wxString& programDir) {
    return programDir + "/labels/item";
}

wxString placeLabelFolder(const wxString& programDir) {
    return programDir + "/labels/place";
}

std::vector<bool> markedColumns(const wxArrayString& names, const wxString& stored) {
    std::vector<bool> marked(names.size(), false);
    if (stored.empty()) {
        // With no names there is no first element to mark.
        if (!marked.empty())
            marked.front() = true;
        return marked;
    }
    // The '\0' switches off wxSplit's escape character, so a backslash in a name stays as it is.
    // Pieces are not trimmed: "A, B" looks for " B".
    const wxArrayString pieces = wxSplit(stored, ',', '\0');
    for (const wxString& piece : pieces) {
        const int found = names.Index(piece, true);
        if (found != wxNOT_FOUND)
            marked[found] = true;
    }
    return marked;
}

wxString joinMarkedColumns(const wxArrayString& names, const std::vector<bool>& marked) {
    wxString joined;
    for (std::size_t i = 0; i < names.size() && i < marked.size(); ++i) {
        if (!marked[i])
            continue;
        if (!joined.empty())
            joined += ",";
        joined += names[i];
    }
    return joined;
}

bool monthsOf(const wxString& text, long& months) {
    long value = 0;
    // ToLong() also fails on an empty text or on trailing characters, and months keeps its old
    // value on every failure.
    if (!text.ToLong(&value, 10) || value < 0 || value > 12)
        return false;
    months = value;
    return true;
}

} // namespace tavelon::ui
