#pragma once

// The collector reached through the vendor's transfer library: the register writes a data file
// and a transfer settings file into the private temporary folder and calls the library's
// transfer, which moves the data file to or from the collector. Sending fills the data file and
// transfers it in close; receiving transfers in open and hands out the received records.

#include "platform/dynamic_library.h"
#include "ui/stocktaking/collector_libraries.h"
#include "ui/stocktaking/exchange_file_device.h"

#include <wx/string.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tavelon::ui {

// Names of the files in the private temporary folder.
inline constexpr const char* transferDataFileName = "collector_data.txt";
inline constexpr const char* transferSettingsFileName = "collector_transfer.ini";
// The collector's item database, made by the item base transfer.
inline constexpr const char* transferItemBaseFileName = "collector_items.bin";
// What the notes transfer sends; the register never writes it.
inline constexpr const char* transferNotesFileName = "collector_notes.txt";

// Whether a collector link settings text may go into the transfer settings file: a port settings
// text without the DTR field, and nothing in it that would start a line of its own.
bool transferParametersAccepted(const wxString& parameters);

class Cpt720Device : public ExchangeFileDevice {
public:
    // The library is looked for in libraryFolder, by default the program's own folder.
    explicit Cpt720Device(std::filesystem::path libraryFolder);
    Cpt720Device();

    bool storesData() override;
    // Loads the library (again at every open; it stays loaded). A send creates the data file; a
    // receive runs the transfer into a fresh data file and reads and checks all of it, so a bad
    // line stops the receive before any record. The data and settings files are made for the
    // owner only and removed when the exchange ends.
    bool open(int direction, const wxString& parameters) override;
    // Notes that items were written: they take the item base's transfer.
    void writeItem(const wxString& code, const wxString& mark, const wxString& name,
                   const wxString& path, const wxString& value) override;
    void writeItemUtf8(std::string_view code, std::string_view mark, std::string_view name,
                       std::string_view path, std::string_view value) override;
    void writeItemLines(std::string_view lines, std::size_t count) override;
    // A send transfers the data file here: with items, the item base and then the notes; false,
    // with the failure reported, when the data file or the transfer failed.
    bool close() override;

private:
    bool loadLibrary();
    // Writes the settings file anew from its lines and runs the transfer it describes: the
    // transfer's answer, or 0 when the settings file could not be written.
    int transfer(const std::vector<std::string>& lines);
    // Settings lines 1 to 4: the link parameters and the direction.
    std::vector<std::string> settingsHead(const char* direction) const;
    void removeFiles() const;

    std::filesystem::path libraryFolder_;
    platform::DynamicLibrary library_;
    TransferFunction transfer_ = nullptr;
    int direction_ = receiveDirection;
    wxString parameters_;
    bool itemsWritten_ = false;
    wxString dataPath_;
    wxString settingsPath_;
};

} // namespace tavelon::ui
