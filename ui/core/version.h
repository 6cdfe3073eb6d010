#pragma once

// Version numbers of programs, drivers and servers.

#include <wx/string.h>

namespace tavelon::ui {

// major.minor.release with an optional suffix after the first "-", compared on the numbers.
class Version {
public:
    Version() = default;
    explicit Version(const wxString& text);

    long majorNumber() const { return major_; }
    long minorNumber() const { return minor_; }
    long releaseNumber() const { return release_; }
    const wxString& suffix() const { return suffix_; }

    wxString toString() const;
    // This minus other on the first number that differs; 0 when the three are equal.
    long compare(const Version& other) const;

    bool operator==(const Version& o) const { return compare(o) == 0; }
    bool operator!=(const Version& o) const { return compare(o) != 0; }
    bool operator<(const Version& o) const { return compare(o) < 0; }
    bool operator>(const Version& o) const { return compare(o) > 0; }
    bool operator<=(const Version& o) const { return compare(o) <= 0; }
    bool operator>=(const Version& o) const { return compare(o) >= 0; }

private:
    long major_ = 0;
    long minor_ = 0;
    long release_ = 0;
    wxString suffix_;
};

} // namespace tavelon::ui
