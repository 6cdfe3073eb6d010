/*
 * Edits a document's additional fields in a dialog built at run time from a list of captions. One
 * caption serves as the key in the settings table, the label of the dialog row and the name by
 * which that row is found again after OK. editLastDocumentInfo takes its captions from the keys
 * already stored and hands them to editDocumentInfo, which does all the writing.
 */
#include "document_fields.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/ipropertiesdialog.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/tinifile.h"
#include "operation_transaction.h"

#include <memory>
#include <optional>

namespace tavelon::assets {

using kestrel::IDatabase;
using kestrel::IPropertiesDialog;
using kestrel::ITableIni;
using kestrel::TStringList;

std::string documentSection(int year, const std::string& type, int number) {
    return std::to_string(year) + "#" + type + "#" + std::to_string(number);
}

std::string documentInfoCaption(int year, const std::string& type, int number) {
    return type + "(" + std::to_string(year) + "/" + std::to_string(number) +
           ") - Dodatkowe informacje";
}

// Replaces whatever the list held. A carriage return before the break is dropped and an empty line
// in the middle stays as an empty caption: "Na podstawie\r\nZ dnia\n" gives "Na podstawie" and "Z
// dnia".
void splitCaptions(const std::string& text, TStringList& captions) {
    captions.Clear();
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        captions.Add(line);
        // After a last line without a break, end is text.size(), so start passes the size and the
        // loop ends.
        start = end + 1;
    }
}

bool editDocumentInfo(int year, const std::string& type, int number, const TStringList& captions) {
    IDatabase* database = IDatabase::global();
    kestrel::IPropertiesDialogFactory* factory = kestrel::IPropertiesDialogFactory::current();
    std::unique_ptr<IPropertiesDialog> dialog = factory ? factory->create() : nullptr;
    if (!database || !dialog) {
        KESTREL_LOG("editDocumentInfo: no database or no properties dialog");
        return false;
    }
    dialog->Caption = documentInfoCaption(year, type, number);
    const std::string section = documentSection(year, type, number);
    ITableIni fields(database, kDocumentFieldsTable);
    for (int i = 0; i < captions.Count(); ++i) {
        kestrel::IPropertiesDialogUnit* unit = dialog->Units().Add();
        unit->setDisplayName(captions[i]);
        unit->type = kestrel::ftString;
        kestrel::TASValue stored;
        stored.setString(fields.ReadString(section, captions[i], ""));
        unit->SetVal(stored);
    }
    if (!dialog->Execute())
        return false;

    try {
        // The fields of one document are stored whole or not at all.
        std::optional<OperationTransaction> own;
        // Inside a caller's transaction own stays empty and nothing is committed here; on false
        // the caller still has to decide about the fields written before the failure.
        if (!database->InTransaction())
            own.emplace();
        for (int i = 0; i < captions.Count(); ++i) {
            const kestrel::IPropertiesDialogUnit* unit =
                kestrel::findByAlias(dialog->Units(), captions[i]);
            // Blank values are written as well, so that the key exists and editLastDocumentInfo
            // can offer the field again.
            fields.WriteString(section, captions[i], unit ? unit->Val().asString() : "");
        }
        if (own && !own->commit())
            throw kestrel::EIniFileException("the fields of " + section + " were not committed");
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("editDocumentInfo: ") + e.what());
        kestrel::showInfoBox("Nie udało się zapisać dodatkowych informacji dokumentu.");
        return false;
    }
    return true;
}

bool editLastDocumentInfo(int year, const std::string& type, int number) {
    IDatabase* database = IDatabase::global();
    if (!database)
        return false;
    TStringList keys;
    {
        ITableIni fields(database, kDocumentFieldsTable);
        fields.ReadSection(documentSection(year, type, number), keys);
    }
    // Without stored keys the dialog would open with no field in it.
    if (keys.Count() == 0)
        return false;
    return editDocumentInfo(year, type, number, keys);
}

} // namespace tavelon::assets
