/*
 * Exchanges data with the collector through a data file and a settings file, which a function of
 * the loaded transfer library is told to work on. For a send, open creates the data file, the base
 * class's write methods fill it and close runs the transfer. For a receive, the transfer runs
 * inside open and the parsed records are then handed to the base class. The direction and the note
 * that items were written, both reset by open, decide what close does, so an exchange has to begin
 * with open.
 */
#include "ui/stocktaking/cpt720_device.h"

#include "platform/paths.h"
#include "ui/core/file_helpers.h"
#include "ui/core/wx_utf8.h"
#include "ui/ports/comm_settings.h"
#include "ui/text/code_pages.h"

#include <wx/log.h>

#include <unistd.h>
#include <utility>

namespace tavelon::ui {

namespace {

// The section of the settings file that describes the transfer.
constexpr const char* transferSection = "Dane";
// The fields of the data file are separated by TAB, given to the library as its code.
constexpr int fieldDelimiter = '\t';

// A settings line: its text in the file's code page, then a path in the file system's own bytes,
// so that the library opens exactly the file the register made.
std::string settingsLine(const char* utf8, const wxString& path = {}) {
    std::string line = utf8ToCodePage(utf8, exchangeCodePage);
    if (!path.empty())
        line += std::string(path.fn_str());
    return line;
}

void removeFile(const wxString& path) {
    // An empty path means that no name was made yet. The answer of unlink is ignored, since a file
    // that is already gone is as good as removed.
    if (!path.empty())
        ::unlink(path.fn_str());
}

} // namespace

bool transferParametersAccepted(const wxString& parameters) {
    // Refuses the characters below 0x20, CR, LF and TAB among them, and 0x7F before the parser
    // sees the text, so the result does not depend on how the parser treats them.
    for (wxUniChar c : parameters)
        if (c.GetValue() < 0x20 || c.GetValue() == 0x7F)
            return false;
    CommSettings settings;
    return settings.fromString(parameters, false);
}

Cpt720Device::Cpt720Device(std::filesystem::path libraryFolder)
    : libraryFolder_(std::move(libraryFolder)) {}

Cpt720Device::Cpt720Device()
    : Cpt720Device(platform::programFolder()) {}

bool Cpt720Device::storesData() {
    return true;
}

bool Cpt720Device::open(int direction, const wxString& parameters) {
    direction_ = direction;
    parameters_ = parameters;
    // One device object can serve several exchanges. Without this reset, a location list sent
    // after an item base would be transferred as items too.
    itemsWritten_ = false;
    startExchange();
    // The text goes into the library's settings file as it stands: a line break in it would add
    // keys of its own.
    if (!transferParametersAccepted(parameters)) {
        wxLogError(fromUtf8("Parametry transmisji kolektora \"%s\" są niepoprawne. "
                            "Popraw je w ustawieniach programu."),
                   parameters);
        return false;
    }
    if (!loadLibrary())
        return false;
    dataPath_ = tempFileName(transferDataFileName);
    settingsPath_ = tempFileName(transferSettingsFileName);
    if (dataPath_.empty() || settingsPath_.empty())
        return false;

    if (direction != receiveDirection) {
        // Exclusive creation needs the name to be free, so a file left by an earlier exchange goes
        // first. The new file then stays open in output_ until close.
        removeFile(dataPath_);
        return output_.open(dataPath_, ExchangeFileOutput::Creation::exclusive);
    }

    // A data file left from before must never be read as what this transfer received.
    removeFiles();
    std::vector<std::string> lines = settingsHead("Receive");
    lines.push_back(settingsLine("Plik odbierany do PC=", dataPath_));
    lines.push_back(settingsLine("Kasowanie poprzedniego=Tak"));
    lines.push_back(settingsLine("Nazwa pliku wysyłanego z CPT=ARCHIWUM"));
    // The delimiter is an int, so to_string writes the decimal code 9 and not the TAB character
    // itself.
    lines.push_back(settingsLine("Delimiter pól(dziesiętnie)=") + std::to_string(fieldDelimiter));
    // 1 alone means done, so the 0 that transfer gives for a settings file it could not write
    // fails here as well.
    if (transfer(lines) != 1) {
        removeFiles();
        return false;
    }
    std::optional<std::vector<ResultRecord>> records =
        readResultFile(dataPath_, ResultLayout::transferFile);
    // Removed before the records are tested, so a data file with a bad line does not stay behind
    // either.
    removeFiles();
    if (!records)
        return false;
    receive(std::move(*records));
    return true;
}

void Cpt720Device::writeItem(const wxString& code, const wxString& mark, const wxString& name,
                             const wxString& path, const wxString& value) {
    // Item writes alone set this; sections, pairs and triples go straight to the base class, and
    // close then sends them with one plain transfer.
    itemsWritten_ = true;
    ExchangeFileDevice::writeItem(code, mark, name, path, value);
}

void Cpt720Device::writeItemUtf8(std::string_view code, std::string_view mark,
                                 std::string_view name, std::string_view path,
                                 std::string_view value) {
    itemsWritten_ = true;
    ExchangeFileDevice::writeItemUtf8(code, mark, name, path, value);
}

void Cpt720Device::writeItemLines(std::string_view lines, std::size_t count) {
    // An empty chunk does not make the send an item base, nor may it clear the note of an earlier
    // chunk: 5000 items and then 0 leave it true.
    itemsWritten_ = itemsWritten_ || count > 0;
    ExchangeFileDevice::writeItemLines(lines, count);
}

bool Cpt720Device::close() {
    // A receive ran its transfer in open, so an empty list in place of the records is all that
    // remains to be done. The direction starts as receive, so a close without any open also ends
    // here, before transfer_ could be called.
    if (direction_ == receiveDirection) {
        receive({});
        return true;
    }
    // A data file that is not complete is never sent.
    if (!output_.close()) {
        removeFiles();
        return false;
    }
    std::vector<std::string> lines = settingsHead("Send");
    lines.push_back(settingsLine("Plik wysyłany z PC=", dataPath_));
    lines.push_back(settingsLine("Delimiter pól(dziesiętnie)=") + std::to_string(fieldDelimiter));
    int answer = 0;
    if (!itemsWritten_) {
        answer = transfer(lines);
    } else {
        lines.push_back(settingsLine("Baza binarna=", tempFileName(transferItemBaseFileName)));
        // This line and the next two must agree: the first index starts at 0, the second after the
        // first field at 20, the third at 20 + 20 + 40 = 80, and the index lengths 20, 20 and 30
        // repeat those of the first, second and fourth fields.
        lines.push_back(settingsLine("Długości pól=A20,A20,A40,A30,X4"));
        lines.push_back(settingsLine("Pozycja indeksów=0,20,80"));
        lines.push_back(settingsLine("Długości indeksów=20,20,30"));
        lines.push_back(settingsLine("Funkcja dodana=TavelonDll,CreateNotes"));
        answer = transfer(lines);
        if (answer == 1) {
            std::vector<std::string> notes = settingsHead("Send");
            notes.push_back(
                settingsLine("Plik wysyłany z PC=", tempFileName(transferNotesFileName)));
            notes.push_back(settingsLine("Delimiter pól(dziesiętnie)=") +
                            std::to_string(fieldDelimiter));
            // The notes are the collector's own extra; the items have arrived either way.
            transfer(notes);
        }
    }
    // The library opens the data file by its path, so it has to stay until the transfers are over.
    removeFiles();
    if (answer != 1) {
        wxLogError(fromUtf8("Transfer danych do kolektora nie powiódł się."));
        return false;
    }
    return true;
}

bool Cpt720Device::loadLibrary() {
    // Cleared first, so a failed load leaves no pointer into a library that may be gone.
    transfer_ = nullptr;
    try {
        library_.load(libraryFolder_ / transferLibraryName);
    } catch (const platform::DynamicLibraryError& e) {
        wxLogDebug("%s", fromUtf8(e.what()));
        wxLogError(fromUtf8("Problem z załadowaniem biblioteki %s"), transferLibraryName);
        return false;
    }
    // The cast cannot be checked here: the library's function must have exactly the signature of
    // TransferFunction.
    transfer_ = reinterpret_cast<TransferFunction>(library_.findSymbol(transferFunctionName));
    if (!transfer_) {
        wxLogError(fromUtf8("Biblioteka %s nie zawiera wymaganej funkcji."), transferLibraryName);
        return false;
    }
    return true;
}

int Cpt720Device::transfer(const std::vector<std::string>& lines) {
    // The notes transfer reuses this path within the same exchange, so the settings of the item
    // transfer must go before the exclusive creation.
    removeFile(settingsPath_);
    ExchangeFileOutput settings;
    if (!settings.open(settingsPath_, ExchangeFileOutput::Creation::exclusive))
        return 0;
    for (const std::string& line : lines)
        settings.write(ExchangeLine{line + "\r\n", {}});
    // Closed before the call, so that the library finds the complete text in the file.
    if (!settings.close())
        return 0;
    // The temporary string lives until the whole expression ends, so its pointer stays valid
    // throughout the call.
    return transfer_(std::string(settingsPath_.fn_str()).c_str(), transferSection);
}

std::vector<std::string> Cpt720Device::settingsHead(const char* direction) const {
    // The head ends inside [Dane], the section that transferSection names, so the lines that the
    // callers append belong to that section.
    return {settingsLine("[Transmisja]"),
            settingsLine("Parametry=") + utf8ToCodePage(toUtf8(parameters_), exchangeCodePage),
            settingsLine("[Dane]"), settingsLine("Kierunek=") + direction};
}

void Cpt720Device::removeFiles() const {
    removeFile(dataPath_);
    removeFile(settingsPath_);
}

} // namespace tavelon::ui
