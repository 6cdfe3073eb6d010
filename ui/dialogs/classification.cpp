#include "ui/dialogs/classification.h"
#include "ui/core/wx_utf8.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include <expat.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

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

// Elements the file may hold inside each other: root, group, desc or rate, with room for
// groups written inside groups. Deeper files are refused before the toolkit builds its tree,
// which it both builds and frees by recursion.
constexpr int deepestNesting = 32;

struct NestingScan {
    XML_Parser parser;
    int depth = 0;
    bool tooDeep = false;
};

void XMLCALL enterElement(void* data, const XML_Char*, const XML_Char**) {
    auto* scan = static_cast<NestingScan*>(data);
    if (++scan->depth > deepestNesting) {
        scan->tooDeep = true;
        XML_StopParser(scan->parser, XML_FALSE);
    }
}

void XMLCALL leaveElement(void* data, const XML_Char*) {
    --static_cast<NestingScan*>(data)->depth;
}

// Only the elements' nesting is read here: a code page the scanner does not know is taken
// byte for byte, which keeps every tag where it is.
int XMLCALL anyEncoding(void*, const XML_Char*, XML_Encoding* info) {
    for (int i = 0; i < 256; ++i)
        info->map[i] = i;
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// The whole file; false when it cannot be read.
bool readBytes(const wxString& path, std::string& bytes) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = std::move(text).str();
    return !in.bad();
}

// False when the text is not well-formed or nests elements deeper than the format needs.
bool nestingWithinFormat(std::string_view text) {
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> owner(
        XML_ParserCreate(nullptr), XML_ParserFree);
    XML_Parser parser = owner.get();
    if (!parser)
        return false;
    NestingScan scan{parser};
    XML_SetUserData(parser, &scan);
    XML_SetElementHandler(parser, enterElement, leaveElement);
    XML_SetUnknownEncodingHandler(parser, anyEncoding, nullptr);
    constexpr std::size_t chunk = 65536;
    for (;;) {
        const std::string_view block = text.substr(0, chunk);
        text.remove_prefix(block.size());
        const bool last = text.empty();
        if (XML_Parse(parser, block.data(), static_cast<int>(block.size()), last) != XML_STATUS_OK)
            return false;
        if (last)
            return true;
    }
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
        // One read: the nesting is checked on the very bytes the toolkit parses.
        std::string bytes;
        if (readBytes(path, bytes) && nestingWithinFormat(bytes)) {
            wxMemoryInputStream stream(bytes.data(), bytes.size());
            read = document.Load(stream, "UTF-8") && document.GetRoot();
        }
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
    static const wxString from = fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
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
