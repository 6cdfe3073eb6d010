#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tavelon::platform {

// A private folder of the program that cannot be used, and why: callers that tell the user
// say it in their own words from these fields.
class PrivateFolderError : public std::runtime_error {
public:
    enum class Reason {
        CannotCreate, // systemError says why
        Link,         // a symbolic link stands at the folder's name
        NotAFolder,   // a file or another kind of entry stands there
        OtherOwner,   // owner is the one it belongs to
        OpenToOthers, // mode holds its permission bits
    };

    PrivateFolderError(Reason reason, std::filesystem::path folder, int systemError = 0,
                       unsigned owner = 0, unsigned mode = 0);

    Reason reason() const { return reason_; }
    const std::filesystem::path& folder() const { return folder_; }
    int systemError() const { return systemError_; }
    unsigned owner() const { return owner_; }
    unsigned mode() const { return mode_; }

private:
    Reason reason_;
    std::filesystem::path folder_;
    int systemError_;
    unsigned owner_;
    unsigned mode_;
};

// The per-user folder for logs, temporary files and the instance lock: $XDG_RUNTIME_DIR/tavelon
// when the session has one, else sharedFolderOwnFolder("/tmp", "tavelon-<uid>"). Created with
// mode 0700; a folder that is a link, belongs to someone else or is open to others where others
// can reach it is refused with PrivateFolderError.
std::filesystem::path runtimeFolder();

// The user's own folder of the name inside a folder every user may write (/tmp), where anyone
// can take a name first: created with mode 0700 when missing; refused with PrivateFolderError
// when what stands there is a link, not a folder, another user's, or not mode 0700 (what others
// put into it while it was open would stay), never repaired.
std::filesystem::path sharedFolderOwnFolder(const std::filesystem::path& shared,
                                            const std::string& name);

// The per-user configuration folder: $XDG_CONFIG_HOME/tavelon, else ~/.config/tavelon; made
// with mode 0700 when missing, and closed to others when the user's own folder was open to
// them. Throws std::runtime_error when it cannot be made.
std::filesystem::path userConfigFolder();
// The same folder's path, neither made nor checked: for reading what may be there.
std::filesystem::path userConfigPath();
// The same, or an empty path for a user without a home folder: what a start hands to the
// choice of the data source file (odbc::chooseDataSourceFile).
std::filesystem::path userConfigPathOrNone();

// A private folder in the per-user data folder: $XDG_DATA_HOME/tavelon/<name>, else
// ~/.local/share/tavelon/<name>, for what must outlive the session. Checked and made as the
// runtime folder is (mode 0700, ours, no link); throws std::runtime_error when it cannot be.
std::filesystem::path userDataFolder(const std::string& name);

// The per-user state folder, for what must outlive a logout but is no data of the user's (the
// debug logs): $XDG_STATE_HOME/tavelon, else ~/.local/state/tavelon. Checked and made as the
// runtime folder is (mode 0700, ours, no link); throws std::runtime_error when it cannot be.
std::filesystem::path userStateFolder();

// The folder of the running program (the executable, not the working folder). Throws
// std::runtime_error when the system cannot say: the working folder is no stand-in, as a file
// planted there would be loaded as the program's own.
std::filesystem::path programFolder();

// The one finder of the files the program ships beside itself: folder/name for the program's
// folder ("resources/gus.xml", "labels/item/A.lbl"), whether or not the file is there, so that
// the caller's error names where it was looked for. Never a file of the working folder: an
// empty path for a name that is absolute or climbs out with "..".
std::filesystem::path shippedFileIn(const std::filesystem::path& folder,
                                    const std::filesystem::path& name);

// The folder of files the program reads at run time, resources/ beside the program, and one
// file or folder in it ("images", "ReportHeader.txt") through shippedFileIn.
std::filesystem::path resourcesFolder();
std::filesystem::path resourceFile(const std::filesystem::path& name);

// The file name of the running program ("tavelon").
std::string programFileName();

} // namespace tavelon::platform
