#pragma once

// The register context of a program without a main window (the month catch-up, the bench):
// the settings table and the asset table's name over one database, no item selected, nothing
// to refresh.

#include "main/register/register_context.h"

#include <string>

namespace tavelon::assets {

class HeadlessContext : public RegisterContext {
public:
    HeadlessContext(kestrel::IDatabase& database, std::string user);

    kestrel::ITableIni& settings() override { return settings_; }
    kestrel::ITableDefinition& tavelonDef() override { return definition_; }
    kestrel::TDataSource* keyDataSource() override { return nullptr; }
    std::string currentItemId() const override { return {}; }
    std::unique_ptr<kestrel::TmQuery> openCurrentItem() override { return nullptr; }
    void refreshMainWindow() override {}
    const kestrel::TStringList& locationColumns() const override { return locations_; }
    std::string userName() const override { return user_; }

private:
    kestrel::ITableIni settings_;
    kestrel::ITableDefinition definition_{nullptr};
    kestrel::TStringList locations_;
    std::string user_;
};

} // namespace tavelon::assets
