/*
 * Writes and reads the key letter of a notebook tab on the GTK label inside it, turning "&" marks
 * into "_" marks and back. Both directions find the label through tabLabel and settle for the
 * notebook's own page text when there is none. The label is the only place the mark is kept.
 */
#include "platform/wx/page_letters.h"

#include <wx/notebook.h>

#include <gtk/gtk.h>

namespace tavelon::platform {

namespace {

// The label the toolkit put in the tab (alone, or beside the tab's picture).
GtkLabel* tabLabel(const wxNotebook& book, std::size_t page) {
    GtkWidget* notebook = book.GetHandle();
    if (!notebook || !GTK_IS_NOTEBOOK(notebook) || page >= book.GetPageCount())
        return nullptr;
    GtkWidget* child = gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook), static_cast<int>(page));
    GtkWidget* tab = child ? gtk_notebook_get_tab_label(GTK_NOTEBOOK(notebook), child) : nullptr;
    if (!tab)
        return nullptr;
    if (GTK_IS_LABEL(tab))
        return GTK_LABEL(tab);
    if (!GTK_IS_CONTAINER(tab))
        return nullptr;
    GtkLabel* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(tab));
    for (GList* at = children; at && !found; at = at->next)
        if (GTK_IS_LABEL(at->data))
            found = GTK_LABEL(at->data);
    // Only the list is freed: the widgets in it belong to the container, so the label found stays
    // valid.
    g_list_free(children);
    return found;
}

} // namespace

void setPageCaption(wxNotebook& book, std::size_t page, const wxString& caption) {
    // Goes first, because the notebook's own setter rewrites the label and would wipe out a mark
    // set before it.
    book.SetPageText(page, caption);
    GtkLabel* label = tabLabel(book, page);
    if (!label)
        return;
    // The toolkit's mark "_" for ours "&": a "_" of the text doubled, "&&" one "&".
    wxString marked;
    // "R&&D_&x" becomes "R&D___x": one plain "&", a doubled "_", then the mark before x.
    // pageCaption turns that back into the same caption.
    for (std::size_t at = 0; at < caption.length(); ++at) {
        const wxUniChar c = caption[at];
        if (c == '_')
            marked += "__";
        else if (c == '&' && at + 1 < caption.length() && caption[at + 1] == '&')
            marked += caption[++at];
        else if (c == '&')
            marked += '_';
        else
            marked += c;
    }
    // The notebook itself answers a tab label's letter by showing the page.
    gtk_label_set_text_with_mnemonic(label, marked.utf8_str());
}

wxString pageCaption(const wxNotebook& book, std::size_t page) {
    GtkLabel* label = tabLabel(book, page);
    // Without the underline setting a "_" in the label is plain text, not a mark.
    if (!label || !gtk_label_get_use_underline(label))
        return book.GetPageText(page);
    const wxString marked = wxString::FromUTF8(gtk_label_get_label(label));
    wxString caption;
    for (std::size_t at = 0; at < marked.length(); ++at) {
        const wxUniChar c = marked[at];
        if (c == '&')
            caption += "&&";
        else if (c == '_' && at + 1 < marked.length() && marked[at + 1] == '_')
            caption += marked[++at];
        else if (c == '_')
            caption += '&';
        else
            caption += c;
    }
    return caption;
}

} // namespace tavelon::platform
