#pragma once

// What the devices that exchange the exchange file share: the lines the register sends go into
// an output file, and the records of a received file, read and checked whole when it was opened,
// are handed out one by one.

#include "ui/stocktaking/exchange_file.h"
#include "ui/stocktaking/exchange_file_io.h"
#include "ui/stocktaking/mobile_device.h"

#include <wx/string.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavelon::ui {

class ExchangeFileDevice : public MobileDevice {
public:
    void writeItem(const wxString& code, const wxString& mark, const wxString& name,
                   const wxString& path, const wxString& value) override;
    void writeItemUtf8(std::string_view code, std::string_view mark, std::string_view name,
                       std::string_view path, std::string_view value) override;
    bool takesItemLines() const override { return true; }
    void writeItemLines(std::string_view lines, std::size_t count) override;
    void writeSection(const wxString& name) override;
    void writePair(const wxString& code, const wxString& value) override;
    void writeTriple(const wxString& password, const wxString& name,
                     const wxString& members) override;
    // Never answers deviceFailed: the received file was checked whole when it was opened.
    int readRecord(wxString& date, wxString& source, wxString& key, wxString& path,
                   wxString& value) override;

protected:
    // Forgets the list and the records of an earlier exchange.
    void startExchange();
    void receive(std::vector<ResultRecord> records);

    ExchangeFileOutput output_;

private:
    // The list the next pairs belong to, for a refusal's message.
    wxString section_;
    std::vector<ResultRecord> records_;
    std::size_t next_ = 0;
};

} // namespace tavelon::ui
