#include "ui/stocktaking/receive_journal.h"

#include "ui/core/code_pages.h"
#include "ui/core/file_helpers.h"
#include "ui/core/wx_utf8.h"

#include <wx/datetime.h>
#include <wx/log.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tavelon::ui {

namespace {

// The record's line with what the file cannot carry replaced, as a last resort.
std::string carriedLine(const ResultRecord& record) {
    std::string utf8;
    bool first = true;
    for (const wxString* field :
         {&record.date, &record.source, &record.key, &record.path, &record.value}) {
        std::string text = toUtf8(*field);
        for (char& c : text)
            if (c == '\t' || c == '\r' || c == '\n')
                c = ' ';
        if (!first)
            utf8 += '\t';
        first = false;
        utf8 += text;
    }
    return utf8ToCodePage(utf8, exchangeCodePage) + "\r\n";
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool ReceiveJournal::create() {
    const wxString stamp = wxDateTime::Now().Format("%Y%m%d_%H%M%S");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const wxString name = attempt == 0
                                  ? wxString::Format("odebrane_dane_%s.txt", stamp)
                                  : wxString::Format("odebrane_dane_%s_%d.txt", stamp, attempt);
        const wxString path = tempFileName(name);
        if (path.empty())
            return false; // the folder's problem has been reported
        const int fd = ::open(path.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            fd_.reset(fd);
            path_ = path;
            records_ = 0;
            failed_ = false;
            return true;
        }
        if (errno != EEXIST) {
            wxLogError(wxString::FromUTF8("Problem z otwarciem pliku \"%s\"."), path);
            return false;
        }
    }
    wxLogError(wxString::FromUTF8("Nie można utworzyć pliku na odebrane dane w folderze "
                                  "plików tymczasowych."));
    return false;
}

bool ReceiveJournal::append(const ResultRecord& record) {
    if (failed_ || fd_.get() < 0)
        return false;
    const ExchangeLine line = resultLine(record);
    std::string bytes = line.bytes;
    if (line.refused()) {
        wxLogWarning("%s", line.refusal);
        bytes = carriedLine(record);
    }
    if (!writeAll(fd_.get(), bytes)) {
        failed_ = true;
        wxLogError(wxString::FromUTF8("Problem z zapisem odebranych danych do pliku \"%s\"."),
                   path_);
        return false;
    }
    ++records_;
    return true;
}

bool ReceiveJournal::sync() {
    if (fd_.get() < 0)
        return false;
    if (::fdatasync(fd_.get()) != 0) {
        failed_ = true;
        wxLogError(wxString::FromUTF8("Problem z zapisem odebranych danych do pliku \"%s\"."),
                   path_);
        return false;
    }
    return true;
}

void ReceiveJournal::remove() {
    fd_.reset();
    if (!path_.empty())
        ::unlink(path_.fn_str());
    path_.clear();
    records_ = 0;
}

} // namespace tavelon::ui
