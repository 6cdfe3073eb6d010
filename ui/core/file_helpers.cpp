/*
 * Reads and writes whole files and single lines, words the failures for the user, and builds the
 * paths of temporary and shipped files. Reading gathers raw bytes and decodes them once at the
 * end; writing encodes to UTF-8 and hands the bytes to a replacing file, which needs a commit to
 * take effect. Failures in readFile and writeFile go to the log, while those of the temporary
 * folder go straight to the prompter.
 */
#include "ui/core/file_helpers.h"

#include "platform/paths.h"
#include "platform/prompter.h"
#include "platform/replacing_file.h"
#include "ui/core/database.h"
#include "ui/core/text_helpers.h"
#include "ui/core/wx_utf8.h"

#include <wx/file.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stream.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

namespace tavelon::ui {

// Bytes that local_to_utf8 leaves unchanged are taken as UTF-8; if it would alter them, they go to
// binaryString instead.
wxString fromFileBytes(const std::string& bytes) {
    if (local_to_utf8(bytes) == bytes)
        return fromUtf8(bytes);
    return binaryString(bytes);
}

wxString readLine(wxInputStream& stream, bool keepLineEnd) {
    std::string line;
    for (;;) {
        const int c = stream.GetC();
        // The count of bytes read decides the end of the stream, not the value in c.
        if (stream.LastRead() != 1)
            break;
        if (c == '\n') {
            if (keepLineEnd)
                line += '\n';
            break;
        }
        if (c == '\r') {
            // Only a look ahead: after a lone carriage return the next byte belongs to the
            // following line and must stay in the stream.
            const int next = stream.Peek();
            // Peek gives 0 at the end of the stream too: only a byte it delivered counts.
            if (stream.LastRead() == 1 && next == '\n') {
                // Consumes the line feed of the pair; left in the stream, it would give the next
                // call an extra empty line.
                stream.GetC();
                if (keepLineEnd)
                    line += "\r\n";
            } else if (keepLineEnd) {
                line += '\r';
            }
            break;
        }
        line += static_cast<char>(c);
    }
    // Decoded as a whole, because a character of several bytes cannot be decoded from one byte at
    // a time.
    return fromFileBytes(line);
}

bool readFile(const wxString& path, wxString& text) {
    wxFile file;
    std::string bytes;
    // Both flags live outside the block so that a failure is logged after wxLogNull has gone;
    // inside the block our own message would be silenced too.
    bool opened = false;
    bool complete = false;
    {
        // The toolkit's own system-error messages would come on top of ours.
        wxLogNull quiet;
        opened = file.Open(path, wxFile::read);
        if (opened) {
            const wxFileOffset length = file.Length();
            // A negative length means the size could not be found, which counts as a failed read.
            // An empty file is complete at once.
            complete = length >= 0;
            // In chunks: a length the system makes up (a folder's) costs no memory.
            while (complete && static_cast<wxFileOffset>(bytes.size()) < length) {
                char chunk[65536];
                // Asks for no more than is still missing: a length of 100000 is read as 65536 and
                // then 34464 bytes.
                const auto want = static_cast<std::size_t>(std::min<wxFileOffset>(
                    sizeof chunk, length - static_cast<wxFileOffset>(bytes.size())));
                const ssize_t got = file.Read(chunk, want);
                // Zero counts as failure too: the file ended before its reported length, and a
                // partial text must not pass for the whole.
                if (got <= 0)
                    complete = false;
                else
                    bytes.append(chunk, static_cast<std::size_t>(got));
            }
        }
    }
    if (!opened) {
        wxLogError(_("Error opening file \"%s\"."), path);
        return false;
    }
    if (!complete) {
        wxLogError(_("Error reading file \"%s\"."), path);
        return false;
    }
    // The caller's text is touched only here, after every failure has returned.
    text = fromFileBytes(bytes);
    return true;
}

bool writeFile(const wxString& path, const wxString& text) {
    platform::ReplacingFile file(toUtf8(path));
    if (file.failed()) {
        wxLogError(_("Cannot create the file \"%s\": %s"), path, writeFailureReason(file.error()));
        return false;
    }
    // The commit runs only after a complete write, so a partial text never replaces the earlier
    // file. Either step leaves its cause in error().
    if (!file.write(toUtf8(text)) || !file.commit()) {
        wxLogError(_("Error writing file \"%s\": %s."), path, writeFailureReason(file.error()));
        return false;
    }
    return true;
}

// One switch serves both the platform layer's own codes and errno values; a number not listed gets
// the system's text. The reasons are fragments without a final full stop, since callers place them
// inside a sentence.
wxString writeFailureReason(int error) {
    switch (error) {
    case platform::kWriteProtected:
        return _("access denied: the file is write-protected");
    case platform::kHardLinked:
        return _("the file has other names (hard links), which a new file would not share; the "
                 "earlier file is kept");
    case platform::kOwnersFolder:
        return _("the file belongs to another user, and in this folder (sticky bit) only the "
                 "file's owner may replace it");
    case platform::kNoFile:
        return _("the name belongs to a named pipe or socket, not a file");
    case ENOSPC:
    case EDQUOT:
        return _("there is no room left on the disk");
    case EFBIG:
        return _("the file would be larger than the system allows");
    case EACCES:
    case EPERM:
        return _("there is no right to write in that folder");
    case EROFS:
        return _("the disk can only be read");
    case ENOENT:
    case ENOTDIR:
        return _("the folder does not exist");
    case EISDIR:
        return _("a folder has that name");
    case ENAMETOOLONG:
        return _("the name is too long");
    case EIO:
        return _("the disk reported an error");
    default:
        return fromUtf8(std::strerror(error));
    }
}

void tellFileError(const wxString& text) {
    platform::Prompter::current().message(platform::MessageKind::Error, "Tavelon",
                                          text.utf8_string());
}

namespace {

// The format adds the full stop, so the reason must come without one.
void tellTempFileFailed(const wxString& reason) {
    tellFileError(wxString::Format(_("The temporary file cannot be made: %s."), reason));
}

} // namespace

wxString tempFileName(const wxString& name) {
    try {
        // Only the path is put together here, yet asking for the folder can throw, so the whole
        // expression stands inside the try.
        return fromUtf8((platform::runtimeFolder() / name.utf8_string()).string());
    } catch (const platform::PrivateFolderError& e) {
        // A folder problem gets its detailed wording; any other exception gives just its own
        // what() text.
        tellTempFileFailed(privateFolderProblem(e));
        return wxString();
    } catch (const std::exception& e) {
        tellTempFileFailed(fromUtf8(e.what()));
        return wxString();
    }
}

// Each case fills in what, which the last line wraps in parentheses. Through tempFileName the user
// reads, for example: "The temporary file cannot be made: the program's private folder cannot be
// used (DIR is not a folder)."
wxString privateFolderProblem(const platform::PrivateFolderError& error) {
    using Reason = platform::PrivateFolderError::Reason;
    const wxString folder = fromUtf8(error.folder().string());
    wxString what;
    switch (error.reason()) {
    // The system error comes from the exception, since errno itself may have changed by the time
    // the text is made.
    case Reason::CannotCreate:
        what = wxString::Format(_("%s cannot be created (%s)"), folder,
                                fromUtf8(std::strerror(error.systemError())));
        break;
    case Reason::Link:
        what = wxString::Format(_("%s is a symbolic link, not a folder"), folder);
        break;
    case Reason::NotAFolder:
        what = wxString::Format(_("%s is not a folder"), folder);
        break;
    case Reason::OtherOwner:
        what = wxString::Format(_("%s belongs to another user (UID %u)"), folder, error.owner());
        break;
    case Reason::OpenToOthers:
        what = wxString::Format(_("%s is open to other users (mode %04o, 0700 required)"), folder,
                                error.mode());
        break;
    }
    return wxString::Format(_("the program's private folder cannot be used (%s)"), what);
}

wxString applicationDir() {
    // The executable itself, never argv[0]: a program started through a link, a relative path
    // or a name found on PATH would otherwise read its files from elsewhere or from "/".
    return fromUtf8(platform::programFolder().string());
}

wxString resourcePathIn(const wxString& dir, const wxString& name) {
    return fromUtf8(platform::shippedFileIn(toUtf8(dir), toUtf8(name)).string());
}

wxString resourcePath(const wxString& name) {
    return resourcePathIn(fromUtf8(platform::programFolder().string()), name);
}

// The name is appended to a relative path, so "a.png" is looked up as "resources/images/a.png"
// under the program's folder.
wxString imagePath(const wxString& name) {
    return resourcePath("resources/images/" + name);
}

} // namespace tavelon::ui
