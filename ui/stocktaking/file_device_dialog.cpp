#include "ui/stocktaking/file_device_dialog.h"
#include "ui/core/replace_question.h"
#include "ui/core/wx_utf8.h"

#include <wx/filedlg.h>

namespace tavelon::ui {

namespace {

wxString chosenFile(wxWindow* parent, const wxString& title, long style) {
    wxFileDialog dialog(parent, title, wxString(), wxString(), wxFileSelectorDefaultWildcardStr,
                        style);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

} // namespace

wxString FileChooserDialog::fileToSave(const wxString& title) {
    // The device asks before replacing a file, through replaceExisting.
    return chosenFile(parent_, title, wxFD_SAVE);
}

wxString FileChooserDialog::fileToOpen(const wxString& title) {
    return chosenFile(parent_, title, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

bool FileChooserDialog::replaceExisting(const wxString& path) {
    return askReplaceFile(fromUtf8("Zapisz dane do pliku"), path);
}

std::unique_ptr<MobileDevice> makeFileDevice(wxWindow* parent) {
    return std::make_unique<FileDevice>(std::make_unique<FileChooserDialog>(parent));
}

} // namespace tavelon::ui
