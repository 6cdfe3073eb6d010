/*
 * Receives records one at a time over the infrared link, through four functions looked up in a
 * library that is loaded at every open. After opening the port, open sends "READ\r" and expects
 * "ACK\r"; readRecord then takes a text, acknowledges it and splits it into fields, until "OVER\r"
 * marks the end. The write methods do nothing, as the device stores no data. Failures in open, the
 * normal close and the destructor share unload, which takes back whatever open had reached.
 */
#include "ui/stocktaking/cpt8000_device.h"

#include "platform/paths.h"
#include "ui/core/wx_utf8.h"
#include "ui/stocktaking/exchange_file.h"
#include "ui/text/code_pages.h"

#include <wx/log.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace tavelon::ui {

namespace {

// A record's CR stands at most here, counting from 0.
constexpr std::size_t lastCrPosition = 30;

// The comma-separated field of the text at the index, empty when it has fewer.
wxString commaField(const wxString& text, std::size_t index) {
    // For "COM2,9600,n" and index 1, start moves to 5, just past the first comma, the next comma
    // is at 9, and the 4 characters between give "9600". Index 0 skips the loop and takes the text
    // up to the first comma.
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        start = text.find(',', start);
        if (start == wxString::npos)
            return {};
        ++start;
    }
    const std::size_t end = text.find(',', start);
    return text.substr(start, end == wxString::npos ? wxString::npos : end - start);
}

// The leading decimal number of the text; 0 when there is none or it does not fit.
int leadingNumber(const wxString& text) {
    const std::string bytes = toUtf8(text);
    // strtol reports an overflow through errno but does not clear it on success, so an older error
    // would spoil a good number. Text after the digits is ignored: "9600x" gives 9600.
    errno = 0;
    const long value = std::strtol(bytes.c_str(), nullptr, 10);
    if (errno != 0 || value < INT_MIN || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

wxString fromCollector(std::string_view bytes) {
    return fromUtf8(codePageToUtf8(bytes, exchangeCodePage));
}

// The part of the text before the first ";", and the text after it (empty when none).
std::string_view cutAtSemicolon(std::string_view& rest) {
    // The argument is shortened as the parts are taken: "A;B" returns "A" and leaves "B". Without
    // a semicolon the whole text is returned and nothing is left, so further cuts give empty
    // parts.
    const std::size_t at = rest.find(';');
    const std::string_view part = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    return part;
}

void reportLinkError(const char* message) {
    wxLogError("%s", fromUtf8(message));
}

} // namespace

InfraredPort infraredPort(const wxString& parameters) {
    InfraredPort out;
    const wxString port = commaField(parameters, 0);
    // A single digit is read, the fourth character: "COM2" gives 2. A shorter text or another
    // character there leaves the port as InfraredPort initialises it.
    if (port.length() > 3 && port[3] >= '0' && port[3] <= '9')
        out.port = static_cast<int>(port[3].GetValue() - '0');
    out.speed = leadingNumber(commaField(parameters, 1));
    return out;
}

Cpt8000Device::Cpt8000Device(std::filesystem::path libraryFolder)
    : libraryFolder_(std::move(libraryFolder)) {}

Cpt8000Device::Cpt8000Device()
    : Cpt8000Device(platform::programFolder()) {}

Cpt8000Device::~Cpt8000Device() {
    unload();
}

bool Cpt8000Device::storesData() {
    // This answer makes CollectorSend refuse all three of its sends before it opens the device.
    return false;
}

bool Cpt8000Device::open(int, const wxString& parameters) {
    parameters_ = parameters;
    // Ends a link left from an earlier open before its library is loaded again.
    unload();
    try {
        library_.load(libraryFolder_ / infraredLibraryName);
    } catch (const platform::DynamicLibraryError& e) {
        wxLogDebug("%s", fromUtf8(e.what()));
        wxLogError("Problem z zaladowaniem biblioteki %s.", infraredLibraryName);
        return false;
    }
    open_ = reinterpret_cast<InfraredOpenFunction>(library_.findSymbol(infraredOpenName));
    close_ = reinterpret_cast<InfraredCloseFunction>(library_.findSymbol(infraredCloseName));
    write_ = reinterpret_cast<InfraredWriteFunction>(library_.findSymbol(infraredWriteName));
    read_ = reinterpret_cast<InfraredReadFunction>(library_.findSymbol(infraredReadName));
    // All four must be there before the first call; unload clears those that were found.
    if (!open_ || !close_ || !write_ || !read_) {
        wxLogError("Biblioteka %s jest niekompatybilna.", infraredLibraryName);
        unload();
        return false;
    }
    const InfraredPort port = infraredPort(parameters);
    if (open_(port.port, port.speed) == 0) {
        reportLinkError("Problem z otwarciem portu IR.");
        unload();
        return false;
    }
    // Set between the opening of the port and the greeting: a failed greeting makes unload close
    // the link, while a port that did not open is not closed.
    linkOpen_ = true;
    write_("READ\r");
    // The text belongs to the library and lasts until its next call, so it is compared at once.
    const char* answer = read_();
    if (!answer || std::strcmp(answer, "ACK\r") != 0) {
        reportLinkError("Problem z odebraniem odpowiedzi.");
        unload();
        return false;
    }
    return true;
}

void Cpt8000Device::writeItem(const wxString&, const wxString&, const wxString&, const wxString&,
                              const wxString&) {}

void Cpt8000Device::writeSection(const wxString&) {}

void Cpt8000Device::writePair(const wxString&, const wxString&) {}

void Cpt8000Device::writeTriple(const wxString&, const wxString&, const wxString&) {}

int Cpt8000Device::readRecord(wxString& date, wxString& source, wxString& key, wxString& path,
                              wxString& value) {
    // Without a successful open there is no function to call, and the read fails with the same
    // message as a lost link.
    const char* text = read_ ? read_() : nullptr;
    if (!text) {
        reportLinkError("Problem z odbieraniem danych.");
        return deviceFailed;
    }
    // The two control texts are matched whole and get no acknowledgement, unlike a record.
    if (std::strcmp(text, "OVER\r") == 0)
        return dataEnded;
    if (std::strcmp(text, "NAK\r") == 0) {
        reportLinkError("Blad biblioteki komunikacyjnej: Command error.");
        return deviceFailed;
    }
    // Taken before the acknowledgement, which may reuse the library's buffer, and never read
    // past the text's own end: a NUL ends the text, so one inside a record leaves it without
    // its CR.
    const std::string received(text, ::strnlen(text, lastCrPosition + 1));
    write_("ACK\r");
    const std::size_t cr = received.find('\r');
    if (cr == std::string::npos) {
        // At most 31 characters were copied, positions 0 to 30, so a CR at 30 is still found. All
        // 31 without a CR mean a text too long; fewer mean that it ended early.
        reportLinkError(received.size() > lastCrPosition
                            ? "Odebrany z kolektora ciag znakow jest zbyt dlugi."
                            : "Odebrany z kolektora ciag znakow jest zbyt krotki");
        return deviceFailed;
    }
    // The lengths are unsigned, so cr - 3 would wrap round for a smaller cr. The shortest record
    // accepted has its CR at position 4 and one character of content.
    if (cr <= 3) {
        reportLinkError("Odebrany z kolektora ciag znakow jest zbyt krotki");
        return deviceFailed;
    }
    // Between the first character and the two before the CR.
    std::string_view content = std::string_view(received).substr(1, cr - 3);
    // In "#A;B;Cxy\r" the CR is at 8, so the content is the 5 characters "A;B;C": path "A", date
    // "B" and key "C". Fields missing at the end come out empty.
    path = fromCollector(cutAtSemicolon(content));
    date = fromCollector(cutAtSemicolon(content));
    key = fromCollector(cutAtSemicolon(content));
    // The record carries neither of these, and without clearing them the caller would keep the
    // values of an earlier one.
    source.clear();
    value.clear();
    return recordRead;
}

bool Cpt8000Device::close() {
    unload();
    return true;
}

void Cpt8000Device::unload() {
    // close_ points into the library, so it is called and cleared before the library is unloaded.
    // Resetting linkOpen_ keeps a repeated unload, such as close followed by the destructor, from
    // closing the link twice.
    if (linkOpen_ && close_)
        close_();
    linkOpen_ = false;
    open_ = nullptr;
    close_ = nullptr;
    write_ = nullptr;
    read_ = nullptr;
    library_.unload();
}

} // namespace tavelon::ui
