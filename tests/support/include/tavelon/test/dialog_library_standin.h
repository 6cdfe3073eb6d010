#pragma once

// The test's side of the recording stand-in for libtavelon_ui.so. The stand-in lives in
// the build's dialog_standin/ (as libtavelon_ui.so, every export there), and each variant that
// lacks one export in the folder "without_<name>" below it. A test opens the stand-in it hands
// to the program, scripts its answers and reads what the program called:
//
//     DialogLibraryStandIn standIn(DialogLibraryStandIn::folder());
//     standIn.script("show_add_item_dialog", "2");
//     ... bind and run the program's code ...
//     EXPECT_EQ(standIn.calls(), (std::vector<std::string>{"init_wx()", ...}));
//
// Each call is one line: the export's name and its arguments, texts quoted with C escapes
// (UTF-8 as it came), in-out numbers as "*" and the value they held, buffers as "buffer",
// callbacks as "function", bitmaps as "bitmap", absent pointers as "null".
//
// Answers are scripted per name and taken in turn, the last one staying: an int export answers
// its number (defaults: init_wx 1, update_progress_dialog 1, the choice dialogs -1, everything
// else 0); login_dialog answers result "\n" user "\n" password; gus_dialog result "\n" rate "\n"
// symbol; deprec_args_test its message; "settings_dialog:callbacks" how often the refresh
// function is called; "communication_dialog:callbacks" the host's functions to call, in order
// ("refresh,differences").

#include "platform/dynamic_library.h"
#include "tavelon/test/recorded_text.h"
#include "tavelon/test/test_paths.h"

#include <cstddef>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace tavelon::test {

class DialogLibraryStandIn {
public:
    // The complete stand-in's folder, and the folder of the variant that lacks the export.
    static std::filesystem::path folder() { return buildPath("dialog_standin"); }
    static std::filesystem::path folderWithout(const std::string& name) {
        return folder() / ("without_" + name);
    }

    // Opens the stand-in in the folder; the program's own loading of it finds the same library,
    // which stays loaded as long as this object holds it.
    explicit DialogLibraryStandIn(const std::filesystem::path& folder)
        : library_(folder / "libtavelon_ui.so")
        , record_(library_.function<Record>("tavelon_standin_record"))
        , script_(library_.function<Script>("tavelon_standin_script")) {
        script_(nullptr, nullptr);
    }
    ~DialogLibraryStandIn() {
        if (library_.loaded())
            script_(nullptr, nullptr);
    }
    DialogLibraryStandIn(const DialogLibraryStandIn&) = delete;
    DialogLibraryStandIn& operator=(const DialogLibraryStandIn&) = delete;

    // Every call since the stand-in was opened or reset, in order.
    std::vector<std::string> calls() const {
        std::string text(record_(nullptr, 0), '\0');
        record_(text.data(), text.size() + 1);
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    void script(const std::string& name, const std::string& answer) {
        script_(name.c_str(), answer.c_str());
    }
    void forget(const std::string& name) { script_(name.c_str(), nullptr); }
    // Forgets the record and every answer.
    void reset() { script_(nullptr, nullptr); }
    // Each call is appended to the file as it is made, and "unloaded" when the library goes:
    // what survives the library.
    void journalTo(const std::filesystem::path& file) { script_("journal", file.c_str()); }

    // The address of an export of the stand-in, null when this variant lacks it.
    void* address(const std::string& name) const { return library_.findSymbol(name); }

    // Lets go of the library, so that the program's unloading is the last.
    void release() { library_.unload(); }

private:
    using Record = std::size_t (*)(char*, std::size_t);
    using Script = void (*)(const char*, const char*);

    platform::DynamicLibrary library_;
    Record record_;
    Script script_;
};

} // namespace tavelon::test
