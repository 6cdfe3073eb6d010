#include "ui/settings/settings_keys.h"

#include "ui/core/table_ini.h"
#include "ui/text/number_text.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavelon::ui {

const std::array<const char*, 3> confirmationMethodNames = {
    "Two-stage operations", "Confirmation dialog", "No confirmation"};
const std::array<const char*, 3> labelCommTypes = {"ink_laser", "com_lpt", "printer_driver"};
const std::array<const char*, 3> collectorTypes = {"", "CPT-8000", "CPT-720"};

namespace {

// Calls visit(path, type, field) for every key, in the order in which the keys are written.
// The record's own defaults are the keys' defaults.
template <class Record, class Visit>
void forEachSetting(Record& s, Visit&& visit) {
    using T = SettingType;
    visit("/Reports/InwentNoID", T::flag, s.inventNoId);
    visit("/Other/Operations confirmation method", T::text, s.confirmationMethod);
    visit("/Reports/SysPrintDialog", T::flag, s.sysPrintDialog);
    visit("/Other/SortedLookups", T::flag, s.sortedLookups);
    visit("/Other/CaseSensitiveFilters", T::flag, s.caseSensitiveFilters);
    visit("/Other/UpdateLookups", T::flag, s.updateLookups);
    visit("/Other/CheckUpdates", T::flag, s.checkUpdates);
    visit("/Labels/Label comm type", T::text, s.labelCommType);
    visit("/Labels/Item label type", T::text, s.itemLabelType);
    visit("/Labels/Place label type", T::text, s.placeLabelType);
    visit("/Labels/CommSettings", T::text, s.labelCommSettings);
    visit("/Labels/Labels printer name", T::text, s.labelPrinterName);
    visit("/Labels/Labels in row", T::integer, s.labelsInRow);
    visit("/Labels/Rows in page", T::integer, s.rowsInPage);
    visit("/Labels/Label width", T::real, s.labelWidth);
    visit("/Labels/Label height", T::real, s.labelHeight);
    visit("/Labels/Horizontal space", T::real, s.horizontalSpace);
    visit("/Labels/Vertical space", T::real, s.verticalSpace);
    visit("/Labels/Label border", T::flag, s.labelBorder);
    visit("/Labels/Barcode module width", T::real, s.barcodeModuleWidth);
    visit("/Labels/Barcode height", T::real, s.barcodeHeight);
    visit("/Labels/Barcode human readable", T::flag, s.barcodeHumanReadable);
    visit("/CPT/Type", T::text, s.collectorType);
    visit("/CPT/LeadingZeros", T::flag, s.collectorLeadingZeros);
    visit("/CPT/Transmisja", T::text, s.collectorCommSettings);
    visit("/Scanner/ScannerPrefix", T::integer, s.scannerPrefix);
    visit("/Scanner/ItemCodePrefix", T::text, s.itemCodePrefix);
    visit("/Scanner/PlaceCodePrefix", T::text, s.placeCodePrefix);
    visit("/Scanner/LeadingZeros", T::flag, s.scannerLeadingZeros);
    visit("/Calculations/CalculationDay", T::integer, s.calculationDay);
    visit("/Calculations/OnceDeprMonths", T::integer, s.onceDeprMonths);
    visit("/Calculations/ValChangeOnlyAfterCalc", T::flag, s.valChangeOnlyAfterCalc);
    visit("/Documents/ChangeLocDocFields", T::columnList, s.changeLocDocFields);
    visit("/Documents/ChangeOtherDocFields", T::columnList, s.changeOtherDocFields);
    visit("/Documents/ShowDocAfterGen", T::flag, s.showDocAfterGen);
}

wxString storedForm(bool value) {
    return value ? "1" : "0";
}
wxString storedForm(long value) {
    return wxString::Format("%ld", value);
}
wxString storedForm(double value) {
    return doubleToString(value, -1);
}
wxString storedForm(const wxString& value) {
    return value;
}
wxString storedForm(const std::optional<long>& value) {
    return value ? storedForm(*value) : wxString();
}

// The whole text as a decimal integer.
std::optional<long> integerOf(const wxString& text) {
    long value = 0;
    if (!text.ToLong(&value, 10))
        return std::nullopt;
    return value;
}

// The whole text as a finite number; "," is read as ".", as older rows may hold it.
std::optional<double> realOf(wxString text) {
    text.Replace(",", ".");
    double value = 0;
    if (!text.ToCDouble(&value) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

struct Reader {
    TableIni& ini;

    std::optional<wxString> stored(const char* path) const {
        wxString text;
        if (!ini.Read(path, &text))
            return std::nullopt;
        return text;
    }
    void operator()(const char* path, SettingType, bool& field) const {
        if (auto text = stored(path))
            if (auto number = integerOf(*text))
                field = *number != 0;
    }
    void operator()(const char* path, SettingType, long& field) const {
        if (auto text = stored(path))
            if (auto number = integerOf(*text))
                field = *number;
    }
    void operator()(const char* path, SettingType, std::optional<long>& field) const {
        if (auto text = stored(path))
            if (auto number = integerOf(*text))
                field = *number;
    }
    void operator()(const char* path, SettingType, double& field) const {
        if (auto text = stored(path))
            if (auto number = realOf(*text))
                field = *number;
    }
    void operator()(const char* path, SettingType, wxString& field) const {
        if (auto text = stored(path))
            field = *text;
    }
};

} // namespace

const std::array<SettingKey, settingKeyCount>& settingKeys() {
    static const auto keys = [] {
        // The texts outlive the table: made once, from the record's own defaults.
        static std::array<std::string, settingKeyCount> defaults;
        std::array<SettingKey, settingKeyCount> table{};
        const ProgramSettings record;
        std::size_t next = 0;
        forEachSetting(record, [&](const char* path, SettingType type, const auto& field) {
            defaults[next] = storedForm(field).utf8_string();
            table[next] = SettingKey{path, type, defaults[next].c_str()};
            ++next;
        });
        return table;
    }();
    return keys;
}

ProgramSettings readProgramSettings(TableIni& settings) {
    ProgramSettings values;
    // One query for the whole table, not one per key; writes afterwards look the rows up again.
    settings.setLocalCached(true);
    forEachSetting(values, Reader{settings});
    settings.setLocalCached(false);
    // The day goes into a date: a day no month has is no day at all.
    if (values.calculationDay < 1 || values.calculationDay > 31)
        values.calculationDay = ProgramSettings().calculationDay;
    return values;
}

SettingsWriteResult writeProgramSettings(TableIni& settings, const ProgramSettings& values) {
    SettingsWriteResult result;
    // The keys as the table holds them now, read at once: only a key whose stored text differs
    // from the chosen one (or that is missing) is written, so an OK with nothing changed writes
    // nothing, and the rows end as if every key had been written.
    settings.setLocalCached(true);
    std::vector<std::pair<const char*, wxString>> changed;
    forEachSetting(values, [&](const char* path, SettingType, const auto& field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::optional<long>>) {
            if (!field)
                return;
        }
        const wxString text = storedForm(field);
        wxString stored;
        if (!settings.Read(path, &stored) || stored != text)
            changed.emplace_back(path, text);
    });
    settings.setLocalCached(false);
    if (changed.empty()) {
        result.saved = true;
        return result;
    }
    if (!settings.beginBatch())
        return result;
    for (const auto& [path, text] : changed)
        if (!settings.Write(path, text)) {
            result.failedKey = path;
            break;
        }
    result.saved = settings.endBatch() && result.failedKey.empty();
    // Held writes are refused only at the batch's end, which names the key.
    if (!result.saved && result.failedKey.empty())
        result.failedKey = settings.refusedPath();
    if (!result.failedKey.empty())
        wxLogError(_("Error writting \"%s\" key to config file."), result.failedKey);
    return result;
}

} // namespace tavelon::ui
