#pragma once

// The update check: one request to the update page, a reply of three text lines (a marker, the
// recommended version, the testing version), and a warning when the running version is not
// the recommended one. Failures go to the library's log; the warning goes through the
// prompter. Nothing received is run or written anywhere: it is only compared and shown.

#include "ui/core/hidden_implementation.h"
#include "ui/dialogs/http_get.h"

#include <wx/string.h>

#include <string>
#include <string_view>

class wxWindow;

namespace tavelon::ui {

class Database;

inline constexpr const char* updateCheckAppName = "tavelon_ui";
inline constexpr const char* updateReplyMarker = "UpdatesChecker response";

// The text with every byte outside the URL's unreserved characters (letters, digits, "-", ".",
// "_", "~") written as %XX of its UTF-8.
std::string percentEncoded(std::string_view text);

// "key=value" with the value percent-encoded, for the checker's extra parameters.
wxString queryParameter(const wxString& key, const wxString& value);

// "<page>?protocol_ver=1&app_name=<name>&app_ver=<version>", with "&" and the extra
// parameters after it when they are not empty. Name and version are percent-encoded; the extra
// parameters are query text already.
wxString updateRequest(const wxString& page, const wxString& appName, const wxString& appVersion,
                       const wxString& extraParams);

// The first three lines of a reply; a missing line is empty. Lines end at LF, CR or CR LF.
// Each is cut to a sane length, with bytes that are not UTF-8 and control characters made "?".
struct UpdateReply {
    wxString marker;
    wxString stable;
    wxString testing;
    // Whether the first line is exactly the marker and a recommended version follows.
    bool compatible = false;
};

inline constexpr std::size_t updateReplyLineLimit = 100; // characters

UpdateReply parseUpdateReply(std::string_view body);

class UpdatesChecker {
public:
    struct Implementation;

    UpdatesChecker(const wxString& url, const wxString& appName, const wxString& appVersion,
                   const wxString& extraParams, wxWindow* parent);
    ~UpdatesChecker();
    UpdatesChecker(const UpdatesChecker&) = delete;
    UpdatesChecker& operator=(const UpdatesChecker&) = delete;

    // Tests shorten the time-outs; the program keeps the defaults.
    void setLimits(const HttpLimits& limits);

    // One whole check: request, reply, comparison and, when the versions differ, the warning.
    void checkUpdates();

private:
    HiddenImplementation<UpdatesChecker, Implementation> d_;
};

// The update page of the build: its address plus "/check_updates.php", or "" when the build
// names no address.
wxString builtInUpdatePage();

// The update page: "/Other/UpdatePage" of _SETTINGS, else the build's page; without a
// database, the build's page.
wxString updatePage(Database* database);

// The check as the library's start-up runs it: nothing at all, no request and no message,
// when the page or the machine identifier is empty.
void checkForUpdates(const wxString& page, const wxString& machineId, wxWindow* parent,
                     const HttpLimits& limits = {});

} // namespace tavelon::ui
