#include "ui/reports/printed_file.h"

#include "platform/file_descriptor.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/replacing_file.h"
#include "ui/core/file_helpers.h"
#include "ui/core/wx_utf8.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <wx/app.h>
#include <wx/intl.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace tavelon::ui {

namespace {

constexpr const char* kRedirectKey = "tavelon-printed-file";

// A job's pages on their way to the user's file.
struct Redirect {
    std::unique_ptr<platform::ScratchFolder> scratch;
    std::filesystem::path printed; // where the toolkit writes, in the scratch folder
    std::filesystem::path target;  // the file the user chose
};

// The pages copied into the user's file through the writer; its reason (as
// ReplacingFile::error()) when they could not be.
int putInPlace(const Redirect& redirect) {
    const platform::FileDescriptor in(::open(redirect.printed.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return errno;
    platform::ReplacingFile out(redirect.target);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        if (!out.write(std::string_view(buffer, static_cast<std::size_t>(got))))
            return out.error();
    }
    return out.commit() ? 0 : out.error();
}

// The job's file, when it prints to one through the file printer; empty otherwise.
std::filesystem::path printedFile(GtkPrintJob* job) {
    GtkPrinter* printer = gtk_print_job_get_printer(job);
    GtkPrintSettings* settings = gtk_print_job_get_settings(job);
    if (!printer || !gtk_printer_is_virtual(printer) || !settings)
        return {};
    const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    if (!uri || !g_str_has_prefix(uri, "file://"))
        return {};
    gchar* path = g_filename_from_uri(uri, nullptr, nullptr);
    if (!path)
        return {};
    std::filesystem::path file(path);
    g_free(path);
    return file;
}

void tellFailure(const std::filesystem::path& target, int error) {
    const wxString text = wxString::Format(_("Cannot write the file \"%s\": %s"),
                                           fromUtf8(target.string()), writeFailureReason(error));
    // After the toolkit's own handling of its job, never inside it.
    wxTheApp->CallAfter([text] {
        platform::Prompter::current().message(platform::MessageKind::Error,
                                              _("Report").utf8_string(), text.utf8_string());
    });
}

// The file printer reads the file's name from the job's settings when it begins sending the
// pages: the scratch file's name is put there just before, and the pages are put in place once
// the job has finished. An aborted job's pages go with its scratch folder.
gboolean statusChanged(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    auto* job = GTK_PRINT_JOB(g_value_get_object(&values[0]));
    switch (gtk_print_job_get_status(job)) {
    case GTK_PRINT_STATUS_SENDING_DATA: {
        if (g_object_get_data(G_OBJECT(job), kRedirectKey))
            break;
        const std::filesystem::path target = printedFile(job);
        if (target.empty())
            break;
        auto redirect = std::make_unique<Redirect>();
        try {
            redirect->scratch =
                std::make_unique<platform::ScratchFolder>(platform::runtimeFolder(), "printed");
        } catch (const std::exception&) {
            tellFailure(target, EACCES);
            break;
        }
        if (redirect->scratch->failed()) {
            tellFailure(target, redirect->scratch->error());
            break;
        }
        redirect->target = target;
        redirect->printed = redirect->scratch->path() / target.filename();
        gchar* uri = g_filename_to_uri(redirect->printed.c_str(), nullptr, nullptr);
        if (!uri)
            break;
        gtk_print_settings_set(gtk_print_job_get_settings(job), GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
        g_free(uri);
        g_object_set_data_full(G_OBJECT(job), kRedirectKey, redirect.release(),
                               [](gpointer data) { delete static_cast<Redirect*>(data); });
        break;
    }
    case GTK_PRINT_STATUS_FINISHED: {
        auto* redirect = static_cast<Redirect*>(g_object_get_data(G_OBJECT(job), kRedirectKey));
        if (!redirect || redirect->target.empty())
            break;
        if (const int error = putInPlace(*redirect))
            tellFailure(redirect->target, error);
        redirect->target.clear();
        redirect->scratch->discard();
        break;
    }
    default:
        break;
    }
    return TRUE;
}

} // namespace

void printFilesThroughWriter() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        // The class made, so that its signal is known.
        gpointer jobClass = g_type_class_ref(GTK_TYPE_PRINT_JOB);
        const guint signal = g_signal_lookup("status-changed", GTK_TYPE_PRINT_JOB);
        if (signal != 0)
            g_signal_add_emission_hook(signal, 0, statusChanged, nullptr, nullptr);
        g_type_class_unref(jobClass);
    });
}

} // namespace tavelon::ui
