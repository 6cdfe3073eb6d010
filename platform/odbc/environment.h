#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tavelon::odbc {

struct DataSource {
    std::string name;
    std::string description; // the driver manager's description: the driver the source uses
};

// The ODBC environment, with ODBC 3 behaviour set before any connection is made on it.
// Connections share it through a shared_ptr, so it lives as long as the last of them.
class Environment {
public:
    static std::shared_ptr<Environment> create();
    ~Environment();

    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // 3 for ODBC 3 behaviour.
    int odbcVersion() const;

    // User and system data sources as the driver manager lists them.
    std::vector<DataSource> dataSources() const;
    // The description of one data source (case-insensitive name), empty when unknown.
    std::string dataSourceDescription(const std::string& name) const;

private:
    friend class Connection;
    Environment();
    void* env_ = nullptr;
};

} // namespace tavelon::odbc
