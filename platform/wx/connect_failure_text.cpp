/*
 * Builds the text of the connection failure box from two inputs, the connection string and the
 * driver's diagnostics. The string gives the name and address for the headline; the diagnostics
 * are classed into one ConnectFailure, which picks the reason and the advice. A port that fails
 * its check can overrule that class, so it is settled before the reason is worded. The driver's
 * messages, filtered, follow as the detail. Nothing is kept between calls.
 */
#include "platform/wx/connect_failure_text.h"

#include "platform/odbc/connect_failure.h"
#include "platform/odbc/data_source_file.h"
#include "platform/odbc/session.h"
#include "platform/paths.h"
#include "platform/wx/wx_utf8.h"

#include <wx/translation.h>

namespace tavelon::platform {

namespace {

using odbc::ConnectFailure;

// Names as much of the address as is known: the data source alone when there is none, the socket
// when one is set, otherwise host and port. A set socket wins, so the host and port are then not
// shown.
wxString headline(const std::string& dataSource, const std::optional<odbc::ServerAddress>& at) {
    const wxString source = fromUtf8(dataSource);
    if (!at)
        return wxString::Format(wxGetTranslation("Cannot connect to the database (data source "
                                                 "\"%s\")."),
                                source);
    if (!at->socket.empty())
        return wxString::Format(wxGetTranslation("Cannot connect to the database (data source "
                                                 "\"%s\", socket %s)."),
                                source, fromUtf8(at->socket));
    // Adjacent literals join into one string before the lookup, so the whole sentence is the
    // catalogue's key: changing a word here loses its translation until the catalogues follow.
    return wxString::Format(wxGetTranslation("Cannot connect to the database (data source "
                                             "\"%s\", server %s, port %s)."),
                            source, fromUtf8(at->host), fromUtf8(at->port));
}

// The reason and what to check, a sentence each.
wxString reasonText(ConnectFailure reason, const std::vector<odbc::Diagnostic>& records) {
    // Worked out for every reason, though some of the texts below do not use it. The path's bytes
    // are read as UTF-8.
    const wxString file = fromUtf8(odbc::dataSourceFileShown(userConfigPathOrNone()).string());
    switch (reason) {
    case ConnectFailure::PasswordOpenToOthers: {
        // The configured file is only the fallback: a matching record that holds a path replaces
        // it, the last such record winning. The path runs from the first slash to the phrase: in
        // "[x] /etc/a.ini holds the password" the slash is at 4 and the phrase at 14, so 10
        // characters are taken. Without the phrase, substr stops at the message's end and the rest
        // of the message is taken.
        wxString named = file;
        for (const odbc::Diagnostic& record : records)
            if (record.sqlstate == odbc::kPasswordOpenToOthersState)
                if (const auto from = record.message.find('/'); from != std::string::npos)
                    named = fromUtf8(record.message.substr(
                        from, record.message.find(" holds the password") - from));
        return wxString::Format(wxGetTranslation("The data source file %s holds the password, "
                                                 "and other users can read it, so it is not "
                                                 "used."),
                                named) +
               "\n" +
               wxString::Format(wxGetTranslation("Make the file readable by you alone (chmod "
                                                 "600 %s) and change the password if others "
                                                 "may have read it."),
                                named);
    }
    // A skipped password file is asked about first, as it explains the refusal better than a wrong
    // password would; the general advice is for when none was skipped.
    case ConnectFailure::LoginRefused:
        // The client library says why it skipped its password file only on standard error.
        if (const auto ignored = odbc::ignoredPasswordFile()) {
            const wxString passwords = fromUtf8(ignored->string());
            return wxString::Format(wxGetTranslation("The password in %s was not used: other "
                                                     "users can read the file."),
                                    passwords) +
                   "\n" +
                   wxString::Format(wxGetTranslation("Make the file readable by you alone "
                                                     "(chmod 600 %s)."),
                                    passwords);
        }
        return wxGetTranslation("The server refused the login or the password.") + "\n" +
               wxString::Format(wxGetTranslation("Check the user name and the password in the "
                                                 "data source file %s or in ~/.pgpass."),
                                file);
    case ConnectFailure::HostRuleRefused:
        return wxGetTranslation("The server does not admit this user to this database from "
                                "this computer.") +
               "\n" +
               wxString::Format(wxGetTranslation("Check the database's name in the data source "
                                                 "file %s and the lines of the server's "
                                                 "pg_hba.conf."),
                                file);
    case ConnectFailure::InvalidPort:
        return wxGetTranslation("The data source's port is not a port number (1 to 65535).") +
               "\n" +
               wxString::Format(wxGetTranslation("Check the port in the data source file %s."),
                                file);
    case ConnectFailure::CertificateNotTrusted:
        return wxGetTranslation("The server's certificate is not trusted.") + "\n" +
               wxGetTranslation("Check that the office's CA certificate is in "
                                "~/.postgresql/root.crt and that the server's name in the data "
                                "source is the one in its certificate.");
    case ConnectFailure::NoAnswer:
        return wxGetTranslation("The server does not answer.") + "\n" +
               wxGetTranslation("Check that the server is running, that its address and port "
                                "are right and that the network lets the connection through.");
    case ConnectFailure::UnknownName:
        return wxGetTranslation("The server's name is not known.") + "\n" +
               wxGetTranslation("Check the server's name in the data source file and the "
                                "network's name service (DNS).");
    case ConnectFailure::NoDatabase:
        return wxGetTranslation("The database does not exist on the server.") + "\n" +
               wxString::Format(wxGetTranslation("Check the database's name in the data source "
                                                 "file %s."),
                                file);
    case ConnectFailure::NoDataSource:
        return wxGetTranslation("The data source is not defined.") + "\n" +
               wxString::Format(wxGetTranslation("Check the data source in the file %s."), file);
    // Listed rather than left to a default label, so that a compiler warning on switches can point
    // out a new enumerator with no text. It leaves the switch for the general text below.
    case ConnectFailure::Other:
        break;
    }
    return wxGetTranslation("The connection failed.") + "\n" +
           wxGetTranslation("Check the data source's settings and the server.");
}

} // namespace

std::string connectFailureText(const std::string& connectionString,
                               const std::vector<odbc::Diagnostic>& records) {
    const std::optional<odbc::ServerAddress> address = odbc::dataSourceAddress(connectionString);
    // A first answer only. With a network address whose port is not valid, even NoAnswer becomes
    // InvalidPort; a socket address skips the check, and PasswordOpenToOthers stands whatever the
    // port.
    ConnectFailure reason = odbc::connectFailure(records);
    // The driver may name the port in its own words, or not at all.
    if (address && address->socket.empty() && !odbc::validPort(address->port) &&
        reason != ConnectFailure::PasswordOpenToOthers)
        reason = ConnectFailure::InvalidPort;
    // Three lines in all: the headline, then the reason and the advice, which reasonText joins
    // with a line break of their own.
    wxString text = headline(odbc::dataSourceName(connectionString), address) + "\n" +
                    reasonText(reason, records);
    std::string detail;
    for (const odbc::Diagnostic& record : records) {
        // Filtered before the test for emptiness, so a record with nothing left adds no blank
        // line: "A", "" and "B" give "A", a line break and "B".
        const std::string message = odbc::withoutUnsafeAdvice(record.message);
        if (message.empty())
            continue;
        if (!detail.empty())
            detail += "\n";
        detail += message;
    }
    // Only the translated part needs converting; the driver's text is appended as the bytes it
    // came in. With no detail the blank line is left out too.
    std::string result = toUtf8(text);
    if (!detail.empty())
        result += "\n\n" + detail;
    return result;
}

} // namespace tavelon::platform
