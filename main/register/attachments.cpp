/*
 * Runs the attachments command for the selected item. Control goes from runAttachmentsCommand,
 * which needs an item id, to openAttachments, which finds the program, starts it with the
 * arguments built here and lets it run on by itself. openAttachments only logs its failures and
 * answers false; the command turns that answer into the information text, so a missing program and
 * a failed start look the same to the user.
 */
#include "attachments.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "item_commands.h"
#include "platform/process.h"
#include "platform/prompter.h"

namespace tavelon::assets {

const char* const kAttachmentsInformation =
    "Funkcja załączników współpracuje z oddzielnym programem archivon, którego nie znaleziono "
    "w folderze programu ani w ścieżce wyszukiwania (PATH) albo nie udało się go uruchomić.\n\n"
    "Program archivon uzupełnia rejestr środków trwałych o:\n"
    "- dołączanie faktur i innych dokumentów do przedmiotów,\n"
    "- dodawanie plików z dysku i zeskanowanych dokumentów do centralnego archiwum,\n"
    "- dostęp do dokumentów z każdego stanowiska,\n"
    "- wyszukiwanie pełnotekstowe, także w zeskanowanych dokumentach (OCR),\n"
    "- wersje dokumentów,\n"
    "- usuwanie duplikatów,\n"
    "- kopię zapasową razem z bazą przedmiotów.\n\n"
    "Więcej informacji o programie archivon i jego instalacji udzieli administrator systemu "
    "lub dostawca programu Tavelon.";

std::vector<std::string> attachmentsArguments(const std::string& itemId,
                                              const std::string& userName) {
    // Item 15 and user anna give --external-id TV15, the caption ending in "id 15" and --user
    // anna. --password-stdin only announces the password, which openAttachments hands to
    // startProgram separately.
    return {
        "--external-id", "TV" + itemId, "--caption",       "Zalaczniki przedmiotu  o id " + itemId,
        "--user",        userName,      "--password-stdin"};
}

bool openAttachments(const std::string& itemId, const std::string& userName,
                     const std::string& password, const std::filesystem::path& programFolder) {
    const auto program = platform::findProgram(kAttachmentsProgram, programFolder);
    if (!program) {
        KESTREL_LOG(std::string("The attachments program is nowhere to be found: ") +
                    kAttachmentsProgram);
        return false;
    }
    KESTREL_LOG("Starting " + program->string() + " for the item " + itemId);
    // The password is its own parameter here, so neither the argument list nor the log line above
    // contains it.
    platform::StartedProgram started =
        platform::startProgram(*program, attachmentsArguments(itemId, userName), password);
    if (!started.started()) {
        KESTREL_LOG("The attachments program could not be started");
        return false;
    }
    started.detach();
    return true;
}

bool runAttachmentsCommand(const kestrel::TDataSet* rows, const std::string& userName,
                           const std::string& password,
                           const std::filesystem::path& programFolder) {
    const std::optional<std::string> id = requiredItemId(rows);
    // Without an id nothing is started, and the information text below is not shown either, since
    // the program is not what failed.
    if (!id)
        return false;
    if (openAttachments(*id, userName, password, programFolder))
        return true;
    platform::Prompter::current().message(platform::MessageKind::Information, "Tavelon",
                                          kAttachmentsInformation);
    return false;
}

} // namespace tavelon::assets
