/*
 * Keeps settings in a map instead of a file, so that report code can read and write them through
 * the usual ini interface. Each value is stored under its section and key joined by a slash.
 */
#pragma once

// Settings in memory for the balance report tests.

#include "Kestrel/KestrelBase/tinifile.h"
#include "Kestrel/KestrelBase/tstrings.h"

#include <map>
#include <string>

namespace tavelon::test {

class BalanceSettings : public kestrel::TCustomIniFile {
public:
    BalanceSettings()
        : TCustomIniFile("_SETTINGS") {}

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) override {
        auto it = values.find(section + "/" + key);
        // The default is used only when the entry is absent; a stored empty text is returned as it
        // is.
        return it == values.end() ? defaultValue : it->second;
    }
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override {
        values[section + "/" + key] = value;
    }
    void ReadSection(const std::string&, kestrel::TStringList&) override {}
    void ReadSections(kestrel::TStringList&) override {}
    void ReadSectionValues(const std::string&, kestrel::TStringList&) override {}
    void EraseSection(const std::string&) override {}
    void DeleteKey(const std::string& section, const std::string& key) override {
        values.erase(section + "/" + key);
    }
    // Writes reach the map at once, so there is nothing to flush.
    void UpdateFile() override {}

    // Public, so a test can fill in or inspect entries directly, using the "section/key" form.
    std::map<std::string, std::string> values;
};

} // namespace tavelon::test
