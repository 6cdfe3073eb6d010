#pragma once

// The file dialogs of the exchange-file device.

#include "ui/stocktaking/file_device.h"

#include <memory>

class wxWindow;

namespace tavelon::ui {

// Asks through the toolkit's file dialogs and a question box, all owned by the parent.
class FileChooserDialog : public FileChooser {
public:
    explicit FileChooserDialog(wxWindow* parent)
        : parent_(parent) {}

    wxString fileToSave(const wxString& title) override;
    wxString fileToOpen(const wxString& title) override;
    bool replaceExisting(const wxString& path) override;

private:
    wxWindow* parent_;
};

// The exchange-file device whose dialogs the parent owns.
std::unique_ptr<MobileDevice> makeFileDevice(wxWindow* parent);

} // namespace tavelon::ui
