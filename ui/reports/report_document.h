#pragma once

// A report page as a document a user can file: shown, printed and saved as one complete HTML
// document that declares its character set, and the folder the save dialog starts in.

#include <wx/string.h>

#include <filesystem>

namespace tavelon::ui {

// The page as a complete document: a document type ("<!DOCTYPE html>" unless the page has one),
// an html element, a head starting with <meta charset="utf-8"> (a page's own style elements in
// it, a fragment's moved there) and a body. A page that is complete already comes back as it
// is, but for what is missing.
wxString completeHtmlDocument(const wxString& page);

// What completeHtmlDocument puts around a document's content given the document's head alone
// (everything before its first content): the head completed, and what closes the document after
// the content (empty when the document closes itself). The content of a document too large to
// hold goes between them as it is.
struct HtmlDocumentFrame {
    wxString before;
    wxString after;
};
HtmlDocumentFrame completeHtmlFrame(const wxString& head);

// The file a report is saved to when the user chose path: with ".html" added when its name has
// no extension of its own, as desktop file dialogs do. An extension holds a letter: the digits
// after a dot ("Raport 31.12.2024") are part of the name.
std::filesystem::path reportSavePath(const std::filesystem::path& path);

// The first of the folders that exists: the one remembered from the last save, the user's
// documents folder, the home folder.
std::filesystem::path reportSaveFolder(const std::filesystem::path& remembered,
                                       const std::filesystem::path& documents,
                                       const std::filesystem::path& home);

// The user's documents folder (the desktop's own, as xdg-user-dir DOCUMENTS names it), else the
// home folder.
std::filesystem::path documentsFolder();

// The folder of the last report saved, kept in the per-user configuration folder; empty when
// none was kept.
std::filesystem::path rememberedReportFolder();
void rememberReportFolder(const std::filesystem::path& folder);

} // namespace tavelon::ui
