// Why a start could not connect, told from the driver's own diagnostics (the texts psqlODBC 13
// and libpq 15 give for each failure), where the data source points, and the Polish box both
// editions show.
#include "platform/odbc/connect_failure.h"
#include "platform/wx/connect_failure_text.h"
#include "tavelon/test/polish_catalogue.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using tavelon::odbc::ConnectFailure;
using tavelon::odbc::connectFailure;
using tavelon::odbc::dataSourceAddress;
using tavelon::odbc::Diagnostic;

namespace {

std::vector<Diagnostic> failed(const std::string& message, const std::string& state = "08001") {
    return {{state, 101, message}};
}

TEST(ConnectFailure, EachFailureOfAStartIsToldApartFromTheDriversText) {
    struct Case {
        const char* message;
        ConnectFailure reason;
    };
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
    EXPECT_EQ(connectFailure({}), ConnectFailure::Other);
}

// A data source file of the test's own, read as the driver manager reads it.
class DataSourceAddress : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new tavelon::test::TemporaryFolder("tavelon-address");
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
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static tavelon::test::TemporaryFolder* folder_;
};

tavelon::test::TemporaryFolder* DataSourceAddress::folder_ = nullptr;

TEST_F(DataSourceAddress, IsReadFromTheDataSourceAndItsConnectionString) {
    auto office = dataSourceAddress("OFFICE");
    ASSERT_TRUE(office);
    EXPECT_EQ(office->host, "db.biuro.invalid");
    EXPECT_EQ(office->port, "5433");
    EXPECT_EQ(office->socket, "");
    // Attributes of the connection string come before the file's.
    office = dataSourceAddress("DSN=OFFICE;Port=6000;UID=x");
    ASSERT_TRUE(office);
    EXPECT_EQ(office->host, "db.biuro.invalid");
    EXPECT_EQ(office->port, "6000");

    const auto local = dataSourceAddress("LOCAL");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->host, "");
    EXPECT_EQ(local->socket, "/tmp/tavelon-pg/.s.PGSQL.5544");

    const auto plain = dataSourceAddress("PLAIN");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->host, "serwer");
    EXPECT_EQ(plain->port, "5432");

    EXPECT_FALSE(dataSourceAddress("NODRIVER"));
    EXPECT_FALSE(dataSourceAddress("MISSING"));
    const auto direct = dataSourceAddress("Driver=/x/psqlodbcw.so;Server=10.1.2.3;Port=5439");
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->host, "10.1.2.3");
    EXPECT_EQ(direct->port, "5439");
}

TEST_F(DataSourceAddress, TheBoxNamesTheSourceTheAddressAndTheReasonInPolish) {
    const tavelon::test::PolishCatalogue polish;
    ASSERT_TRUE(polish.loaded());
    const std::string driverText =
        "could not translate host name \"db.biuro.invalid\" to address: Name or service not known";
    const std::string text = tavelon::platform::connectFailureText("OFFICE", failed(driverText));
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
    for (std::size_t i = 0; i < std::size(reasons); ++i) {
        SCOPED_TRACE(reasons[i]);
        EXPECT_NE(reasons[i].find("\nSprawdź"), std::string::npos);
        for (std::size_t j = 0; j < i; ++j) {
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

} // namespace
