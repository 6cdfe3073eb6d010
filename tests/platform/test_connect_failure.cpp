// Why a start could not connect, told from the driver's own diagnostics (the texts psqlODBC 13
// and libpq 15 give for each failure), where the data source points, and the Polish box both
// editions show.
#include "platform/odbc/connect_failure.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/data_source_file.h"
#include "platform/odbc/environment.h"
#include "platform/odbc/odbc_error.h"
#include "platform/paths.h"
#include "platform/wx/connect_failure_text.h"
#include "tavelon/test/environment_variable.h"
#include "tavelon/test/polish_catalogue.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include <string>
#include <sys/stat.h>
#include <vector>

using tavelon::odbc::ConnectFailure;
using tavelon::odbc::connectFailure;
using tavelon::odbc::dataSourceAddress;
using tavelon::odbc::Diagnostic;
using tavelon::test::EnvironmentVariable;

namespace {

// Builds a list of one diagnostic record: state, native code 101, message. The default 08001 says
// just that no connection was made, so a caller that leaves it out makes the classification rest
// on the message text.
std::vector<Diagnostic> failed(const std::string& message, const std::string& state = "08001") {
    return {{state, 101, message}};
}

// The table goes through the default state and so tests the wording; the checks after it pass
// states and record lists that decide by other means.
TEST(ConnectFailure, EachFailureOfAStartIsToldApartFromTheDriversText) {
    struct Case {
        const char* message;
        ConnectFailure reason;
    };
    // "does not exist" appears here for a role, a certificate file and a database, with three
    // different reasons, so that phrase alone cannot decide. Nearly every message also opens with
    // "connection to server", which ends as NoAnswer just where nothing more specific follows, as
    // in the messages whose system part is Polish.
    const Case cases[] = {
        {"connection to server at \"localhost\" (127.0.0.1), port 37530 failed: FATAL:  password "
         "authentication failed for user \"tavelon_office\"",
         ConnectFailure::LoginRefused},
        {"connection to server at \"localhost\" (127.0.0.1), port 37530 failed: fe_sendauth: no "
         "password supplied",
         ConnectFailure::LoginRefused},
        {"connection to server at \"localhost\" (127.0.0.1), port 37530 failed: FATAL:  no "
         "pg_hba.conf entry for host \"127.0.0.1\", user \"u\", database \"tavelon\", no "
         "encryption",
         ConnectFailure::HostRuleRefused},
        {"connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: FATAL:  role \"nikt\" "
         "does not exist",
         ConnectFailure::LoginRefused},
        {"connection to server at \"localhost\" (127.0.0.1), port 37530 failed: root certificate "
         "file \"/home/k/.postgresql/root.crt\" does not exist\nEither provide the file or change "
         "sslmode to disable server certificate verification.",
         ConnectFailure::CertificateNotTrusted},
        {"connection to server at \"db\" (10.0.0.5), port 5432 failed: SSL error: certificate "
         "verify failed",
         ConnectFailure::CertificateNotTrusted},
        {"connection to server at \"127.0.0.1\", port 5432 failed: server certificate for "
         "\"localhost\" does not match host name \"127.0.0.1\"",
         ConnectFailure::CertificateNotTrusted},
        {"connection to server at \"localhost\" (127.0.0.1), port 1 failed: Connection "
         "refused\n\tIs "
         "the server running on that host and accepting TCP/IP connections?",
         ConnectFailure::NoAnswer},
        {"connection to server at \"localhost\" (127.0.0.1), port 39999 failed: timeout expired",
         ConnectFailure::NoAnswer},
        {"connection to server at \"10.9.9.9\", port 5432 failed: No route to host",
         ConnectFailure::NoAnswer},
        {"connection to server at \"10.9.9.9\", port 5432 failed: Network is unreachable",
         ConnectFailure::NoAnswer},
        {"connection to server on socket \"/var/run/postgresql/.s.PGSQL.5432\" failed: No such "
         "file or directory\n\tIs the server running locally and accepting connections on that "
         "socket?",
         ConnectFailure::NoAnswer},
        // The system's part in the user's language (a Polish desktop).
        {"connection to server at \"localhost\" (127.0.0.1), port 1 failed: Połączenie odrzucone\n"
         "\tIs the server running on that host and accepting TCP/IP connections?",
         ConnectFailure::NoAnswer},
        {"connection to server at \"10.9.9.9\", port 5432 failed: Brak trasy do hosta",
         ConnectFailure::NoAnswer},
        {"connection to server at \"10.9.9.9\", port 5432 failed: Przekroczony czas oczekiwania "
         "na połączenie",
         ConnectFailure::NoAnswer},
        {"could not translate host name \"serwer.invalid\" to address: Name or service not known",
         ConnectFailure::UnknownName},
        {"could not translate host name \"serwer.invalid\" to address: Ta nazwa lub usługa jest "
         "nieznana",
         ConnectFailure::UnknownName},
        {"connection to server at \"localhost\" (127.0.0.1), port 37530 failed: FATAL:  database "
         "\"nie_ma\" does not exist",
         ConnectFailure::NoDatabase},
        // The database's name alone, a server refusing it otherwise, says nothing of its absence.
        {"connection to server at \"localhost\" (127.0.0.1), port 37530 failed: FATAL:  "
         "permission denied for database \"tavelon\"",
         ConnectFailure::LoginRefused},
        {"server does not support SSL, but SSL was required", ConnectFailure::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(connectFailure(failed(c.message)), c.reason);
    }
    // The driver manager's and the server's own states decide where they are given.
    EXPECT_EQ(connectFailure(failed("[unixODBC][Driver Manager]Data source name not found and no "
                                    "default driver specified",
                                    "IM002")),
              ConnectFailure::NoDataSource);
    // The Polish message holds none of the English phrases from the table, so the right answer can
    // come just from the state 28P01; 3D000 below is tested the same way.
    EXPECT_EQ(connectFailure(failed("FATAL: brak dostępu", "28P01")), ConnectFailure::LoginRefused);
    EXPECT_EQ(connectFailure(failed("FATAL: nie ma bazy", "3D000")), ConnectFailure::NoDatabase);
    // The server's rules refuse a database they do not list under a wrong password's state,
    // which must not send the user to the password.
    EXPECT_EQ(connectFailure(failed("FATAL:  no pg_hba.conf entry for host \"10.0.0.7\", user "
                                    "\"tavelon\", database \"tavelom\", SSL encryption",
                                    "28000")),
              ConnectFailure::HostRuleRefused);
    // A later record tells when the first does not.
    EXPECT_EQ(connectFailure({{"01000", 0, "a warning first"},
                              {"08001", 101, "could not translate host name \"x.invalid\""}}),
              ConnectFailure::UnknownName);
    // An empty list is valid input and has no first record to read, so it must fall through to
    // Other.
    EXPECT_EQ(connectFailure({}), ConnectFailure::Other);
}

// A data source file of the test's own, read as the driver manager reads it.
class DataSourceAddress : public ::testing::Test {
protected:
    // Runs once before the tests of this fixture. The unnamed stream is destroyed at the end of
    // its statement, so the file is flushed and closed before ODBCINI points at it and a test
    // reads it.
    static void SetUpTestSuite() {
        folder_ = new tavelon::test::TemporaryFolder("tavelon-address");
        // Each section serves one case: OFFICE has a server, a port and a password that must not
        // be shown; LOCAL has a folder as its server; PLAIN leaves out the port; NODRIVER leaves
        // out the driver.
        std::ofstream(*folder_ / "odbc.ini") << "[OFFICE]\nDriver = /nowhere/psqlodbcw.so\n"
                                                "Servername = db.biuro.invalid\nPort = 5433\n"
                                                "Password = tajne\n"
                                                "[LOCAL]\nDriver = PostgreSQL Unicode\n"
                                                "Servername = /tmp/tavelon-pg\nPort = 5544\n"
                                                "[PLAIN]\nDriver = PostgreSQL Unicode\n"
                                                "Servername = serwer\n"
                                                "[NODRIVER]\nServername = serwer\n";
        ::setenv("ODBCINI", (*folder_ / "odbc.ini").c_str(), 1);
    }
    // Clearing the pointer keeps a stale address from being left behind if the suite is set up
    // again in the same process.
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // Static because the suite's static setup fills it and the tests share it; it may be
    // dereferenced only between setup and teardown.
    static tavelon::test::TemporaryFolder* folder_;
};

tavelon::test::TemporaryFolder* DataSourceAddress::folder_ = nullptr;

TEST_F(DataSourceAddress, IsReadFromTheDataSourceAndItsConnectionString) {
    // The argument may be a bare source name, as here, or a whole connection string, as further
    // down. The result is optional, so each use is guarded by an ASSERT_TRUE before it is
    // dereferenced.
    auto office = dataSourceAddress("OFFICE");
    ASSERT_TRUE(office);
    EXPECT_EQ(office->host, "db.biuro.invalid");
    EXPECT_EQ(office->port, "5433");
    // Host and socket exclude each other: a network server leaves the socket empty, and LOCAL
    // below leaves the host empty.
    EXPECT_EQ(office->socket, "");
    // Attributes of the connection string come before the file's.
    office = dataSourceAddress("DSN=OFFICE;Port=6000;UID=x");
    ASSERT_TRUE(office);
    // The merge goes attribute by attribute: the string gives port 6000 in place of the file's
    // 5433, while the host it does not mention still comes from the file.
    EXPECT_EQ(office->host, "db.biuro.invalid");
    EXPECT_EQ(office->port, "6000");

    const auto local = dataSourceAddress("LOCAL");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->host, "");
    // A server name that is a path means a socket folder. The socket file is that folder plus
    // "/.s.PGSQL." plus the port, so /tmp/tavelon-pg and 5544 give this path.
    EXPECT_EQ(local->socket, "/tmp/tavelon-pg/.s.PGSQL.5544");

    const auto plain = dataSourceAddress("PLAIN");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->host, "serwer");
    // The PLAIN section has no Port, so PostgreSQL's default of 5432 is filled in.
    EXPECT_EQ(plain->port, "5432");

    // A section without a driver and a name with no section both give no address at all, not one
    // with empty fields.
    EXPECT_FALSE(dataSourceAddress("NODRIVER"));
    EXPECT_FALSE(dataSourceAddress("MISSING"));
    // With no DSN in the string, nothing is taken from the file: server and port come from the
    // string's own attributes.
    const auto direct = dataSourceAddress("Driver=/x/psqlodbcw.so;Server=10.1.2.3;Port=5439");
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->host, "10.1.2.3");
    EXPECT_EQ(direct->port, "5439");
}

TEST_F(DataSourceAddress, TheBoxNamesTheSourceTheAddressAndTheReasonInPolish) {
    // The expected texts are Polish, so the catalogue is kept for the whole test, and a failed
    // load stops it here instead of showing up as puzzling text differences below.
    const tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    const std::string driverText =
        "could not translate host name \"db.biuro.invalid\" to address: Name or service not known";
    const std::string text = tavelon::platform::connectFailureText("OFFICE", failed(driverText));
    // Fixes the whole layout of the box: the source and its address, the reason on the second
    // line, the advice on the third, then a blank line and the driver's own text. The reason check
    // further down relies on this order.
    EXPECT_EQ(text,
              "Nie można połączyć się z bazą danych (źródło danych „OFFICE”, serwer "
              "db.biuro.invalid, port 5433).\n"
              "Nazwa serwera jest nieznana.\n"
              "Sprawdź nazwę serwera w pliku źródła danych oraz usługę nazw sieci (DNS).\n\n" +
                  driverText);
    // The address only, never the data source's other settings.
    EXPECT_EQ(text.find("tajne"), std::string::npos);

    const std::string local = tavelon::platform::connectFailureText(
        "LOCAL", failed("connection to server on socket \"/tmp/tavelon-pg/.s.PGSQL.5544\" failed: "
                        "No such file or directory"));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means
    // "begins with". The end is left open because the advice and the driver's text follow. For a
    // socket the box names its path in place of server and port.
    EXPECT_EQ(local.rfind("Nie można połączyć się z bazą danych (źródło danych „LOCAL”, gniazdo "
                          "/tmp/tavelon-pg/.s.PGSQL.5544).\nSerwer nie odpowiada.\n",
                          0),
              0u)
        << local;

    // Every reason has its own sentence, and something to check.
    const std::string reasons[] = {
        tavelon::platform::connectFailureText("OFFICE", failed("password authentication failed")),
        tavelon::platform::connectFailureText("OFFICE", failed("certificate verify failed")),
        tavelon::platform::connectFailureText("OFFICE", failed("Connection refused")),
        tavelon::platform::connectFailureText("OFFICE", failed("could not translate host name")),
        tavelon::platform::connectFailureText("OFFICE", failed("database \"x\" does not exist")),
        tavelon::platform::connectFailureText("OFFICE", failed("something else")),
        tavelon::platform::connectFailureText("MISSING", failed("not found", "IM002")),
    };
    // Each text is compared with those before it, so the seven texts make 21 pairs and none is
    // checked twice.
    for (std::size_t i = 0; i < std::size(reasons); ++i) {
        SCOPED_TRACE(reasons[i]);
        // The leading line break demands that the advice starts a line of its own.
        EXPECT_NE(reasons[i].find("\nSprawdź"), std::string::npos);
        for (std::size_t j = 0; j < i; ++j) {
            // Cuts out the second line, the reason. In "A\nB\nC" the first break is at 1, so from
            // is 2, the next break is at 3, and one character, "B", is taken. Comparing whole
            // texts would prove nothing, since the quoted driver texts differ anyway.
            const auto second = [](const std::string& t) {
                const auto from = t.find('\n') + 1;
                return t.substr(from, t.find('\n', from) - from);
            };
            EXPECT_NE(second(reasons[i]), second(reasons[j]));
        }
    }
    // A data source the driver manager does not know: named with the file to look in.
    EXPECT_EQ(reasons[6].rfind("Nie można połączyć się z bazą danych (źródło danych „MISSING”).\n"
                               "Źródło danych nie jest określone.\nSprawdź źródło danych w pliku " +
                                   (*folder_ / "odbc.ini").string() + ".",
                               0),
              0u)
        << reasons[6];
}

// A port that is no port is named as such, whatever the driver says of it; a data source whose
// file names such a port is told so even where the driver's words are others.
TEST_F(DataSourceAddress, AnInvalidPortIsNamedInPolish) {
    const tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    // Covers both ends outside the range, a negative number and a word. The port is put in the
    // connection string and in the driver's message alike.
    for (const char* port : {"0", "70000", "-5", "abc"}) {
        SCOPED_TRACE(port);
        const std::string text = tavelon::platform::connectFailureText(
            std::string("Driver=/x/psqlodbcw.so;Server=serwer;Port=") + port,
            failed(std::string("invalid port number: \"") + port + "\""));
        // The path is asked of the program's own functions and not written out, because it depends
        // on the environment the test runs in.
        EXPECT_NE(
            text.find("\nPort w źródle danych nie jest numerem portu (od 1 do 65535).\n"
                      "Sprawdź port w pliku źródła danych " +
                      tavelon::odbc::dataSourceFileShown(tavelon::platform::userConfigPathOrNone())
                          .string() +
                      "."),
            std::string::npos)
            << text;
    }
    // A port that is not a number can be reported in other words than one out of range; both
    // wordings must lead to the same reason.
    EXPECT_EQ(connectFailure(failed("invalid integer value \"abc\" for connection option "
                                    "\"port\"")),
              ConnectFailure::InvalidPort);
    // The two ends of the range, 1 and 65535, are valid; the first number past it and an empty
    // text are not.
    EXPECT_TRUE(tavelon::odbc::validPort("1"));
    EXPECT_TRUE(tavelon::odbc::validPort("65535"));
    EXPECT_FALSE(tavelon::odbc::validPort("65536"));
    EXPECT_FALSE(tavelon::odbc::validPort(""));
}

// The certificate box gives the program's advice, never the driver's to turn the check off.
TEST_F(DataSourceAddress, TheCertificateBoxNeverSuggestsTurningTheCheckOff) {
    const tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    // The second sentence, after the line break, is the advice that must not reach the user; the
    // first names the missing file and must stay.
    const std::string driverText =
        "connection to server at \"db.biuro.invalid\" (10.0.0.5), port 5433 failed: root "
        "certificate file \"/home/k/.postgresql/root.crt\" does not exist\nEither provide the "
        "file or change sslmode to disable server certificate verification.";
    const std::string text = tavelon::platform::connectFailureText("OFFICE", failed(driverText));
    // The useful half of the driver's text has to survive, so dropping the whole message would
    // fail here.
    EXPECT_NE(text.find("root.crt"), std::string::npos) << text;
    EXPECT_NE(text.find("\"/home/k/.postgresql/root.crt\" does not exist"), std::string::npos);
    // The search covers the whole box, so neither the quoted driver's text nor the Polish advice
    // may contain these words.
    EXPECT_EQ(text.find("sslmode"), std::string::npos) << text;
    EXPECT_EQ(text.find("disable"), std::string::npos) << text;
}

// A data source file holding the password that others can read is refused before any driver
// is asked, and the box names the file and how to close it; closed, it is used.
TEST(PasswordFiles, ADataSourceFileOthersCanReadIsRefusedWithHowToFixIt) {
    const tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    tavelon::test::TemporaryFolder folder("tavelon-secrets");
    const auto file = folder / "odbc.ini";
    // The key is in lower case with stray spaces around it and its value, so the reader must trim
    // and ignore case to find the password. INNE has none and serves as the counterexample.
    std::ofstream(file) << "[Biuro]\nDriver = /nowhere/psqlodbcw.so\nServername = serwer\n"
                           "Port = 5432\n  password =  tajne \n[INNE]\nDriver = x\n";
    const EnvironmentVariable odbcIni("ODBCINI", file.string());
    struct Case {
        mode_t mode;
        bool refused;
    };
    // 0640 opens the file to the group alone and 0604 to others alone, so either read bit is
    // enough to refuse. The trace shows the mode in decimal: 0644 appears as 420 and 0600 as 384.
    for (const Case c : {Case{0644, true}, Case{0640, true}, Case{0604, true}, Case{0600, false}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        // The section is written [Biuro], so the upper-case name also checks that source names
        // match whatever their case.
        EXPECT_EQ(tavelon::odbc::passwordOpenToOthers("BIURO").has_value(), c.refused);
        EXPECT_EQ(tavelon::odbc::passwordOpenToOthers("DSN=Biuro;UID=x").has_value(), c.refused);
    }
    // The loop ended with mode 0600. Without opening the file again, the two checks below would
    // pass merely because it is private, and the connect would not be refused for its mode.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    // No password in the file for that source, or the password given apart: nothing to refuse.
    EXPECT_FALSE(tavelon::odbc::passwordOpenToOthers("INNE"));
    EXPECT_FALSE(tavelon::odbc::passwordOpenToOthers("DSN=Biuro;PWD=x"));

    tavelon::odbc::Connection connection(tavelon::odbc::Environment::create());
    // The driver path does not exist, so a connect that skipped the file check would fail with
    // another error, and the reason checked in the handler would differ. ADD_FAILURE is reached
    // only if connect returns without throwing.
    try {
        connection.connect("Biuro");
        ADD_FAILURE() << "connected with a password others can read";
    } catch (const tavelon::odbc::Error& e) {
        // The refusal travels as diagnostic records inside the exception, so it is classified and
        // worded through the same two functions as a driver's failure.
        EXPECT_EQ(connectFailure(e.records()), ConnectFailure::PasswordOpenToOthers);
        const std::string text = tavelon::platform::connectFailureText("Biuro", e.records());
        EXPECT_NE(text.find("\nPlik źródła danych " + file.string() +
                            " zawiera hasło, a mogą go czytać inni użytkownicy, więc nie jest "
                            "używany.\nPozwól czytać ten plik tylko sobie (chmod 600 " +
                            file.string() + ")"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("tajne"), std::string::npos);
    }
}

// A ~/.pgpass the client library skipped for its mode is named as the reason of a refused
// login; a private one leaves the usual advice.
TEST(PasswordFiles, APasswordFileTheClientIgnoredIsNamedAsTheReason) {
    const tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    tavelon::test::TemporaryFolder home("tavelon-home");
    // The client library looks for .pgpass under HOME, so this makes the test's file the one
    // found, not that of whoever runs the tests.
    const EnvironmentVariable homeVariable("HOME", home.path().string());
    // PGPASSFILE can name another password file in place of ~/.pgpass, so a value inherited from
    // the environment must not stay in force here.
    const EnvironmentVariable noPassFile("PGPASSFILE", "");
    const auto pgpass = home / ".pgpass";
    std::ofstream(pgpass) << "serwer:5432:tavelon:tavelon:tajne\n";
    // The same records serve both halves of the test; they do not mention the file, so the change
    // in the box can come only from its mode.
    const auto refused = failed("connection to server at \"serwer\" (10.0.0.5), port 5432 "
                                "failed: fe_sendauth: no password supplied");
    // A function and not a stored text, because the file's mode is changed between calls and the
    // box must be built anew each time.
    const auto box = [&] {
        return tavelon::platform::connectFailureText("Driver=/x/psqlodbcw.so;Server=serwer",
                                                     refused);
    };
    ASSERT_EQ(::chmod(pgpass.c_str(), 0644), 0);
    EXPECT_NE(box().find("\nHasło z pliku " + pgpass.string() +
                         " nie zostało użyte: plik mogą czytać inni użytkownicy.\nPozwól czytać "
                         "ten plik tylko sobie (chmod 600 " +
                         pgpass.string() + ")."),
              std::string::npos)
        << box();
    // With the file private, the same refusal gets the general sentence about a wrong login or
    // password.
    ASSERT_EQ(::chmod(pgpass.c_str(), 0600), 0);
    EXPECT_NE(box().find("\nSerwer odrzucił login lub hasło.\n"), std::string::npos) << box();
}

} // namespace

// Every entry the driver takes a password from counts, a password among the client library's
// options included; entries that only name one do not.
TEST(PasswordFiles, EveryEntryThatCarriesAPasswordCounts) {
    tavelon::test::TemporaryFolder folder("tavelon-secrets");
    const auto file = folder / "odbc.ini";
    const EnvironmentVariable odbcIni("ODBCINI", file.string());
    struct Case {
        const char* entry;
        bool refused;
    };
    // The pqopt entries are lists of options of their own: the key counts in capitals, after extra
    // spaces, with a quoted value or inside braces. passfile names just a file, my_password_tool
    // is a value and not a key, and an empty Password carries nothing.
    for (const Case& c :
         {Case{"Password = tajne", true}, Case{"PWD=tajne", true},
          Case{"pqopt = password=tajne", true},
          Case{"pqopt = sslmode=verify-full  PASSWORD = 'ta jne'", true},
          Case{"pqopt = {password=tajne}", true},
          Case{"pqopt = sslmode=require passfile=/home/k/.pgpass", false},
          Case{"pqopt = application_name=my_password_tool", false}, Case{"Password =", false},
          Case{"ConnSettings = SET search_path=public", false}}) {
        SCOPED_TRACE(c.entry);
        // Opening the stream empties the file, so each pass tests its one entry alone; the
        // temporary closes it before the check reads it.
        std::ofstream(file) << "[Biuro]\nDriver = /nowhere/psqlodbcw.so\nServername = serwer\n"
                            << c.entry << "\n";
        // The mode of a newly created file depends on the umask, so it is set outright; otherwise
        // the expected refusals could fail on a system that creates private files.
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        EXPECT_EQ(tavelon::odbc::passwordOpenToOthers("Biuro").has_value(), c.refused);
    }
}
