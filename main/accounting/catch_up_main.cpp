// tavelon_catch_up <user>: books, through the data source TAVELON, every month due before the
// server's current month, as the accounting form books one. scripts/run uses it once, on the
// demonstration database it has just made, so that its first month due is the current one.
#include "Kestrel/KestrelBase/idatabase.h"
#include "main/accounting/month_catch_up.h"
#include "main/register/headless_context.h"
#include "platform/odbc/data_source_file.h"
#include "platform/paths.h"
#include "platform/prompter.h"

#include <clocale>
#include <exception>
#include <iostream>

namespace {

using namespace tavelon;

// Errors and warnings on the standard error; questions take their default answer.
class QuietPrompter : public platform::Prompter {
public:
    void message(platform::MessageKind kind, const std::string& caption,
                 const std::string& text) override {
        if (kind != platform::MessageKind::Information)
            std::cerr << caption << ": " << text << '\n';
    }
    platform::Answer question(platform::MessageKind, const std::string& caption,
                              const std::string& text, unsigned,
                              platform::Answer defaultAnswer) override {
        std::cerr << caption << ": " << text << '\n';
        return defaultAnswer;
    }
    // Nobody types at a catch-up run: every input box is cancelled.
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                       const std::string&) override {
        std::cerr << caption << ": " << prompt << '\n';
        return std::nullopt;
    }
    std::optional<std::size_t> askChoice(const std::string& caption, const std::string& prompt,
                                         const std::vector<std::string>&,
                                         std::optional<std::size_t>) override {
        std::cerr << caption << ": " << prompt << '\n';
        return std::nullopt;
    }
    std::optional<platform::FontChoice> askFont(const std::string&,
                                                const platform::FontChoice&) override {
        return std::nullopt;
    }
};

int catchUp(const std::string& user) {
    QuietPrompter prompter;
    platform::ScopedPrompter prompts(prompter);
    // The user's own data source file, as the program reads it.
    odbc::chooseDataSourceFile(platform::userConfigPathOrNone());
    kestrel::IDatabase database;
    database.setDataBaseName("TAVELON");
    database.connect();
    assets::HeadlessContext context(database, user);
    assets::DialogLibraryFunctions library;
    library.library.load(context.programFolder() / assets::dialogLibraryFile);
    library.depreciation = library.library.function<decltype(&::depreciation)>("depreciation");
    const kestrel::TDateTime today = database.serverDate();
    if (!today.isValid()) {
        std::cerr << "tavelon_catch_up: cannot read the server's date\n";
        return 1;
    }
    int year = 0, month = 0, day = 0;
    today.decodeDate(year, month, day);
    const accounting::CatchUpResult result =
        accounting::bookMonthsBefore(database, library, context, {year, month});
    std::cout << "tavelon_catch_up: booked " << result.booked << " month(s)";
    if (!result.stoppedBy.empty())
        std::cout << "; stopped: " << result.stoppedBy;
    std::cout << '\n';
    return result.failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 2) {
        std::cerr << "usage: tavelon_catch_up <user>\n";
        return 2;
    }
    try {
        return catchUp(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "tavelon_catch_up: " << e.what() << '\n';
        return 1;
    }
}
