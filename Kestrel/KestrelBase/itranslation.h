#pragma once

// Stored texts shown under another text: the pairs of the table _TRANSLATIONS, loaded once at
// start-up and used in both directions.

#include <string>

namespace tavelon::kestrel {

// Adds the table's rows to the two maps through the global connection; a later row wins over
// an earlier one with the same text. A table that cannot be read changes nothing (logged).
void loadTranslations();
// Forgets every pair, as before the first load.
void clearTranslations();

// The text shown for a stored text, or the text itself when it has none.
std::string translate(const std::string& text);
// The stored text of a shown text, or the text itself when it has none.
std::string untranslate(const std::string& text);

} // namespace tavelon::kestrel
