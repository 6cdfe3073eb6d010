#pragma once

// One exchange of stocktaking data with a portable collector or an exchange file. Every exchange
// calls, in this order: storesData (sending only); open once, and nothing more when it answers
// false; for a send any of the write operations, for a receive readRecord until it answers
// other than recordRead; close once, also after a failed or broken-off receive.

#include "ui/core/wx_utf8.h"

#include <wx/string.h>

#include <cstddef>
#include <string_view>

namespace tavelon::ui {

class MobileDevice {
public:
    // Directions of open.
    static constexpr int receiveDirection = 0;
    static constexpr int sendDirection = 1;
    // Answers of readRecord.
    static constexpr int recordRead = 0;
    static constexpr int dataEnded = 1;
    static constexpr int deviceFailed = 2; // the device has reported why

    // Releases only what close has already given back: a device is closed by close.
    virtual ~MobileDevice() = default;

    // Whether the device keeps what the register sends; a sending exchange refuses one that
    // does not.
    virtual bool storesData() = 0;
    // Prepares one exchange; false when there is nothing to do: the user cancelled, or the
    // device has reported the failure. parameters are the collector link settings.
    virtual bool open(int direction, const wxString& parameters) = 0;
    // One item of the item base: its K code, S mark ("-" when none), N name, location path
    // (location codes joined by "/") and U value.
    virtual void writeItem(const wxString& code, const wxString& mark, const wxString& name,
                           const wxString& path, const wxString& value) = 0;
    // The same item from texts in UTF-8, as the database gives them; a device that writes
    // them as they are saves the conversions.
    virtual void writeItemUtf8(std::string_view code, std::string_view mark, std::string_view name,
                               std::string_view path, std::string_view value) {
        writeItem(fromUtf8(code), fromUtf8(mark), fromUtf8(name), fromUtf8(path), fromUtf8(value));
    }
    // Whether the device writes each item as the exchange file's line (itemLineUtf8): a send
    // may then make the lines while it reads, before the device is opened, and hand them over
    // with writeItemLines.
    virtual bool takesItemLines() const { return false; }
    // Items (count of them) as lines made by itemLineUtf8, one after another, written as they
    // are; only for a device that takes them.
    virtual void writeItemLines(std::string_view /*lines*/, std::size_t /*count*/) {}
    // Opens a list of locations under the location column's name.
    virtual void writeSection(const wxString& name) = 0;
    // One location of the list opened last: its code and its value.
    virtual void writePair(const wxString& code, const wxString& value) = 0;
    // One commission: password, name and members (already separated by TABs).
    virtual void writeTriple(const wxString& password, const wxString& name,
                             const wxString& members) = 0;
    // One stocktaking result: its date (yy-mm-dd in its first eight characters, or empty), data
    // source, item key, location path and new U value; each output is set only on recordRead.
    virtual int readRecord(wxString& date, wxString& source, wxString& key, wxString& path,
                           wxString& value) = 0;
    // Ends the exchange and gives back what open took; a send completes here where the device
    // sends only at the end. False when what was sent did not all arrive (the failure has been
    // reported).
    virtual bool close() = 0;
};

} // namespace tavelon::ui
