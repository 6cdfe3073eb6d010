/*
 * Turns version text into three numbers and a suffix and back again, and orders versions by
 * compare, on which the header's operators rest; the suffix plays no part in the order.
 */
#include "ui/core/version.h"

#include "ui/core/wx_utf8.h"

#include <cstdlib>
#include <string>

namespace tavelon::ui {

Version::Version(const wxString& text) {
    wxString numbers = text.BeforeFirst('-');
    if (text.Find('-') != wxNOT_FOUND)
        suffix_ = text.AfterFirst('-');
    long* fields[] = {&major_, &minor_, &release_};
    std::size_t field = 0;
    std::string all = toUtf8(numbers);
    std::size_t start = 0;
    // Ends after three numbers or when no dot is left: "4.2" leaves release_ at 0, and a fourth
    // number is dropped.
    while (field < 3) {
        std::size_t dot = all.find('.', start);
        std::string token =
            all.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        *fields[field++] = std::strtol(token.c_str(), nullptr, 10);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
}

wxString Version::toString() const {
    wxString text = wxString::Format("%ld.%ld.%ld", major_, minor_, release_);
    if (!suffix_.empty())
        text += "-" + suffix_;
    return text;
}

long Version::compare(const Version& other) const {
    if (major_ != other.major_)
        return major_ - other.major_;
    if (minor_ != other.minor_)
        return minor_ - other.minor_;
    // Reached only when major and minor agree: 1.4.2 against 1.4.5 gives -3.
    return release_ - other.release_;
}

} // namespace tavelon::ui
