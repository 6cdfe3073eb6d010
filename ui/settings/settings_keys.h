#pragma once

// The program's settings in the settings table "_SETTINGS": every key with its path, type and
// default, and the whole set read into one record and written back in one transaction.

#include <wx/string.h>

#include <array>
#include <optional>

namespace tavelon::ui {

class TableIni;

enum class SettingType { flag, integer, real, text, columnList };

struct SettingKey {
    const char* path;
    SettingType type;
    // The stored form of the value a missing or unreadable row reads as.
    const char* defaultText;
};

constexpr std::size_t settingKeyCount = 35;

// Every key, in the order in which the settings are written.
const std::array<SettingKey, settingKeyCount>& settingKeys();

// Stored names of the operation confirmation methods, in the order the user chooses among
// them; shown translated, stored as they stand.
extern const std::array<const char*, 3> confirmationMethodNames;
// Stored codes of the label printer kinds: sheet printer, barcode printer on a port, barcode
// printer through its driver.
extern const std::array<const char*, 3> labelCommTypes;
// Stored collector kinds: "" for the exchange through text files, then the two models.
extern const std::array<const char*, 3> collectorTypes;

// The settings as the program uses them. A default-made record holds every default.
struct ProgramSettings {
    bool inventNoId = false;
    wxString confirmationMethod;
    bool sysPrintDialog = true;
    bool sortedLookups = false;
    bool caseSensitiveFilters = false;
    bool updateLookups = false;
    bool checkUpdates = true;
    wxString labelCommType = "ink_laser";
    wxString itemLabelType = "Ink or laser default";
    wxString placeLabelType = "Ink or laser default";
    wxString labelCommSettings;
    wxString labelPrinterName;
    long labelsInRow = 3;
    long rowsInPage = 6;
    double labelWidth = 52.5;
    double labelHeight = 29.7;
    double horizontalSpace = 10;
    double verticalSpace = 5;
    bool labelBorder = true;
    double barcodeModuleWidth = 0.3;
    double barcodeHeight = 15;
    bool barcodeHumanReadable = true;
    wxString collectorType;
    bool collectorLeadingZeros = true;
    wxString collectorCommSettings = "COM2,115200,N,8,1,Brak,IR";
    long scannerPrefix = 120; // F9
    wxString itemCodePrefix = "it";
    wxString placeCodePrefix = "pl";
    bool scannerLeadingZeros = true;
    long calculationDay = 1;
    // Empty: the stored value is kept when the record is written.
    std::optional<long> onceDeprMonths = 0;
    bool valChangeOnlyAfterCalc = true;
    wxString changeLocDocFields;
    wxString changeOtherDocFields;
    bool showDocAfterGen = false;

    bool operator==(const ProgramSettings&) const = default;
};

// Reads every key at once; a missing or unreadable row gives the key's default and nothing is
// written. Leaves the table uncached.
// A calculation day outside 1 to 31 reads as the default.
ProgramSettings readProgramSettings(TableIni& settings);

struct SettingsWriteResult {
    bool saved = false;
    // The path of the key whose write failed; empty when the failure was the transaction's.
    wxString failedKey;
};

// Writes the keys whose stored text differs from the chosen value (or that are missing), in
// the order of settingKeys(), in one transaction; with nothing to write nothing is sent but the
// read of the table. A failure keeps nothing of the transaction and is logged ("Error writting
// "<path>" key to config file." for a write refused at once).
SettingsWriteResult writeProgramSettings(TableIni& settings, const ProgramSettings& values);

} // namespace tavelon::ui
