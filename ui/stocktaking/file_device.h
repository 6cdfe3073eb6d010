#pragma once

// The exchange-file device: what the register sends goes into a file the user chooses, and
// stocktaking results come from one.

#include "ui/stocktaking/exchange_file_device.h"

#include <wx/string.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace tavelon::ui {

// How the device asks the user for a file: the file dialogs in the library, a script in tests.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // The file to write, asked under the title; empty when the user cancelled.
    virtual wxString fileToSave(const wxString& title) = 0;
    // The file to read, asked under the title; empty when the user cancelled.
    virtual wxString fileToOpen(const wxString& title) = 0;
    // Whether the existing file at the path may be replaced.
    virtual bool replaceExisting(const wxString& path) = 0;
};

class FileDevice : public ExchangeFileDevice {
public:
    explicit FileDevice(std::unique_ptr<FileChooser> chooser);

    bool storesData() override;
    // Sending asks for the file under "Zapisz dane do pliku" (again after a refused replace);
    // receiving asks under "Pobierz dane z pliku" and reads and checks the whole file here,
    // so that a bad line stops the receive before any record. The parameters are not used.
    bool open(int direction, const wxString& parameters) override;
    bool close() override;

private:
    std::unique_ptr<FileChooser> chooser_;
    int direction_ = receiveDirection;
};

} // namespace tavelon::ui
