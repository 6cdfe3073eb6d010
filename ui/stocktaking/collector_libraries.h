#pragma once

// The contract of the collector vendors' libraries: their file names in the program's folder and
// the functions the register calls, with C linkage. Texts are 8-bit Windows-1250.

namespace tavelon::ui {

// The transfer library, which moves a data file to or from the collector as a settings file
// describes.
inline constexpr const char* transferLibraryName = "libcollector_transfer.so";
inline constexpr const char* transferFunctionName = "XferFile_GUI";
// Runs the transfer described by the section of the settings file; 1 when it was done.
using TransferFunction = int (*)(const char* settingsPath, const char* section);

// The infrared link library.
inline constexpr const char* infraredLibraryName = "libcollector_infrared.so";
inline constexpr const char* infraredOpenName = "OpenIrCom";
inline constexpr const char* infraredCloseName = "CloseIrCom";
inline constexpr const char* infraredWriteName = "WriteIrCom";
inline constexpr const char* infraredReadName = "ReadIrCom";
// Nonzero when the link on the port is open.
using InfraredOpenFunction = int (*)(int port, int speed);
using InfraredCloseFunction = void (*)();
// Sends a zero-terminated text.
using InfraredWriteFunction = void (*)(const char* text);
// The next text received, zero-terminated and owned by the library (valid until the next call);
// null when nothing could be received.
using InfraredReadFunction = const char* (*)();

} // namespace tavelon::ui
