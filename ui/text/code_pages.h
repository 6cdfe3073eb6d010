#pragma once

// Bytes of files and devices in other code pages, and the local code.

#include <string>
#include <string_view>

namespace tavelon::platform {
class CodePageTable;
}

namespace tavelon::ui {

// The local code is UTF-8: both directions check the bytes and put "?" in place of every byte
// that is not part of a valid UTF-8 character (platform::repairedUtf8).
std::string local_to_utf8(std::string_view bytes);
std::string utf8_to_local(std::string_view bytes);
// UTF-8 to an 8-bit code page of a file or device (an iconv name such as "CP1250") and back;
// a character the code page cannot hold becomes "?" (platform::utf8ToCodePage). An unknown
// code page throws platform::UnknownCodePage.
std::string utf8ToCodePage(std::string_view utf8, const char* codePage);
std::string codePageToUtf8(std::string_view bytes, const char* codePage);
// The same through a table made once, for files read line by line ("?" for an undefined byte).
std::string codePageToUtf8(std::string_view bytes, const platform::CodePageTable& codePage);

} // namespace tavelon::ui
