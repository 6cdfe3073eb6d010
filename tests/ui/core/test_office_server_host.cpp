// The library's start (the program's first connection) against a server set up as an office's
// is: TLS, scram-sha-256, a login role with a password. The test host loads the built library
// in a workstation of the test's own: a home folder whose data source file is the one the
// README names (~/.config/tavelon/odbc.ini, or under $XDG_CONFIG_HOME), no ODBCINI. The start
// connects; each failure an office meets says its own reason in Polish, naming the server's
// address, within seconds.
#include "tavelon/test/child_process.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/file_text.h"
#include "tavelon/test/temporary_folder.h"
#include "tavelon/test/test_paths.h"
#include "tavelon/test/tls_cluster.h"
#include "tests/ui/core/library_host_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tavelon::test::HostRun;
using tavelon::test::readFile;
using tavelon::test::TlsCluster;

TlsCluster& server() {
    static TlsCluster cluster;
    return cluster;
}

// What the data source file of a workstation says.
struct DataSource {
    std::string server = "localhost";
    std::string port;
    std::string database = "tavelon";
    std::string password; // "" for none in the file
    std::string sslMode = "verify-full";
    std::string driver = TlsCluster::driverFile(); // a file, or a name of the driver list
};

// A workstation: a home folder with the data source file and, when asked, the CA certificate
// and ~/.pgpass.
class Workstation {
public:
    explicit Workstation(bool underXdgConfigHome = false)
        : xdg_(underXdgConfigHome) {}

    fs::path configFolder() const {
        return xdg_ ? home_ / "xdg-config" / "tavelon" : home_ / ".config" / "tavelon";
    }

    void writeDataSource(const DataSource& source) const {
        fs::create_directories(configFolder());
        const fs::path file = configFolder() / "odbc.ini";
        std::ofstream out(file);
        out << "[TAVELON]\nDriver = " << source.driver << "\nServername = " << source.server
            << "\nPort = " << source.port << "\nDatabase = " << source.database
            << "\nUsername = " << TlsCluster::role() << "\n";
        if (!source.password.empty())
            out << "Password = " << source.password << "\n";
        out << "SSLmode = " << source.sslMode << "\nUseDeclareFetch = 1\nFetch = 1000\n";
        out.close();
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }
    // The driver list beside the data source file, as scripts/run writes one, naming the
    // driver under a name of its own.
    void writeDriverList(const std::string& name) const {
        fs::create_directories(configFolder());
        std::ofstream(configFolder() / "odbcinst.ini")
            << "[" << name << "]\nDriver = " << TlsCluster::driverFile() << "\nThreading = 0\n";
    }
    void trustServer() const {
        fs::create_directories(home_ / ".postgresql");
        fs::copy_file(server().caCertificate(), home_ / ".postgresql" / "root.crt",
                      fs::copy_options::overwrite_existing);
    }
    void writePgpass(const std::string& password) const {
        const fs::path file = home_ / ".pgpass";
        std::ofstream(file) << "localhost:" << server().port() << ":tavelon:" << TlsCluster::role()
                            << ":" << password << "\n";
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }

    // The test's environment as a user's session on this workstation has it: its own home,
    // state and runtime folders, no variables of the driver manager or libpq.
    std::vector<std::string> environment() const {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name == "ODBCINI" || name == "ODBCSYSINI" || name == "HOME" ||
                name.rfind("XDG_", 0) == 0 || name.rfind("PG", 0) == 0)
                continue;
            environment.push_back(entry);
        }
        environment.push_back("HOME=" + home_.path().string());
        fs::create_directories(home_ / "run");
        fs::permissions(home_ / "run", fs::perms::owner_all);
        environment.push_back("XDG_RUNTIME_DIR=" + (home_ / "run").string());
        if (xdg_)
            environment.push_back("XDG_CONFIG_HOME=" + (home_ / "xdg-config").string());
        return environment;
    }

    // Runs the test host once over the library, in this workstation's environment: the
    // driver manager's and libpq's own variables of the test run left out.
    HostRun runHost() const {
        HostRun run = tavelon::test::runLibraryHost(
            {"--boxes", tavelon::test::builtFile("libtavelon_test_box_answerer.so"), "",
             tavelon::test::builtFile("libtavelon_ui.so"), "1"},
            environment(), home_.path());
        EXPECT_EQ(run.status, 0) << run.errors;
        return run;
    }

private:
    tavelon::test::TemporaryFolder home_{"tavelon-workstation"};
    bool xdg_;
};

// A loopback port nothing listens on: taken and given back.
std::string closedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return std::to_string(ntohs(address.sin_port));
}

// A server that takes connections and never answers, while it lives.
class SilentServer {
public:
    SilentServer() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socket_, 16);
        socklen_t length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = std::to_string(ntohs(address.sin_port));
    }
    ~SilentServer() { ::close(socket_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    const std::string& port() const { return port_; }

private:
    int socket_ = -1;
    std::string port_;
};

TEST(OfficeServer, TheStartFindsItsDataSourceWhereTheReadmeSaysAndConnectsOverTls) {
    struct Case {
        const char* name;
        bool underXdgConfigHome;
        bool passwordInPgpass;
        bool driverListBeside;
    };
    for (const Case c : {Case{"~/.config, password in the file", false, false, false},
                         Case{"$XDG_CONFIG_HOME, password in ~/.pgpass", true, true, false},
                         Case{"the driver named in the list beside it", false, false, true}}) {
        SCOPED_TRACE(c.name);
        const Workstation workstation(c.underXdgConfigHome);
        DataSource source;
        source.port = server().port();
        if (c.driverListBeside) {
            source.driver = "Sterownik Tavelon";
            workstation.writeDriverList(source.driver);
        }
        if (c.passwordInPgpass)
            workstation.writePgpass(server().password());
        else
            source.password = server().password();
        workstation.writeDataSource(source);
        workstation.trustServer();
        HostRun run = workstation.runHost();
        EXPECT_EQ(run.values["init_wx 1"], "1") << run.errors;
        EXPECT_EQ(run.errors, "");
    }
}

TEST(OfficeServer, EachFailedStartSaysItsOwnReasonNamingTheAddressWithinSeconds) {
    const SilentServer silent;
    struct Case {
        const char* name;
        DataSource source;
        bool trusted;
        const char* reason;
        std::string address;
    };
    const std::string port = server().port();
    const std::string closed = closedPort();
    const std::string password = server().password();
    const Case cases[] = {
        {"wrong password",
         {"localhost", port, "tavelon", "nie-to-haslo"},
         true,
         "Serwer odrzucił login lub hasło.",
         "serwer localhost, port " + port},
        {"closed port",
         {"localhost", closed, "tavelon", password},
         true,
         "Serwer nie odpowiada.",
         "serwer localhost, port " + closed},
        {"accepts, never answers",
         {"127.0.0.1", silent.port(), "tavelon", password},
         true,
         "Serwer nie odpowiada.",
         "serwer 127.0.0.1, port " + silent.port()},
        {"unknown name",
         {"tavelon-serwer.invalid", port, "tavelon", password},
         true,
         "Nazwa serwera jest nieznana.",
         "serwer tavelon-serwer.invalid, port " + port},
        {"verify-full without the CA certificate",
         {"localhost", port, "tavelon", password},
         false,
         "Certyfikat serwera nie jest zaufany.",
         "serwer localhost, port " + port},
        {"missing database",
         {"localhost", port, "nie_ma_takiej", password},
         true,
         "Baza danych nie istnieje na serwerze.",
         "serwer localhost, port " + port},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Workstation workstation;
        workstation.writeDataSource(c.source);
        if (c.trusted)
            workstation.trustServer();
        HostRun run = workstation.runHost();
        EXPECT_EQ(run.values["init_wx 1"], "0");
        EXPECT_LT(run.took, std::chrono::seconds(10));
        std::cout << c.name << ": "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(run.took).count()
                  << " ms\n"
                  << run.errors;
        // One box: the data source and the address, the reason, what to check, the driver's
        // text below; never the password.
        EXPECT_EQ(run.errors.rfind("box: Tavelon: Nie można połączyć się z bazą danych (źródło "
                                   "danych „TAVELON”, " +
                                       c.address + ").\n" + c.reason + "\nSprawdź",
                                   0),
                  0u)
            << run.errors;
        EXPECT_NE(run.errors.find("\n\n"), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find(password), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("box: ", 1), std::string::npos) << run.errors;
    }
}

// The windows on the screen, by title, as the X server lists them.
std::string screenWindows() {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(
        ::popen("LC_ALL=C.UTF-8 xwininfo -root -tree 2>/dev/null", "r"), ::pclose);
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

TEST(OfficeServer, TheInstalledProgramStartsFromItsDesktopEntryAndReachesItsLogin) {
    // Installed into an empty prefix, as a workstation installs it.
    const tavelon::test::TemporaryFolder prefix("tavelon-prefix");
    ASSERT_EQ(tavelon::test::runToEnd({"cmake", "--install", tavelon::test::buildPath().string(),
                                       "--prefix", prefix.path().string()}),
              0);
    const fs::path launcher = prefix / "bin/tavelon";
    ASSERT_TRUE(fs::is_symlink(launcher));
    EXPECT_TRUE(fs::is_regular_file(prefix / "lib/tavelon/Tavelon.pdf"));
    EXPECT_TRUE(
        fs::is_regular_file(prefix / "lib/tavelon/translations/pl/LC_MESSAGES/fixed_assets.mo"));
    const std::string entry = readFile(prefix / "share/applications/tavelon.desktop");
    std::smatch exec;
    ASSERT_TRUE(std::regex_search(entry, exec, std::regex("\\nExec=([^\\n]+)\\n"))) << entry;
    EXPECT_EQ(exec[1].str(), launcher.string());
    std::smatch icon;
    ASSERT_TRUE(std::regex_search(entry, icon, std::regex("\\nIcon=([^\\n]+)\\n"))) << entry;
    EXPECT_TRUE(fs::is_regular_file(icon[1].str())) << icon[1].str();

    // A workstation of the office: the data source file where the README says, the password in
    // ~/.pgpass, the CA certificate; nothing of the build's or the test run's.
    const Workstation workstation;
    DataSource source;
    source.port = server().port();
    workstation.writeDataSource(source);
    workstation.writePgpass(server().password());
    workstation.trustServer();
    std::vector<std::string> environment = workstation.environment();
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = exec[1].str();
    char* argv[] = {program.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, argv[0], nullptr, nullptr, argv, envp.data()), 0);

    // Its login ("Witamy") comes on screen: it found the data source and connected.
    const bool login = tavelon::test::eventually(
        [] { return screenWindows().find("\"Witamy\": (\"tavelon\"") != std::string::npos; },
        std::chrono::seconds(60));
    const bool running = ::waitpid(child, nullptr, WNOHANG) == 0;
    ::kill(child, SIGKILL);
    tavelon::test::endOf(child);
    EXPECT_TRUE(login) << "the installed program showed no login; it "
                       << (running ? "still runs" : "ended");
}

} // namespace
