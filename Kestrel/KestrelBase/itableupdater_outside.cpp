// The table updater's outside functions, loaded from the plugin folder: the check of a
// record's values before it is written and the choice of a text and an amount for a pair of
// dialog fields. An answer that breaks its buffer's promise is cut, and the log says so.
#include "itableupdater.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelBase/texception.h"
#include "platform/dynamic_library.h"
#include "platform/guarded_buffer.h"
#include "platform/logged_statement.h"
#include "platform/paths.h"
#include "platform/plugin_library.h"
#include "platform/sql_text.h"
#include "platform/utf8_text.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::kestrel {

namespace {

// The first bytes of a UTF-8 text, at most limit of them, without a character cut in two.
std::string cutToBytes(const std::string& text, std::size_t limit) {
    return text.substr(0, platform::utf8PrefixLength(text, limit));
}

using platform::GuardedBuffer;

// The text an outside function left: one without a terminator inside the contract is cut to
// the contract, terminator included, rather than refused.
std::string cutAnswer(const GuardedBuffer& buffer) {
    return cutToBytes(std::string(buffer.written()), buffer.contract() - 1);
}

// Tells the log what an outside function did to its buffer beyond the contract.
void logContainment(const GuardedBuffer& buffer, const std::string& library,
                    const std::string& function) {
    if (!buffer.terminated())
        KESTREL_LOG("Function " + function + " of library " + library +
                    " gave a text without end inside its buffer: the text is cut");
    if (buffer.overrun())
        KESTREL_LOG("Function " + function + " of library " + library +
                    " wrote past the end of its buffer");
}

// Loads a library named in a column description from the plugin folder; the user is told
// when it cannot be.
std::unique_ptr<platform::DynamicLibrary> loadOutsideLibrary(const std::string& name) {
    const std::optional<std::filesystem::path> file = platform::pluginPath(name);
    if (!file) {
        KESTREL_LOG("Library name refused: " + name);
        showInfoBox("Problem z załadowaniem biblioteki " + name +
                    ": biblioteki są wczytywane tylko z folderu plugins programu, po samej "
                    "nazwie pliku.");
        return nullptr;
    }
    try {
        return std::make_unique<platform::DynamicLibrary>(*file);
    } catch (const platform::DynamicLibraryError& e) {
        KESTREL_LOG(e.what());
        showInfoBox("Problem z załadowaniem biblioteki " + name);
        return nullptr;
    }
}

// The function of a loaded library, or null when it has none (the user is told).
void* outsideFunction(const platform::DynamicLibrary& library, const std::string& libraryName,
                      const std::string& function) {
    void* address = library.findSymbol(function);
    if (!address) {
        KESTREL_LOG("Library " + libraryName + " has no function " + function);
        showInfoBox("Biblioteka " + libraryName + " nie zawiera wymaganej funkcji");
    }
    return address;
}

} // namespace

bool ITableUpdater::VerifyValues() {
    if (!verifyWithDynLibs_)
        return true;
    std::string file;
    std::string function;
    std::string values;
    // The same for the log, a password's value left out.
    std::string shown;
    for (int i = 0; i < columns_->Count(); ++i) {
        const TTableUpdaterUnit* unit = columns_->Items(i);
        const TASTableColumnDef* definition = definitionOf(*unit);
        if (!definition || definition->verifyDllFile().empty())
            continue;
        file = definition->verifyDllFile();
        function = definition->verifyDllFunc();
        if (!values.empty()) {
            values += "\n";
            shown += ";";
        }
        const std::string value = untranslate(unit->Value().asString());
        values += value;
        shown += platform::isPasswordColumn(unit->DisplayName()) ? "***" : value;
    }
    if (file.empty() || function.empty())
        return true;
    replaceAll(shown, "\n", ";");
    KESTREL_LOG("Verify function: file=" + file + ",func=" + function + ",args=" + shown);

    std::unique_ptr<platform::DynamicLibrary> library = loadOutsideLibrary(file);
    if (!library)
        return false;
    const auto verify =
        reinterpret_cast<TVerifyFunction>(outsideFunction(*library, file, function));
    if (!verify)
        return false;
    GuardedBuffer answer(verifyBufferSize);
    verify(answer.data(), values.c_str());
    const std::string result = cutAnswer(answer);
    logContainment(answer, file, function);
    KESTREL_LOG("Verify function: result=" + result);
    library.reset();
    if (result.empty())
        return true;
    showInfoBox(result);
    return false;
}

void ITableUpdater::ChooseDialog(const std::string& name) {
    if (!dialog_ || !dialog_->executing() || !tableDef_)
        return;
    const TASTableColumnDef* pressed = findByAlias(tableDef_->columns(), name);
    if (!pressed)
        return;
    const std::string file = pressed->chooseDllFile();
    const std::string function = pressed->chooseDllFunc();

    // The columns that share the function: the first is the text, the second the amount.
    std::vector<const TTableUpdaterUnit*> pair;
    std::vector<const TASTableColumnDef*> definitions;
    for (int i = 0; i < columns_->Count() && pair.size() < 2; ++i) {
        const TTableUpdaterUnit* unit = columns_->Items(i);
        const TASTableColumnDef* definition = definitionOf(*unit);
        if (definition && definition->chooseDllFile() == file &&
            definition->chooseDllFunc() == function) {
            pair.push_back(unit);
            definitions.push_back(definition);
        }
    }
    if (pair.size() < 2 || definitions[0]->type != ftString || definitions[1]->type != ftCurrency)
        return;
    const std::string textField = definitions[0]->DisplayName();
    const std::string amountField = definitions[1]->DisplayName();
    if (!isDialogUnit(textField) || !isDialogUnit(amountField)) {
        KESTREL_LOG("Choice pair " + textField + ", " + amountField +
                    " is not in the dialog: nothing to choose");
        return;
    }

    const std::string current = dialog_->getValue(textField);
    const std::string fits = cutToBytes(current, chooseBufferSize - 1);
    if (fits.size() < current.size())
        KESTREL_LOG("Text of " + textField + " is cut to the choice buffer");
    double amount = 0.0;
    const std::string amountText = dialog_->getValue(amountField);
    if (!amountText.empty()) {
        const std::optional<double> number = platform::readNumber(amountText);
        if (!number) {
            showInfoBox("'" + amountText + "' is not a valid floating point value");
            return;
        }
        amount = *number;
    }

    std::unique_ptr<platform::DynamicLibrary> library = loadOutsideLibrary(file);
    if (!library)
        return;
    const auto choose =
        reinterpret_cast<TChooseFunction>(outsideFunction(*library, file, function));
    if (!choose)
        return;
    GuardedBuffer buffer(chooseBufferSize, fits);
    const int result = choose(&amount, buffer.data());
    const std::string chosen = cutAnswer(buffer);
    logContainment(buffer, file, function);
    KESTREL_LOG("ChooseDialog: result: " + std::to_string(result) + "," + textField + ": " +
                (platform::isPasswordColumn(textField) ? "***" : chosen) + "," + amountField +
                ": " + FloatToStr(amount));
    if (result == 0)
        return;
    if (dialog_->isEnabled(textField))
        dialog_->setValue(textField, chosen);
    if (dialog_->isEnabled(amountField)) {
        if (std::isfinite(amount))
            dialog_->setValue(amountField, FloatToStr(amount));
        else
            KESTREL_LOG("The chosen amount is no number: the field stays");
    }
}

} // namespace tavelon::kestrel
