/*
 * Holds a page in a temporary file that has no name in its folder; a failure is kept in error_ and
 * write() does nothing once failed() is true, and path() reaches the file through the open
 * descriptor, so it works only in this process while that stays open.
 */
#include "ui/reports/spooled_page.h"

#include "platform/paths.h"

#include <cerrno>
#include <exception>

#include <fcntl.h>
#include <unistd.h>

namespace tavelon::ui {

SpooledPage::SpooledPage()
    : fd_(-1) {
    try {
        fd_.reset(::open(platform::runtimeFolder().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (fd_.get() < 0)
            error_ = errno;
    } catch (const std::exception&) {
        error_ = EACCES;
    }
}

bool SpooledPage::write(std::string_view bytes) {
    while (!failed() && !bytes.empty()) {
        const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of 0 bytes sets no errno, so it counts as EIO rather than being retried
            // forever.
            error_ = written < 0 ? errno : EIO;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return !failed();
}

std::string SpooledPage::path() const {
    return "/proc/self/fd/" + std::to_string(fd_.get());
}

} // namespace tavelon::ui
