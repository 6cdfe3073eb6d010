/*
 * Turns a report page, whether a fragment or a nearly complete document, into one full HTML
 * document, and chooses the file name and folder for saving it. Completion works on the text
 * alone: tags are looked up in a lower-cased copy and the same positions are used in the original,
 * so the copy is made anew after an edit that later searches depend on. The frame for large
 * documents reuses that completion by sending a marker through it and cutting the result there.
 */
#include "ui/reports/report_document.h"

#include "platform/last_folders.h"

#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <algorithm>

namespace tavelon::ui {

namespace {

const char* const charsetMeta = "<meta charset=\"utf-8\">";

// Where the opening tag of the element starts ("<head" followed by ">" or a blank), searched in
// the lower-cased text from the position given; npos when there is none.
size_t openingTag(const wxString& lower, const wxString& name, size_t from = 0) {
    // The character after the name decides: a search for "head" passes over "<header>", where an
    // "e" follows, and goes on behind it.
    for (size_t at = lower.find("<" + name, from); at != wxString::npos;
         at = lower.find("<" + name, at + 1)) {
        const size_t after = at + 1 + name.length();
        if (after >= lower.length())
            return wxString::npos;
        const wxUniChar next = lower[after];
        if (next == '>' || next == ' ' || next == '\t' || next == '\r' || next == '\n' ||
            next == '/')
            return at;
    }
    return wxString::npos;
}

// The position after the ">" that ends the tag starting at `at`.
size_t tagEnd(const wxString& text, size_t at) {
    const size_t end = text.find('>', at);
    return end == wxString::npos ? text.length() : end + 1;
}

// The style elements of a fragment, taken out of it.
wxString takeStyles(wxString& fragment) {
    wxString styles;
    for (;;) {
        // Lower-cased again on each round, because the erase below shifts the positions. A style
        // element without an end tag is taken up to the end of the fragment.
        const wxString lower = fragment.Lower();
        const size_t start = openingTag(lower, "style");
        if (start == wxString::npos)
            break;
        const size_t close = lower.find("</style>", start);
        const size_t end = close == wxString::npos ? fragment.length() : close + 8;
        styles += fragment.substr(start, end - start);
        fragment.erase(start, end - start);
    }
    return styles;
}

} // namespace

wxString completeHtmlDocument(const wxString& page) {
    wxString text = page;
    // A byte-order mark left in front would hide the document type from the test below, as it
    // isn't among the blanks skipped there.
    if (text.StartsWith(wxString(wxUniChar(0xFEFF))))
        text.erase(0, 1);
    wxString lower = text.Lower();

    // The document type stays as the page has it: it decides how the engine lays the page out.
    wxString doctype = "<!DOCTYPE html>\n";
    const size_t first = lower.find_first_not_of(" \t\r\n");
    if (first != wxString::npos && lower.compare(first, 9, "<!doctype") == 0) {
        const size_t end = tagEnd(text, first);
        doctype = text.substr(0, end);
        text.erase(0, end);
        lower = text.Lower();
    }

    if (openingTag(lower, "html") == wxString::npos) {
        wxString body = text;
        const wxString styles = takeStyles(body);
        return doctype + "<html><head>" + charsetMeta + "<title>Raport</title>" + styles +
               "</head><body>" + body + "</body></html>";
    }

    const size_t html = openingTag(lower, "html");
    size_t head = openingTag(lower, "head", html);
    if (head == wxString::npos) {
        const size_t at = tagEnd(text, html);
        text.insert(at, "<head></head>");
        lower = text.Lower();
        head = at;
    }
    const size_t headContent = tagEnd(text, head);
    size_t headEnd = lower.find("</head>", headContent);
    // A head that is never closed counts as empty here, so the character set goes in directly
    // after its opening tag.
    if (headEnd == wxString::npos)
        headEnd = headContent;
    const wxString headText = lower.substr(headContent, headEnd - headContent);
    if (headText.find("<meta charset=") == wxString::npos) {
        text.insert(headContent, charsetMeta);
        lower = text.Lower();
    }
    if (openingTag(lower, "body") == wxString::npos) {
        const size_t closeHead = lower.find("</head>");
        const size_t start = closeHead == wxString::npos ? tagEnd(text, html) : closeHead + 7;
        const size_t closeHtml = lower.rfind("</html>");
        const size_t end =
            closeHtml == wxString::npos || closeHtml < start ? text.length() : closeHtml;
        // The later position is filled first: inserting "<body>" before it would shift the end by
        // six characters.
        text.insert(end, "</body>");
        text.insert(start, "<body>");
    }
    return doctype + text;
}

HtmlDocumentFrame completeHtmlFrame(const wxString& head) {
    // Characters of the private use area stand for the content: no page holds them.
    const wxString content = wxString::FromUTF8("\xee\x80\x80"
                                                "content"
                                                "\xee\x80\x80");
    // A head of "<p>Report" counts as a fragment, so the part before the marker ends in
    // "<body><p>Report" and the part after it is "</body></html>".
    const wxString whole = completeHtmlDocument(head + content);
    const size_t at = whole.find(content);
    if (at == wxString::npos)
        return {whole, wxString()};
    return {whole.substr(0, at), whole.substr(at + content.length())};
}

std::filesystem::path reportSavePath(const std::filesystem::path& path) {
    if (!path.has_filename())
        return path;
    // "Raport 31.12.2024" has the extension ".2024", which holds no letter, so ".html" is appended
    // and the year stays. A blank in the extension also makes it part of the name.
    const std::string extension = path.extension().string();
    const bool own = std::any_of(extension.begin(), extension.end(), [](unsigned char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    });
    if (own && extension.find(' ') == std::string::npos)
        return path;
    std::filesystem::path withExtension = path;
    // A name ending in a dot has only that dot to lose.
    if (extension == ".")
        withExtension.replace_extension();
    withExtension += ".html";
    return withExtension;
}

std::filesystem::path reportSaveFolder(const std::filesystem::path& remembered,
                                       const std::filesystem::path& documents,
                                       const std::filesystem::path& home) {
    for (const std::filesystem::path& folder : {remembered, documents, home}) {
        // With an error code, a folder that can't be examined counts as missing instead of
        // throwing, and the next one is tried.
        std::error_code error;
        if (!folder.empty() && std::filesystem::is_directory(folder, error))
            return folder;
    }
    return home;
}

std::filesystem::path documentsFolder() {
    const std::filesystem::path home = wxGetHomeDir().utf8_string();
    return reportSaveFolder({}, wxStandardPaths::Get().GetDocumentsDir().utf8_string(), home);
}

std::filesystem::path rememberedReportFolder() {
    return platform::rememberedFolder(platform::FileKind::Report);
}

void rememberReportFolder(const std::filesystem::path& folder) {
    platform::rememberFolder(platform::FileKind::Report, folder);
}

} // namespace tavelon::ui
