/*
 * Asks the user for a path in open(), then either opens the output for sending or reads the whole
 * result file and hands its records to receive(). The direction kept by open() tells close() which
 * of the two to finish.
 */
#include "ui/stocktaking/file_device.h"
#include "ui/core/wx_utf8.h"

#include <sys/stat.h>
#include <utility>

namespace tavelon::ui {

namespace {

bool exists(const wxString& path) {
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // existing and leads to the replace question.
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
    startExchange();
    if (direction != receiveDirection) {
        wxString path;
        do {
            path = chooser_->fileToSave(fromUtf8("Zapisz dane do pliku"));
            if (path.empty())
                return false;
        } while (exists(path) && !chooser_->replaceExisting(path));
        return output_.open(path);
    }
    const wxString path = chooser_->fileToOpen(fromUtf8("Pobierz dane z pliku"));
    if (path.empty())
        return false;
    std::optional<std::vector<ResultRecord>> records = readResultFile(path);
    if (!records)
        return false;
    receive(std::move(*records));
    return true;
}

bool FileDevice::close() {
    if (direction_ != receiveDirection)
        return output_.close();
    receive({});
    return true;
}

} // namespace tavelon::ui
