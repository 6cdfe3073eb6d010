#include "help_command.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "platform/dispatch.h"
#include "platform/process.h"
#include "platform/prompter.h"

#include <system_error>

namespace tavelon::assets {

namespace {

void tell(const std::string& text) {
    platform::Prompter::current().message(platform::MessageKind::Information, "Tavelon", text);
}

} // namespace

std::string manualMissingText(const std::filesystem::path& manual) {
    return "Nie znaleziono podręcznika użytkownika.\nSzukano pliku: " + manual.string();
}

std::string viewerFailedText(const std::filesystem::path& manual) {
    return "Nie udało się otworzyć podręcznika użytkownika: brak przeglądarki plików PDF albo "
           "nie można jej uruchomić (polecenie " +
           std::string(kDesktopOpener) + ").\nPodręcznik: " + manual.string();
}

bool openManual(const std::filesystem::path& programFolder) {
    const std::filesystem::path manual = programFolder / kManualFile;
    std::error_code error;
    if (!std::filesystem::is_regular_file(manual, error)) {
        KESTREL_LOG("The manual is missing: " + manual.string());
        tell(manualMissingText(manual));
        return false;
    }
    // Along PATH only: the program folder holds no opener of its own.
    const auto opener = platform::findProgram(kDesktopOpener, {});
    platform::StartedProgram started =
        opener ? platform::startProgram(*opener, {manual.string()}) : platform::StartedProgram();
    if (!started.started()) {
        KESTREL_LOG(std::string("The manual's viewer cannot be started: ") + kDesktopOpener);
        tell(viewerFailedText(manual));
        return false;
    }
    KESTREL_LOG("Opening the manual " + manual.string() + " with " + opener->string());
    // Watched to its end off the window thread: xdg-open may look for a viewer for seconds, and
    // waits while a viewer it ran itself shows the manual.
    started.detach([manual](int status) {
        if (status == 0)
            return;
        platform::MainThread::current().post([manual, status] {
            KESTREL_LOG("The manual's viewer ended with " + std::to_string(status));
            tell(viewerFailedText(manual));
        });
    });
    return true;
}

} // namespace tavelon::assets
