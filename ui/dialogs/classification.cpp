#include "ui/dialogs/classification.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include <charconv>
#include <cmath>
#include <string>

namespace tavelon::ui {

namespace {

bool validId(const wxString& id) {
    if (id.empty() || id.length() > 3)
        return false;
    for (wxUniChar c : id)
        if (c.GetValue() <= 32 || c.GetValue() >= 127)
            return false;
    return true;
}

long long hundredths(double value) {
    return std::llround(value * 100.0);
}

bool allDigits(const wxString& word) {
    for (wxUniChar c : word)
        if (c < '0' || c > '9')
            return false;
    return !word.empty();
}

} // namespace

bool Classification::load(const wxString& path) {
    loaded_ = false;
    items_.clear();
    entries_.clear();
    searchTexts_.clear();

    wxXmlDocument document;
    bool read = false;
    {
        // The toolkit's own parser messages say less than ours.
        wxLogNull quiet;
        read = document.Load(path, "UTF-8") && document.GetRoot();
    }
    if (!read) {
        wxLogError(wxGetTranslation("Error loading file \"%s\"."), path);
        return false;
    }

    // The last item added on levels 1 and 2.
    int lastOfLevel[2] = {-1, -1};
    for (wxXmlNode* group = document.GetRoot()->GetChildren(); group; group = group->GetNext()) {
        if (group->GetType() != wxXML_ELEMENT_NODE || group->GetName() != "group")
            continue;
        const wxString id = group->GetAttribute("id", wxString());
        ClassificationEntry own;
        wxString first;
        bool hasDesc = false;
        for (wxXmlNode* child = group->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE)
                continue;
            if (child->GetName() == "desc") {
                const wxString text = child->GetNodeContent();
                if (!hasDesc)
                    first = text;
                hasDesc = true;
                own.description += text + "\n";
            } else if (child->GetName() == "rate") {
                own.rates.push_back(child->GetAttribute("value", wxString()));
            }
        }
        // Every group with this id counts for what a symbol shows, whether it has an item or not.
        ClassificationEntry& merged = entries_[id];
        merged.description = own.description;
        merged.rates.insert(merged.rates.end(), own.rates.begin(), own.rates.end());

        if (!validId(id))
            continue;
        const std::size_t level = id.length();
        const int parent = level == 1 ? -1 : lastOfLevel[level - 2];
        // A subgroup or kind before any group of the level above has no place in the tree.
        if (level > 1 && parent < 0)
            continue;
        items_.push_back({id, id + " " + first, parent});
        if (level < 3)
            lastOfLevel[level - 1] = static_cast<int>(items_.size()) - 1;
    }
    for (const ClassificationItem& item : items_)
        searchTexts_.push_back(
            foldForSearch(item.label.Mid(item.id.length()) + " " + entries_[item.id].description));
    loaded_ = true;
    return true;
}

ClassificationEntry Classification::entry(const wxString& symbol) const {
    const auto found = entries_.find(symbol);
    return found == entries_.end() ? ClassificationEntry() : found->second;
}

int Classification::find(const wxString& symbol) const {
    if (symbol.empty())
        return -1;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].label.StartsWith(symbol))
            return static_cast<int>(i);
    return -1;
}

std::vector<int> Classification::search(const wxString& query) const {
    std::vector<wxString> words;
    wxStringTokenizer tokens(query, " \t\r\n", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
        words.push_back(tokens.GetNextToken());
    std::vector<int> matches;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        bool all = true;
        for (const wxString& word : words) {
            const bool found = allDigits(word)
                                   ? items_[i].id.StartsWith(word)
                                   : searchTexts_[i].Find(foldForSearch(word)) != wxNOT_FOUND;
            if (!found) {
                all = false;
                break;
            }
        }
        if (all)
            matches.push_back(static_cast<int>(i));
    }
    return matches;
}

std::vector<bool> Classification::shownWithAncestors(const std::vector<int>& matches) const {
    std::vector<bool> shown(items_.size(), false);
    for (int match : matches)
        for (int at = match; at >= 0 && !shown[at]; at = items_[at].parent)
            shown[at] = true;
    return shown;
}

std::optional<double> parseRate(const wxString& text) {
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    trimmed.Replace(",", ".");
    const std::string bytes = trimmed.ToStdString();
    if (bytes.empty())
        return std::nullopt;
    double value = 0;
    const char* end = bytes.data() + bytes.size();
    const auto [at, error] = std::from_chars(bytes.data(), end, value);
    if (error != std::errc() || at != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

wxString formatRate(double rate) {
    const long long whole = hundredths(rate);
    const long long magnitude = whole < 0 ? -whole : whole;
    wxString text =
        wxString::Format("%s%lld,%02lld", whole < 0 ? "-" : "", magnitude / 100, magnitude % 100);
    // One decimal at least, two only when the second one counts.
    if (text.EndsWith("0"))
        text.RemoveLast();
    return text;
}

wxString rateDisplay(const wxString& text) {
    if (!parseRate(text))
        return text;
    wxString shown = text;
    shown.Replace(".", ",");
    return shown;
}

int findRate(const std::vector<wxString>& rates, double rate) {
    for (std::size_t i = 0; i < rates.size(); ++i)
        if (const auto value = parseRate(rates[i]); value && hundredths(*value) == hundredths(rate))
            return static_cast<int>(i);
    return -1;
}

wxString foldForSearch(const wxString& text) {
    static const wxString from = wxString::FromUTF8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const wxString to = "acelnoszzacelnoszz";
    wxString folded;
    folded.reserve(text.length());
    for (wxUniChar c : text) {
        const int at = from.Find(c);
        if (at != wxNOT_FOUND)
            folded += to[at];
        else if (c >= 'A' && c <= 'Z')
            folded += wxUniChar(c.GetValue() + ('a' - 'A'));
        else
            folded += wxString(c).Lower();
    }
    return folded;
}

} // namespace tavelon::ui
