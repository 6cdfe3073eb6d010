#pragma once

namespace tavelon::ui {

// The library's field types. The numbers are compared throughout the library and written to
// no table or file.
enum FieldType {
    ftNone = 0,
    ftString = 1,
    ftFileName = 2,
    ftShort = 3,
    ftInteger = 4,
    ftFloat = 5,
    ftCurrency = 6,
    ftDate = 7,
    ftTime = 8,
    ftAutoInc = 9,
    ftText = 10,
    ftBlob = 11,
};

} // namespace tavelon::ui
