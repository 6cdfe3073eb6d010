#pragma once

// A PostgreSQL cluster set up as an office's server is (scripts/lib/tls_cluster.sh): it listens
// on loopback TCP with TLS under a certificate of a CA the test makes, takes logins over
// hostssl with scram-sha-256 only, and holds the database "tavelon" loaded by
// scripts/office-database for the role "tavelon_office". Made at construction, removed at
// destruction.

#include "tavelon/test/file_text.h"
#include "tavelon/test/test_paths.h"

#include <filesystem>
#include <glob.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace tavelon::test {

class TlsCluster {
public:
    TlsCluster()
        : folder_(std::filesystem::temp_directory_path() /
                  ("tavelon-tls-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder_);
        run("make", true);
        port_ = readFile(folder_ / "port");
        password_ = readFile(folder_ / "password");
        for (std::string* value : {&port_, &password_})
            while (!value->empty() && (value->back() == '\n' || value->back() == '\r'))
                value->pop_back();
    }
    ~TlsCluster() { run("remove", false); }

    TlsCluster(const TlsCluster&) = delete;
    TlsCluster& operator=(const TlsCluster&) = delete;

    const std::string& port() const { return port_; }
    const std::string& password() const { return password_; }
    static std::string role() { return "tavelon_office"; }
    // The folder of the administrator's socket (trusted, for the superuser "tavelon").
    std::filesystem::path adminSockets() const { return folder_ / "pg"; }
    // The CA certificate a workstation trusts.
    std::filesystem::path caCertificate() const { return folder_ / "ca" / "root.crt"; }

    // The Unicode driver as Debian installs it.
    static std::string driverFile() {
        glob_t found{};
        std::string file;
        if (::glob("/usr/lib/*/odbc/psqlodbcw.so", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
            file = found.gl_pathv[0];
        ::globfree(&found);
        return file;
    }

private:
    void run(const char* action, bool mustSucceed) const {
        const std::string command = "'" + sourcePath("scripts/lib/tls_cluster.sh").string() + "' " +
                                    action + " '" + folder_.string() + "' '" +
                                    sourcePath().string() + "'";
        const int status = std::system(command.c_str());
        if (mustSucceed && status != 0)
            throw std::runtime_error(std::string("TLS cluster: ") + action + " failed");
    }

    std::filesystem::path folder_;
    std::string port_;
    std::string password_;
};

} // namespace tavelon::test
