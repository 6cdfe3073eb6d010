#pragma once

// Whole-file reading and writing, line reading, and the folders of the running program, its
// resources and its temporary files.

#include <wx/string.h>

#include <string>

class wxInputStream;

namespace tavelon::platform {
class PrivateFolderError;
}

namespace tavelon::ui {

// The next line of the stream: its bytes up to a line feed, a carriage return, or a carriage
// return and line feed, which end the line and are kept only when keepLineEnd is set. At the
// end of the stream, the bytes read so far (empty when none): ask the stream whether it ended.
// The bytes are read as UTF-8; a line that is not valid UTF-8 keeps one character per byte.
wxString readLine(wxInputStream& stream, bool keepLineEnd);

// Reads the whole file into text (the bytes as UTF-8, or one character per byte when they are
// not valid UTF-8). On failure logs the error and leaves text unchanged.
bool readFile(const wxString& path, wxString& text);
// The text of a file's bytes: UTF-8 when they are, otherwise one character per byte, so that no
// byte is lost.
wxString fromFileBytes(const std::string& bytes);
// Writes text as UTF-8, replacing the file only once the whole text is on the disk. On failure
// logs the error with its reason; the file of that name stays as it was.
bool writeFile(const wxString& path, const wxString& text);

// Why the system refused to write a file (its errno), as the user reads it after a colon: no room
// on the disk, no right to write there, the folder gone, ...
wxString writeFailureReason(int error);

// A file's failure the user must know of, told in a box at once through the prompter: the log
// would show it only at the window's next idle turn.
void tellFileError(const wxString& text);

// A file of this name in the user's private temporary folder; the file is not created. Empty,
// with the reason told through the prompter, when that folder cannot be made safely.
wxString tempFileName(const wxString& name);

// Why a private folder of the program cannot be used, as the user reads it inside a sentence:
// the folder and what stands there.
wxString privateFolderProblem(const platform::PrivateFolderError& error);

// The folder of the running program's executable (platform::programFolder), without a
// trailing "/".
wxString applicationDir();

// dir/name for a file the program ships ("resources/gus.xml"), dir the program's folder unless
// given, through the program's one finder (platform::shippedFileIn): there or nowhere, never a
// file of the working folder; empty for a name that is absolute or climbs out with "..".
wxString resourcePath(const wxString& name);
wxString resourcePathIn(const wxString& dir, const wxString& name);
// resourcePath of "resources/images/" followed by the name: the build copies resources/ beside
// the program and the library.
wxString imagePath(const wxString& name);

} // namespace tavelon::ui
