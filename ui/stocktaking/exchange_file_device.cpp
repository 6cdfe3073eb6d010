/*
 * Passes the register's lines to output_ and hands out the received records in order, with next_
 * marking the one to give next. The write methods drop the answers of output_, which remembers a
 * failure itself and reports it when it is closed.
 */
#include "ui/stocktaking/exchange_file_device.h"

#include <utility>

namespace tavelon::ui {

void ExchangeFileDevice::writeItem(const wxString& code, const wxString& mark, const wxString& name,
                                   const wxString& path, const wxString& value) {
    output_.write(itemLine(code, mark, name, path, value));
}

void ExchangeFileDevice::writeItemUtf8(std::string_view code, std::string_view mark,
                                       std::string_view name, std::string_view path,
                                       std::string_view value) {
    output_.writeItemUtf8(code, mark, name, path, value);
}

void ExchangeFileDevice::writeItemLines(std::string_view lines, std::size_t) {
    // The lines arrive already formed and go on unchecked; the count is not needed.
    output_.writeLines(lines);
}

void ExchangeFileDevice::writeSection(const wxString& name) {
    // Kept because a pair's line does not name its list, yet a refusal of it must.
    section_ = name;
    output_.write(sectionLine(name));
}

void ExchangeFileDevice::writePair(const wxString& code, const wxString& value) {
    output_.write(pairLine(section_, code, value));
}

void ExchangeFileDevice::writeTriple(const wxString& password, const wxString& name,
                                     const wxString& members) {
    output_.write(tripleLine(password, name, members));
}

int ExchangeFileDevice::readRecord(wxString& date, wxString& source, wxString& key, wxString& path,
                                   wxString& value) {
    // At the end the caller's variables keep their former contents.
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

void ExchangeFileDevice::startExchange() {
    section_.clear();
    receive({});
}

void ExchangeFileDevice::receive(std::vector<ResultRecord> records) {
    records_ = std::move(records);
    // The position must go back together with the change of records, or the first ones of a new
    // file would be skipped.
    next_ = 0;
}

} // namespace tavelon::ui
