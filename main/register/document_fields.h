#pragma once

// Additional fields of a document that are no columns of the asset table (the basis of a
// liquidation, the recipient of a hand-over, ...), kept in the settings-layout table
// "Dokumenty": one section per document, one key per field. Every writer and reader uses one
// section form, year#type#number ("2024#T#7"), the form the document printing reads.

#include "Kestrel/KestrelBase/tstrings.h"

#include <string>

namespace tavelon::assets {

inline constexpr const char* kDocumentFieldsTable = "Dokumenty";

// The section of a document: "2024#T#7".
std::string documentSection(int year, const std::string& type, int number);
// The title of its fields dialog: "T(2024/7) - Dodatkowe informacje".
std::string documentInfoCaption(int year, const std::string& type, int number);
// The lines of a text, one caption per line ("Na podstawie\nZ dnia"); a last line break adds
// no empty caption.
void splitCaptions(const std::string& text, kestrel::TStringList& captions);

// Shows one text field per caption with its stored value; on OK stores every caption, empty or
// unchanged ones included, and returns true; on cancel stores nothing and returns false. Outside
// a transaction the fields are stored together in one; inside one they go with it. A field that
// cannot be stored is told to the user and gives false.
bool editDocumentInfo(int year, const std::string& type, int number,
                      const kestrel::TStringList& captions);
// The dialog over the fields already stored for the document; false without a dialog when it
// has none.
bool editLastDocumentInfo(int year, const std::string& type, int number);

} // namespace tavelon::assets
