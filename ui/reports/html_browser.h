#pragma once

// The panel in which the report window shows, previews and prints its page, over one of two
// display engines (make_html_browser.h picks one).

#include "platform/last_folders.h"
#include "ui/reports/print_scaling.h"

#include <wx/panel.h>

#include <cstddef>
#include <functional>
#include <optional>

class wxPrintData;

namespace tavelon::ui {

class HtmlBrowser : public wxPanel {
public:
    HtmlBrowser(wxWindow* parent, const wxSize& size);

    // Shows the page.
    virtual void setPage(const wxString& html) = 0;
    // The header printed at the top of every page; "&p", "&P" and "&d" stand for the page
    // number, the number of pages and the date.
    virtual void setHeader(const wxString& header) = 0;
    // Opens a print preview of the page.
    virtual void preview(const wxString& html) = 0;
    // Prints the page; with showDialog the user is asked first.
    virtual void print(const wxString& html, bool showDialog) = 0;
    // How preview and print treat a page wider than the paper; the simple window lays every
    // page out to the paper's width and ignores it.
    virtual void setPrintScaling(PrintScaling) {}
    // What the print dialog's file printer offers: the folder that kind of output went to
    // last and the kind's own file name (a label sheet never offers a report's file).
    void setPrintedFileKind(platform::FileKind kind);

    // A report of many pages, each a document of its own (the text of page n, counted from 0,
    // as page gives it), previewed or printed whole, the pages laid out one after another, and
    // the page shown put back afterwards (restore shows it again). False when this browser
    // cannot: the caller then hands it the whole document.
    using PageText = std::function<wxString(std::size_t page)>;
    virtual bool previewPages(std::size_t, const PageText&, const std::function<void()>&) {
        return false;
    }
    virtual bool printPages(std::size_t, const PageText&, const std::function<void()>&, bool) {
        return false;
    }
    // The settings its printing starts from.
    virtual wxPrintData& printSettings() = 0;
    // The control that shows the page and scrolls it by the keys.
    virtual wxWindow* pageWindow() const = 0;

protected:
    // After a print the user confirmed: a file printed to keeps its folder for the kind.
    void keepPrintedFolder();

private:
    std::optional<platform::FileKind> printedKind_;
};

// The print dialog's file printer writes into the user's documents folder, as the report's
// saving does, unless the user picks another: the toolkit's own default is the folder the
// program was started from. What it prints goes through the program's file writer
// (printed_file.h).
void printIntoDocumentsFolder(wxPrintData& data);
// The same for one kind of output: its last folder (else the documents folder) and its own file
// name.
void printIntoFolderOf(wxPrintData& data, platform::FileKind kind);
} // namespace tavelon::ui
