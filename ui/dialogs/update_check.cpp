/*
 * Asks a server for the recommended version and warns when the running one differs. updatePage
 * picks the address from the settings or the built-in server, and checkForUpdates hands it with
 * the machine identifier to an UpdatesChecker. checkUpdates then runs in one pass on the calling
 * thread: updateRequest builds the URL, httpGet fetches it, parseUpdateReply reads the lines, and
 * a differing version leads to a message. A failed request or an incompatible reply is only
 * logged.
 */
#include "ui/dialogs/update_check.h"

#include "platform/prompter.h"
#include "platform/utf8_text.h"
#include "ui/core/connection_advice.h"
#include "ui/core/database.h"
#include "ui/core/table_ini.h"
#include "ui/core/wx_utf8.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <array>
#include <string_view>

#ifndef TAVELON_UPDATE_SERVER
#define TAVELON_UPDATE_SERVER ""
#endif

namespace tavelon::ui {

struct UpdatesChecker::Implementation {
    wxWindow* parent = nullptr;
    wxString url;
    wxString appName;
    wxString appVersion;
    wxString extraParams;
    HttpLimits limits;
};

namespace {

// Compares plain ASCII ranges, so the result does not depend on the locale, and the bytes of
// multi-byte characters count as reserved.
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string utf8(const wxString& text) {
    return std::string(text.utf8_str());
}

// A received line as it may be shown: well-formed UTF-8, no control characters, at most
// updateReplyLineLimit characters.
wxString shownLine(std::string_view raw) {
    const std::string text = platform::repairedUtf8(raw);
    std::string shown;
    std::size_t characters = 0;
    // The limit counts characters, not bytes, so a multi-byte character is kept whole or left out.
    // A control character becomes "?": an "a", a tab and a "b" are shown as "a?b".
    for (std::size_t at = 0; at < text.size() && characters < updateReplyLineLimit; ++characters) {
        std::size_t length = platform::utf8CharacterLength(text, at);
        // A length of 0 would keep the loop on the same byte, so it moves on by one.
        if (length == 0)
            length = 1;
        const unsigned char first = static_cast<unsigned char>(text[at]);
        if (length == 1 && (first < 0x20 || first == 0x7f))
            shown += '?';
        else
            shown.append(text, at, length);
        at += length;
    }
    return fromUtf8(shown);
}

} // namespace

// Works byte by byte: a space becomes "%20", and "ż", two bytes in UTF-8, becomes "%C5%BC".
std::string percentEncoded(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char ch : text) {
        // Unsigned, because a negative char would give a negative index into digits.
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 0x0f];
        }
    }
    return encoded;
}

// Only the value is encoded, so the key must already be fit for a URL.
wxString queryParameter(const wxString& key, const wxString& value) {
    return key + "=" + fromUtf8(percentEncoded(utf8(value)));
}

wxString updateRequest(const wxString& page, const wxString& appName, const wxString& appVersion,
                       const wxString& extraParams) {
    wxString request = wxString::Format("%s?protocol_ver=1&app_name=%s&app_ver=%s", page,
                                        fromUtf8(percentEncoded(utf8(appName))),
                                        fromUtf8(percentEncoded(utf8(appVersion))));
    // Appended as it stands, so the caller must have encoded the values, as queryParameter does.
    // Encoding here would also turn the "=" and "&" between parameters into plain text.
    if (!extraParams.empty())
        request += "&" + extraParams;
    return request;
}

UpdateReply parseUpdateReply(std::string_view body) {
    std::array<std::string_view, 3> lines{};
    std::size_t at = 0;
    // Cuts out the first three lines, each ended by CR, LF or CR LF; later text is ignored. In
    // "M\r\n2.1\r\n2.2" the first end is at 1, the LF at 2 is skipped and the next line starts at
    // 3. A missing line stays empty.
    for (std::size_t n = 0; n < lines.size() && at < body.size(); ++n) {
        const std::size_t end = body.find_first_of("\r\n", at);
        lines[n] = body.substr(at, end == std::string_view::npos ? body.size() - at : end - at);
        if (end == std::string_view::npos) {
            at = body.size();
            break;
        }
        at = end + 1;
        if (body[end] == '\r' && at < body.size() && body[at] == '\n')
            ++at;
    }
    UpdateReply reply;
    reply.marker = shownLine(lines[0]);
    reply.stable = shownLine(lines[1]);
    reply.testing = shownLine(lines[2]);
    // Tests the raw bytes, so a marker that matches only after the cleaning in shownLine does not
    // count. The testing version may be missing.
    reply.compatible = lines[0] == updateReplyMarker && !lines[1].empty();
    return reply;
}

UpdatesChecker::UpdatesChecker(const wxString& url, const wxString& appName,
                               const wxString& appVersion, const wxString& extraParams,
                               wxWindow* parent) {
    Implementation& d = d_.create();
    d.parent = parent;
    d.url = url;
    d.appName = appName;
    d.appVersion = appVersion;
    d.extraParams = extraParams;
}

UpdatesChecker::~UpdatesChecker() = default;

void UpdatesChecker::setLimits(const HttpLimits& limits) {
    d_->limits = limits;
}

void UpdatesChecker::checkUpdates() {
    const Implementation& d = *d_;
    const wxString request = updateRequest(d.url, d.appName, d.appVersion, d.extraParams);
    const HttpReply http = httpGet(utf8(request), d.limits);
    if (http.outcome == HttpReply::Outcome::BadAddress) {
        wxLogError(wxGetTranslation("Error opening %s."), request);
        return;
    }
    if (http.outcome != HttpReply::Outcome::Ok) {
        wxLogError(wxGetTranslation("Error creating input stream for %s."), request);
        return;
    }
    const UpdateReply reply = parseUpdateReply(http.body);
    if (!reply.compatible) {
        // A reply without a recommended version is not an answer to compare against.
        wxLogError(wxGetTranslation("Response \"%s\" is not compatible with UpdatesChecker."),
                   reply.marker);
        return;
    }
    // A plain text comparison without any ordering: a running version newer than the stable one,
    // or "2.0" against "2.0.0", also brings the message.
    if (reply.stable == d.appVersion)
        return;
    // A translation must keep the three %s in the order running, stable, testing.
    const wxString text = wxString::Format(
        wxGetTranslation(
            "The version you are using (%s) is not the currently recommended version.\n\n"
            "The latest stable (recommended) version is %s.\n"
            "The latest unstable (testing) version is %s.\n\n"
            "It is very important not to use version older than recommended because of bug "
            "fixes and security fixes. In addition new or improved functionalities are probably "
            "available now.\n\n"
            "If you use version newer than recommended you should also exactly know what you are "
            "doing.\n\n"
            "Please contact customer support for more information."),
        d.appVersion, reply.stable, reply.testing);
    platform::Prompter::current().message(platform::MessageKind::Warning,
                                          utf8(wxGetTranslation("Not recommended version!")),
                                          utf8(text));
}

wxString builtInUpdatePage() {
    // Tested before it is converted: GCC at -O3 takes the conversion of an empty constant for a
    // read of an uninitialised buffer inside the toolkit.
    constexpr std::string_view configured = TAVELON_UPDATE_SERVER;
    if (configured.empty())
        return wxString();
    const wxString server = fromUtf8(configured);
    // One trailing slash is dropped, so a server given with or without it yields the same page.
    return (server.EndsWith("/") ? server.Left(server.length() - 1) : server) +
           "/check_updates.php";
}

wxString updatePage(Database* database) {
    if (!database)
        return builtInUpdatePage();
    TableIni settings(*database, "_SETTINGS");
    return settings.Read("/Other/UpdatePage", builtInUpdatePage());
}

void checkForUpdates(const wxString& page, const wxString& machineId, wxWindow* parent,
                     const HttpLimits& limits) {
    // An empty page or identifier turns the check off: no request is sent and nothing is logged.
    if (page.empty() || machineId.empty())
        return;
    UpdatesChecker checker(page, updateCheckAppName, runningAppVersion,
                           queryParameter("machine_id", machineId), parent);
    checker.setLimits(limits);
    checker.checkUpdates();
}

} // namespace tavelon::ui
