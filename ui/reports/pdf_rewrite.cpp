/*
 * Redraws a PDF page by page onto a new cairo PDF surface. rewritePdf opens the source through
 * poppler, writePages draws each page at its own size, and the result counts as good only once the
 * finished surface reports no error. When opening or drawing fails, whatever stands under the
 * target's name is removed.
 */
#include "ui/reports/pdf_rewrite.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <poppler.h>

#include <cstdio>
#include <memory>

namespace tavelon::ui {

namespace {

struct DocumentUnref {
    void operator()(PopplerDocument* document) const { g_object_unref(document); }
};
struct PageUnref {
    void operator()(PopplerPage* page) const { g_object_unref(page); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

bool writePages(PopplerDocument* document, const std::string& to) {
    const int count = poppler_document_get_n_pages(document);
    if (count < 1)
        return false;
    // The 1 by 1 size is a placeholder: each page sets its own before it is drawn.
    const std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_pdf_surface_create(to.c_str(), 1, 1));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    const std::unique_ptr<cairo_t, ContextDestroy> cairo(cairo_create(surface.get()));
    for (int page = 0; page < count; ++page) {
        const std::unique_ptr<PopplerPage, PageUnref> p(poppler_document_get_page(document, page));
        if (!p)
            return false;
        double width = 0, height = 0;
        poppler_page_get_size(p.get(), &width, &height);
        // Must come before any drawing on the page, as cairo applies the size to the current page
        // only then.
        cairo_pdf_surface_set_size(surface.get(), width, height);
        cairo_save(cairo.get());
        // The printing form, as the printout draws it: vector text and shapes.
        poppler_page_render_for_printing(p.get(), cairo.get());
        cairo_restore(cairo.get());
        cairo_show_page(cairo.get());
    }
    // Finishing writes the end of the file, so an error there, such as a full disk, shows only in
    // the status read afterwards.
    cairo_surface_finish(surface.get());
    return cairo_status(cairo.get()) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
}

} // namespace

bool rewritePdf(const std::string& from, const std::string& to) {
    gchar* uri = g_filename_to_uri(from.c_str(), nullptr, nullptr);
    if (!uri)
        return false;
    const std::unique_ptr<PopplerDocument, DocumentUnref> document(
        poppler_document_new_from_file(uri, nullptr, nullptr));
    g_free(uri);
    if (document && writePages(document.get(), to))
        return true;
    // writePages has destroyed its surface by now, so nothing writes to the file after its
    // removal.
    std::remove(to.c_str());
    return false;
}

} // namespace tavelon::ui
