#pragma once

// A PostgreSQL cluster that one test program starts for itself, so that it may end its sessions,
// stop the server and start it again without disturbing any other test program. Its database
// "tavelon" is made from db/; the data source TAVELON of its own odbc.ini names it. Made at the
// first call of ownCluster(), which points the process's ODBCINI at that file: call it before
// any connection is made. Removed when the program ends.

#include "platform/odbc/connection.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace tavelon::test {

class OwnCluster {
public:
    OwnCluster()
        : folder_(std::filesystem::temp_directory_path() /
                  ("tavelon-own-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder_);
        run("make", true);
        ::setenv("ODBCINI", (folder_ / "odbc" / "odbc.ini").c_str(), 1);
        std::ifstream port(folder_ / "port");
        port >> port_;
    }
    ~OwnCluster() { run("remove", false); }

    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    // A fast shutdown, as an administrator's restart begins: every session ends.
    void stop() { run("stop", true); }
    // Starts the server again on the same socket and port.
    void start() { run("start", true); }
    void restart() {
        stop();
        start();
    }

    // The connection string of the data source, for connections of the test's own.
    static std::string connectionString() { return "DSN=TAVELON"; }
    const std::string& port() const { return port_; }
    // The data source names no database from now on: the driver takes the one PGDATABASE
    // names, as with the run's data source (scripts/lib/common.sh), for a test that starts the
    // program whole over a suite's database.
    void nameNoDatabase() const {
        const std::filesystem::path ini = folder_ / "odbc" / "odbc.ini";
        std::string kept;
        {
            std::ifstream in(ini);
            for (std::string line; std::getline(in, line);)
                if (!line.starts_with("Database"))
                    kept += line + "\n";
        }
        std::ofstream(ini, std::ios::trunc) << kept;
    }
    // Where the server listens, while it runs: its socket.
    std::filesystem::path socketPath() const { return folder_ / "pg" / (".s.PGSQL." + port_); }

private:
    void run(const char* action, bool mustSucceed) const {
        const std::string command = "'" + sourcePath("scripts/lib/own_cluster.sh").string() + "' " +
                                    action + " '" + folder_.string() + "' '" +
                                    sourcePath().string() + "'";
        const int status = std::system(command.c_str());
        if (mustSucceed && status != 0)
            throw std::runtime_error(std::string("own cluster: ") + action + " failed");
    }

    std::filesystem::path folder_;
    std::string port_;
};

// Makes a test's own connection again when the server ended its session (a restart of the
// cluster); nothing when it still works.
inline void reconnectIfEnded(odbc::Connection& connection, const std::string& connectionString) {
    try {
        connection.query("SELECT 1");
        return;
    } catch (const odbc::Error&) {
        // Ended with the server: made again below.
    }
    connection.connect(connectionString);
}

// The program's cluster, made at the first call.
inline OwnCluster& ownCluster() {
    static OwnCluster cluster;
    return cluster;
}

} // namespace tavelon::test
