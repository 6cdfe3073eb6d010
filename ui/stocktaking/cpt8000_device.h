#pragma once

// The collector reached over an infrared link through the vendor's link library. It only
// receives: open asks the collector for its stored records, and readRecord takes them one by
// one, acknowledging each.

#include "platform/dynamic_library.h"
#include "ui/stocktaking/collector_libraries.h"
#include "ui/stocktaking/mobile_device.h"

#include <wx/string.h>

#include <filesystem>

namespace tavelon::ui {

// The port number and speed the link library is opened with, from a port settings text: the
// digit at position 3 of the first field ("COM2" gives 2, "LPT1" gives 1) and the second field
// as a number; what is not a number gives 0.
struct InfraredPort {
    int port = 0;
    int speed = 0;

    bool operator==(const InfraredPort&) const = default;
};
InfraredPort infraredPort(const wxString& parameters);

class Cpt8000Device : public MobileDevice {
public:
    // The library is looked for in libraryFolder, by default the program's own folder.
    explicit Cpt8000Device(std::filesystem::path libraryFolder);
    Cpt8000Device();
    // A link that close did not end is ended here.
    ~Cpt8000Device() override;
    Cpt8000Device(const Cpt8000Device&) = delete;
    Cpt8000Device& operator=(const Cpt8000Device&) = delete;

    // False: the collector keeps nothing the register sends.
    bool storesData() override;
    // Loads the library, opens the link on the port of the parameters and asks for the records;
    // the direction is not used. A failed open leaves the link closed and the library unloaded.
    bool open(int direction, const wxString& parameters) override;
    // Do nothing: nothing is sent to this collector.
    void writeItem(const wxString& code, const wxString& mark, const wxString& name,
                   const wxString& path, const wxString& value) override;
    void writeSection(const wxString& name) override;
    void writePair(const wxString& code, const wxString& value) override;
    void writeTriple(const wxString& password, const wxString& name,
                     const wxString& members) override;
    // One record: its location path, date and item key; the source and value are set empty.
    int readRecord(wxString& date, wxString& source, wxString& key, wxString& path,
                   wxString& value) override;
    // Closes the link and unloads the library.
    bool close() override;

private:
    void unload();

    std::filesystem::path libraryFolder_;
    wxString parameters_;
    platform::DynamicLibrary library_;
    InfraredOpenFunction open_ = nullptr;
    InfraredCloseFunction close_ = nullptr;
    InfraredWriteFunction write_ = nullptr;
    InfraredReadFunction read_ = nullptr;
    bool linkOpen_ = false;
};

} // namespace tavelon::ui
