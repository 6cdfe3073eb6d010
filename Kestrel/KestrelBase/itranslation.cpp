/*
 * Keeps pairs of stored and shown texts in two in-memory maps, one for each direction, and answers
 * look-ups by exact match. A load copies each row into both maps; a text without a pair comes back
 * unchanged, so callers need no check of their own. No lock guards the maps, so loading and
 * clearing must not overlap look-ups on another thread.
 */
#include "itranslation.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"

#include <map>
#include <utility>
#include <vector>

namespace tavelon::kestrel {

namespace {

using Map = std::map<std::string, std::string>;

// Filled on the user-interface thread before any other thread runs; read-only afterwards.
Map& forwardMap() {
    static Map map;
    return map;
}

Map& reverseMap() {
    static Map map;
    return map;
}

std::string lookUp(const Map& map, const std::string& text) {
    const auto it = map.find(text);
    return it == map.end() ? text : it->second;
}

} // namespace

void loadTranslations() {
    KESTREL_LOG("Loading translations");
    IDatabase* database = IDatabase::global();
    std::unique_ptr<TmQuery> query =
        database ? database->openRowQuery("SELECT * FROM \"_TRANSLATIONS\"") : nullptr;
    if (!query || query->FieldCount() < 2) {
        KESTREL_LOG("Translations not loaded: the table _TRANSLATIONS cannot be read");
        return;
    }
    // Read whole before anything changes, so that a failure leaves the maps as they were.
    std::vector<std::pair<std::string, std::string>> rows;
    for (; !query->Eof(); query->Next())
        rows.emplace_back(query->Fields(0).AsString(), query->Fields(1).AsString());
    // Pairs from an earlier load stay unless overwritten. With rows (A, X) and (B, X), both A and
    // B translate to X, but X untranslates to B.
    for (const auto& [stored, shown] : rows) {
        forwardMap()[stored] = shown;
        reverseMap()[shown] = stored;
    }
}

void clearTranslations() {
    forwardMap().clear();
    reverseMap().clear();
}

std::string translate(const std::string& text) {
    return lookUp(forwardMap(), text);
}

std::string untranslate(const std::string& text) {
    return lookUp(reverseMap(), text);
}

} // namespace tavelon::kestrel
