// The barcode scanner, which types into the main window like a keyboard: a prefix key, the
// code, Enter. The main form sees every key first (wxEVT_CHAR_HOOK); while a code is being read
// its keys go nowhere else.

#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/iaccessmanager.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "main/register/MainModuleUnit.h"
#include "main/register/item_commands.h"
#include "main/register/scanner_codes.h"
#include "main/register/updaters/add_updater.h"
#include "main/register/updaters/existing_item_updater.h"
#include "main/register/updaters/place_updater.h"
#include "platform/prompter.h"

#include <wx/event.h>

#include <cctype>
#include <memory>
#include <vector>

namespace tavelon::assets {

using namespace tavelon::kestrel;

namespace {

const char* const kAddRight = "Okno Główne_Dodaj Przedmiot";
const char* const kEditRight = "Okno Główne_Edycja";
const char* const kRefused = "Brak uprawnień do tej operacji.";

bool isPrefixKey(const wxKeyEvent& event, int virtualKey) {
    const std::optional<ScannerKey> key = scannerKeyOfVirtualKey(virtualKey);
    if (!key)
        return false;
    const int code = event.GetKeyCode();
    if (key->kind == ScannerKey::Kind::Function)
        return code == WXK_F1 + key->value - 1;
    return code < 128 && std::toupper(code) == key->value;
}

bool isEnter(const wxKeyEvent& event) {
    return event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER;
}

// The character a key-down stands for: key-down events name letters in capitals, so the shift
// key decides the case. Keys without a character (modifiers, function keys) give none.
std::string typedText(const wxKeyEvent& event) {
    const wxChar unicode = event.GetUnicodeKey();
    if (unicode == WXK_NONE || unicode < 32)
        return {};
    wxString text(unicode);
    if (wxIsalpha(unicode))
        text = event.ShiftDown() ? text.Upper() : text.Lower();
    return text.ToStdString(wxConvUTF8);
}

// The place preset on the kept existing-item entry holds for one scan only: afterwards its
// location columns get back the way and the value they had.
class PresetPlaceUndo {
public:
    PresetPlaceUndo(ITableUpdater& operation, const TStringList& columns) {
        for (int i = 0; i < columns.Count(); ++i) {
            TTableUpdaterUnit* unit = findByAlias(operation.Columns(), columns.Strings(i));
            if (!unit)
                continue;
            auto value = std::make_unique<TASValue>();
            value->Assign(unit->Value());
            saved_.push_back({unit, unit->ModifyType, std::move(value)});
        }
    }
    ~PresetPlaceUndo() {
        for (Saved& s : saved_) {
            s.unit->ModifyType = s.modifyType;
            s.unit->SetValue(*s.value);
        }
    }
    PresetPlaceUndo(const PresetPlaceUndo&) = delete;
    PresetPlaceUndo& operator=(const PresetPlaceUndo&) = delete;

private:
    struct Saved {
        TTableUpdaterUnit* unit;
        TUpdaterModifyType modifyType;
        std::unique_ptr<TASValue> value;
    };
    std::vector<Saved> saved_;
};

} // namespace

void TMainModule::FormKeyDown(wxKeyEvent& event) {
    if (isPrefixKey(event, ScannerSettings::readPrefixKey(*Settings))) {
        ScannerCapturing = true;
        ScannerBuffer.clear();
        // The prefix key itself still does what it does in the window.
        event.Skip();
        return;
    }
    if (!ScannerCapturing) {
        // F1 opens the manual, as "Pomoc" does, wherever the focus is in the main window.
        if (event.GetKeyCode() == WXK_F1 && !event.HasAnyModifiers()) {
            HelpButtonClick(nullptr);
            return;
        }
        event.Skip();
        return;
    }
    // Not skipped: neither the key nor its character reaches the focused control.
    if (isEnter(event)) {
        ScannerCapturing = false;
        const std::string code = ScannerBuffer;
        ScannerBuffer.clear();
        processScannedCode(code);
        return;
    }
    ScannerBuffer += typedText(event);
}

void TMainModule::FormKeyPress(wxKeyEvent& event) {
    // Characters of the form itself; while capturing they were taken at key-down already.
    if (!ScannerCapturing) {
        event.Skip();
        return;
    }
    if (event.GetKeyCode() == WXK_RETURN) {
        ScannerCapturing = false;
        const std::string code = ScannerBuffer;
        ScannerBuffer.clear();
        processScannedCode(code);
        return;
    }
    const wxChar unicode = event.GetUnicodeKey();
    if (unicode != WXK_NONE && unicode >= 32)
        ScannerBuffer += wxString(unicode).ToStdString(wxConvUTF8);
}

void TMainModule::processScannedCode(const std::string& code) {
    KESTREL_LOG("Scanned code: " + code);
    // After whatever the code brings (an operation, a box, a filtered view).
    struct KeysBack {
        IDbEditorDialog& window;
        ~KeysBack() { window.keysToCurrentRow(); }
    } keysBack{*TavelonDb};
    const ScannedCode scanned = parseScannedCode(code, ScannerSettings::read(*Settings));
    switch (scanned.kind) {
    case ScannedCode::Kind::Invalid:
        showInfoBox(scanned.error);
        return;
    case ScannedCode::Kind::Item:
        itemScanned(scanned.value);
        return;
    case ScannedCode::Kind::Place:
        placeScanned(scanned.value);
        return;
    }
}

void TMainModule::itemScanned(const std::string& id) {
    const std::string error = itemIdError(id);
    if (!error.empty()) {
        showInfoBox(error);
        return;
    }
    switch (itemPresence(id)) {
    case ItemPresence::Unreadable:
        showInfoBox("Problem z odczytem przedmiotu.");
        return;
    case ItemPresence::Missing: {
        if (!IAccessManager::allowed(kAddRight)) {
            showInfoBox(kRefused);
            return;
        }
        KeptAddingOperations kept{NewItemOp, ExistingItemOp, BorrowOp, TakeOp};
        ExistingItemUpdater& operation = keptExistingItemOperation(this, kept);
        PresetPlaceUndo undo(operation, LocationColumns);
        if (!ScannedPlace.empty())
            presetPlace(operation);
        operation.perform(id);
        return;
    }
    case ItemPresence::Present:
        break;
    }

    ISqlProducer* producer = TavelonDb->sqlProducer();
    TSqlUnitDef* unit = findByAlias(producer->Units(), "ID Przedmiotu");
    if (!unit) {
        showInfoBox("Brak kolumny ID Przedmiotu w widoku.\nFiltr nie został założony.");
        return;
    }
    TUnitDefFilterSettings& filter = unit->FilterSettings();
    filter.FromChecked = true;
    filter.RangeFrom = itemIdNumber(id);
    filter.ToChecked = true;
    filter.RangeTo = filter.RangeFrom;
    producer->Update();
    if (ScannedPlace.empty())
        return;
    if (!IAccessManager::allowed(kEditRight)) {
        showInfoBox(kRefused);
        return;
    }
    // The move continues once the filtered rows are in, from the event that brings them.
    producer->whenIdle([this] {
        if (!selectCurrentItem())
            return;
        auto move = std::make_unique<PlaceUpdater>(this, false);
        presetPlace(*move);
        move->perform();
        TavelonDb->keysToCurrentRow();
    });
}

void TMainModule::placeScanned(const std::string& value) {
    ScannedPlace.clear();
    const std::vector<PlaceColumn> columns = describePlaceColumns(*TavelonDef, LocationColumns);
    const ResolvedPlace place = resolvePlace(value, columns, &lookupPlacePart);
    if (!place.error.empty()) {
        showInfoBox(place.error);
        return;
    }
    ScannedPlace = joinPlace(place.parts);
    platform::Prompter::current().message(platform::MessageKind::Information, "",
                                          placeReport(columns, place.parts));
}

void TMainModule::presetPlace(ITableUpdater& operation) {
    const std::vector<std::string> lines = splitPlaceLines(ScannedPlace);
    for (int i = 0; i < LocationColumns.Count(); ++i) {
        const std::string& column = LocationColumns.Strings(i);
        const std::string value =
            static_cast<std::size_t>(i) < lines.size() ? lines[i] : std::string();
        operation.setColumnModifyType(column, mtWithDialog);
        operation.setColumnValue(column, value);
        // An adding operation forgets its values as a run begins: it takes the place then.
        if (auto* adding = dynamic_cast<AddUpdater*>(&operation))
            adding->presetValue(column, value);
    }
}

} // namespace tavelon::assets
