#include "ui/stocktaking/file_device.h"

#include <sys/stat.h>
#include <utility>

namespace tavelon::ui {

namespace {

bool exists(const wxString& path) {
    struct stat status {};
    return ::lstat(path.fn_str(), &status) == 0;
}

} // namespace

FileDevice::FileDevice(std::unique_ptr<FileChooser> chooser)
    : chooser_(std::move(chooser)) {}

bool FileDevice::storesData() {
    return true;
}

bool FileDevice::open(int direction, const wxString&) {
    direction_ = direction;
    section_.clear();
    records_.clear();
    next_ = 0;
    if (direction != receiveDirection) {
        wxString path;
        do {
            path = chooser_->fileToSave(wxString::FromUTF8("Zapisz dane do pliku"));
            if (path.empty())
                return false;
        } while (exists(path) && !chooser_->replaceExisting(path));
        return output_.open(path);
    }
    const wxString path = chooser_->fileToOpen(wxString::FromUTF8("Pobierz dane z pliku"));
    if (path.empty())
        return false;
    std::optional<std::vector<ResultRecord>> records = readResultFile(path);
    if (!records)
        return false;
    records_ = std::move(*records);
    return true;
}

void FileDevice::writeItem(const wxString& code, const wxString& mark, const wxString& name,
                           const wxString& path, const wxString& value) {
    output_.write(itemLine(code, mark, name, path, value));
}

void FileDevice::writeSection(const wxString& name) {
    section_ = name;
    output_.write(sectionLine(name));
}

void FileDevice::writePair(const wxString& code, const wxString& value) {
    output_.write(pairLine(section_, code, value));
}

void FileDevice::writeTriple(const wxString& password, const wxString& name,
                             const wxString& members) {
    output_.write(tripleLine(password, name, members));
}

int FileDevice::readRecord(wxString& date, wxString& source, wxString& key, wxString& path,
                           wxString& value) {
    if (next_ >= records_.size())
        return dataEnded;
    const ResultRecord& record = records_[next_++];
    date = record.date;
    source = record.source;
    key = record.key;
    path = record.path;
    value = record.value;
    return recordRead;
}

bool FileDevice::close() {
    if (direction_ != receiveDirection)
        return output_.close();
    records_.clear();
    next_ = 0;
    return true;
}

} // namespace tavelon::ui
