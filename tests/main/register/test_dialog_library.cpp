// Binding the dialog library against the recording stand-in: the complete one, one variant per
// missing export, a folder without the file, and a library that refuses to start.

#include "main/register/dialog_library.h"
#include "platform/prompter.h"
#include "tavelon/test/dialog_library_standin.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tavelon::assets;
using tavelon::platform::DynamicLibrary;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::test::DialogLibraryStandIn;
using tavelon::test::TemporaryFolder;

namespace {

// The binding order the program relies on.
const std::vector<std::string> kBindingOrder = {
    "init_wx",
    "close_wx",
    "check_updates",
    "show_about_dialog",
    "show_add_item_dialog",
    "show_edit_item_dialog",
    "depreciation",
    "create_user_manager",
    "set_user_manager_parent",
    "delete_user_manager",
    "login_dialog",
    "user_manager_dialog",
    "access_manager_dialog",
    "register_access_manager_object",
    "unregister_access_manager_object",
    "check_object_access",
    "communication_dialog",
    "settings_dialog",
    "export_import_dialog",
    "report_dialog_html",
    "report_dialog_html_file",
    "print_documents",
    "document_dialog",
    "report_dialog_sql",
    "convert_utf8_to_local",
    "label_dialog",
    "create_progress_dialog",
    "set_progress_dialog_size",
    "update_progress_dialog",
    "delete_progress_dialog",
    "inventory_report_dialog",
    "differences_report_dialog",
};

// Looks names up as the program does and remembers which it asked for.
struct WatchedLookup {
    // Names in the order they were asked for, including one that was not found.
    std::vector<std::string> asked;
    // The returned function keeps a pointer to this object, so the object must outlive the binding
    // that uses it.
    DialogFunctionLookup lookup() {
        return [this](const DynamicLibrary& library, const std::string& name) {
            // Recorded before the search, so a missing export still appears, as the last name.
            asked.push_back(name);
            return library.findSymbol(name);
        };
    }
};

std::vector<void*> entries(const DialogLibraryFunctions& table) {
    std::vector<void*> out;
    forEachDialogFunction(table, [&](const char*, auto entry) {
        out.push_back(reinterpret_cast<void*>(entry));
        return true;
    });
    return out;
}

// Empty means both that no entry is set and that no library is held; a table with cleared entries
// but a loaded library does not count.
bool emptyTable(const DialogLibraryFunctions& table) {
    for (void* entry : entries(table))
        if (entry)
            return false;
    return !table.library.loaded();
}

// Questions get a prefix, so a question shown where a plain message is expected fails the
// comparison.
std::vector<std::string> messages(const RecordingPrompter& prompter) {
    std::vector<std::string> out;
    for (const auto& call : prompter.calls())
        out.push_back((call.isQuestion ? "question: " : "") + call.text);
    return out;
}

// Whether the process still has the library loaded (without loading it).
bool stillLoaded(const std::filesystem::path& file) {
    // RTLD_NOLOAD gives a handle only if the library is already loaded, but that handle also
    // counts as a hold. Without the dlclose below, the check itself would keep the library in the
    // process.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}

// A file that cannot be opened gives an empty list, which then fails the comparison with the
// expected calls.
std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Looks at the program's shared table, so a test that binds that table has to unbind it again
// before it ends.
TEST(DialogLibraryTable, IsEmptyBeforeBindingAndListsTheBindingOrder) {
    EXPECT_TRUE(emptyTable(DialogLibrary));
    std::vector<std::string> names;
    forEachDialogFunction(DialogLibrary, [&](const char* name, auto&) {
        names.push_back(name);
        return true;
    });
    EXPECT_EQ(names, kBindingOrder);
    // Ties the declared count to the entries really visited, 32 at present, so a function added to
    // one and not the other is noticed.
    EXPECT_EQ(static_cast<int>(names.size()), dialogFunctionCount);
}

class MissingExport : public testing::TestWithParam<std::string> {};

TEST_P(MissingExport, IsRefusedByNameBeforeAnythingIsCalled) {
    const std::string missing = GetParam();
    const std::filesystem::path folder = DialogLibraryStandIn::folderWithout(missing);
    DialogLibraryStandIn standIn(folder);
    // Checks the premise first: if the variant still had the export, a refusal would prove nothing
    // about it.
    ASSERT_EQ(standIn.address(missing), nullptr) << "the variant still exports " << missing;
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    WatchedLookup watched;

    DialogLibraryFunctions table;
    EXPECT_FALSE(bindDialogLibrary(table, folder, watched.lookup()));

    EXPECT_EQ(messages(prompter),
              std::vector<std::string>{"problem ze znalezieniem wymaganej funkcji \"" + missing +
                                       "\" w libtavelon_ui.so"});
    // Not even init_wx has run. With the last name missing, all the others were found by then,
    // which shows that the library is started only after the whole search.
    EXPECT_TRUE(standIn.calls().empty());
    // Every name up to the missing one, and none after it.
    const auto end = std::find(kBindingOrder.begin(), kBindingOrder.end(), missing);
    // Fatal, because end + 1 below would step past the end of the list.
    ASSERT_NE(end, kBindingOrder.end());
    // The range includes the missing name itself: for "check_updates", the third, exactly three
    // names are expected.
    EXPECT_EQ(watched.asked, std::vector<std::string>(kBindingOrder.begin(), end + 1));
    EXPECT_TRUE(emptyTable(table));

    // The binding kept no hold on the library.
    standIn.release();
    EXPECT_FALSE(stillLoaded(folder / "libtavelon_ui.so"));
}

INSTANTIATE_TEST_SUITE_P(EachBoundExport, MissingExport, testing::ValuesIn(kBindingOrder),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // The export names can serve as test names because they consist of
                             // letters, digits and underscores only.
                             return info.param;
                         });

TEST(MissingExportExamples, LaterNamesAreNeverAskedFor) {
    // The examples the program's users met: a library of an older build.
    for (const auto& [missing, neverAsked] : std::vector<std::pair<std::string, std::string>>{
             {"delete_progress_dialog", "inventory_report_dialog"},
             {"delete_progress_dialog", "differences_report_dialog"},
             {"convert_utf8_to_local", "label_dialog"}}) {
        SCOPED_TRACE(missing);
        DialogLibraryStandIn standIn(DialogLibraryStandIn::folderWithout(missing));
        RecordingPrompter prompter;
        ScopedPrompter installed(prompter);
        WatchedLookup watched;
        DialogLibraryFunctions table;
        EXPECT_FALSE(bindDialogLibrary(table, DialogLibraryStandIn::folderWithout(missing),
                                       watched.lookup()));
        EXPECT_EQ(std::count(watched.asked.begin(), watched.asked.end(), neverAsked), 0);
        // The search ended on the missing name. For "delete_progress_dialog", the 30th, the 31st
        // and 32nd were not reached.
        EXPECT_EQ(watched.asked.back(), missing);
    }
}

TEST(DialogLibraryBinding, MissingFileIsReportedAndNothingIsLookedUp) {
    const TemporaryFolder empty("tavelon-nolibrary");
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    WatchedLookup watched;
    DialogLibraryFunctions table;

    EXPECT_FALSE(bindDialogLibrary(table, empty.path(), watched.lookup()));

    EXPECT_EQ(messages(prompter),
              std::vector<std::string>{"problem z zaladowaniem libtavelon_ui.so"});
    // Loading comes before any lookup, so without a file no name is asked for.
    EXPECT_TRUE(watched.asked.empty());
    EXPECT_TRUE(emptyTable(table));
}

TEST(DialogLibraryBinding, LibraryInTheWorkingFolderIsNotTaken) {
    // Only the given folder counts: the working folder holds a good library, the folder none.
    const TemporaryFolder empty("tavelon-nolibrary");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(DialogLibraryStandIn::folder());
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    DialogLibraryFunctions table;
    // The result is kept and checked only after the folder has been restored.
    const bool bound = bindDialogLibrary(table, empty.path());
    std::filesystem::current_path(before);
    EXPECT_FALSE(bound);
    EXPECT_EQ(messages(prompter),
              std::vector<std::string>{"problem z zaladowaniem libtavelon_ui.so"});
}

TEST(DialogLibraryBinding, LibraryThatFailsToStartGivesFalseWithoutAMessage) {
    DialogLibraryStandIn standIn(DialogLibraryStandIn::folder());
    // Set before binding because bindDialogLibrary calls init_wx itself; the answer 0 means the
    // start failed.
    standIn.script("init_wx", "0");
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    DialogLibraryFunctions table;

    EXPECT_FALSE(bindDialogLibrary(table, DialogLibraryStandIn::folder()));

    EXPECT_TRUE(prompter.calls().empty());
    EXPECT_EQ(standIn.calls(), std::vector<std::string>{"init_wx()"});
    // The library has its start to undo: it stays bound until it is unbound.
    EXPECT_TRUE(table.library.loaded());
    // close_wx is called although the start failed, so a caller that gets false still has to
    // unbind the table.
    unbindDialogLibrary(table);
    EXPECT_EQ(standIn.calls(), (std::vector<std::string>{"init_wx()", "close_wx()"}));
    EXPECT_TRUE(emptyTable(table));
}

TEST(DialogLibraryBinding, CompleteLibraryIsBoundInOrderAndCalledWithTextIntact) {
    DialogLibraryStandIn standIn(DialogLibraryStandIn::folder());
    standIn.script("show_edit_item_dialog", "14");
    // The first line is the return value, the next two fill the user and password buffers. The
    // letters take several bytes in UTF-8, so a wrong conversion or a cut would show.
    standIn.script("login_dialog", "1\nŁucja Żółć\nzażółć");
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    DialogLibraryFunctions table;

    ASSERT_TRUE(bindDialogLibrary(table, DialogLibraryStandIn::folder()));
    EXPECT_TRUE(prompter.calls().empty());

    std::vector<void*> expected;
    for (const std::string& name : kBindingOrder)
        expected.push_back(standIn.address(name));
    EXPECT_EQ(std::count(expected.begin(), expected.end(), nullptr), 0);
    // Compared place by place, so two entries of the same type bound to each other's functions are
    // caught, which the compiler could not do.
    EXPECT_EQ(entries(table), expected);

    table.report_dialog_html("<p>Łódź</p>", 1);
    EXPECT_EQ(table.show_edit_item_dialog(), 14);
    // Filled beforehand, so a buffer the library leaves untouched is not mistaken for a result.
    char user[loginBufferSize] = "x", password[loginBufferSize] = "x";
    EXPECT_EQ(table.login_dialog(user, password), 1);
    EXPECT_STREQ(user, "Łucja Żółć");
    EXPECT_STREQ(password, "zażółć");
    EXPECT_EQ(standIn.calls(), (std::vector<std::string>{
                                   "init_wx()",
                                   "report_dialog_html(\"<p>Łódź</p>\", 1)",
                                   "show_edit_item_dialog()",
                                   "login_dialog(buffer, buffer)",
                               }));
    unbindDialogLibrary(table);
}

TEST(DialogLibraryBinding, UnbindingClosesTheLibraryOnceThenUnloadsIt) {
    const TemporaryFolder folder("tavelon-journal");
    // The calls go to a file because the library is unloaded before they are read, and the last
    // entry is made by the unloading itself.
    const std::filesystem::path journal = folder / "calls";
    const std::filesystem::path file = DialogLibraryStandIn::folder() / "libtavelon_ui.so";
    DialogLibraryFunctions table;
    {
        DialogLibraryStandIn standIn(DialogLibraryStandIn::folder());
        standIn.journalTo(journal);
        ASSERT_TRUE(bindDialogLibrary(table, DialogLibraryStandIn::folder()));
        // From here on the program's hold is the only one.
        standIn.release();
    }
    // Fatal, because the next line calls into the library: with it unloaded, the entry would point
    // at nothing.
    ASSERT_TRUE(stillLoaded(file));
    table.show_about_dialog();

    unbindDialogLibrary(table);

    // The order matters: close_wx has to run while its code is still loaded.
    EXPECT_EQ(lines(journal), (std::vector<std::string>{"init_wx()", "show_about_dialog()",
                                                        "close_wx()", "unloaded"}));
    EXPECT_FALSE(stillLoaded(file));
    EXPECT_TRUE(emptyTable(table));

    // A second unbinding finds nothing to close.
    unbindDialogLibrary(table);
    // Still the four lines from before: the first unbinding emptied the table, so close_wx is not
    // called again.
    EXPECT_EQ(lines(journal).size(), 4u);
}

TEST(DialogLibraryBinding, TheProgramsTableIsBoundThroughTheSameCode) {
    DialogLibraryStandIn standIn(DialogLibraryStandIn::folder());
    standIn.script("show_add_item_dialog", "3");
    ASSERT_TRUE(bindDialogLibrary(DialogLibrary, DialogLibraryStandIn::folder()));
    EXPECT_EQ(DialogLibrary.show_add_item_dialog(), 3);
    // Leaves the shared table empty for the other tests in the process, such as the one that
    // expects it empty before binding.
    unbindDialogLibrary(DialogLibrary);
    EXPECT_TRUE(emptyTable(DialogLibrary));
    EXPECT_EQ(standIn.calls(),
              (std::vector<std::string>{"init_wx()", "show_add_item_dialog()", "close_wx()"}));
}

// What the progress functions of a hand-made table were asked; the library answers an abort
// from the value 3 on.
std::vector<std::string> progressCalls;

// The table holds plain function pointers, which can carry no state, so these recorders write to
// the list shared above.
void recordCreate(const char* title, const char* message, int maximum) {
    progressCalls.push_back("create " + std::string(title) + "|" + message + "|" +
                            std::to_string(maximum));
}
void recordSize(int width, int height) {
    progressCalls.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
}
// 1 lets the run go on and 0 aborts it: a value of 1 gives 1, a value of 4 gives 0.
int recordUpdate(int value, const char* message) {
    progressCalls.push_back("update " + std::to_string(value) + " " + message);
    return value < 3 ? 1 : 0;
}
void recordDelete() {
    progressCalls.push_back("delete");
}

// The program's runs reach the library's progress window through the table: a value past the
// maximum is sent as the maximum, an abort is answered on every later update without asking
// the library again, and the dialog is deleted once. Without the functions nothing is shown and
// nothing aborts.
TEST(LibraryProgress, AnAbortStaysAndTheDialogIsDeletedOnce) {
    // The list is shared by the process and may hold entries from an earlier run of this test.
    progressCalls.clear();
    DialogLibraryFunctions table;
    // Only the four progress functions are set and no library is loaded, so the dialog must work
    // from these entries alone.
    table.create_progress_dialog = &recordCreate;
    table.set_progress_dialog_size = &recordSize;
    table.update_progress_dialog = &recordUpdate;
    table.delete_progress_dialog = &recordDelete;
    {
        // The block ends the dialog's life before the list is compared, so the delete is already
        // in it.
        ScopedProgressDialog progress(table, "Wyliczanie amortyzacji", 4);
        EXPECT_TRUE(progress.update(1, "pierwszy"));
        // 7 is past the maximum of 4 and is sent as 4, to which recordUpdate answers 0, the abort.
        EXPECT_FALSE(progress.update(7, "za daleko"));
        // recordUpdate would answer 1 for the value 2, so the false here can come only from the
        // remembered abort; the list below has no entry for this call.
        EXPECT_FALSE(progress.update(2, "po przerwaniu"));
    }
    // The size is sent by the dialog itself right after creation, and the message between the bars
    // is empty because none was given.
    EXPECT_EQ(progressCalls,
              (std::vector<std::string>{"create Wyliczanie amortyzacji||4", "size 320x150",
                                        "update 1 pierwszy", "update 4 za daleko", "delete"}));

    // A table with no functions set: updates must answer true, so that a run without the library
    // goes on to its end.
    const DialogLibraryFunctions none;
    ScopedProgressDialog silent(none, "Wyliczanie amortyzacji", 2);
    EXPECT_TRUE(silent.update(1, ""));
    EXPECT_TRUE(silent.update(2, ""));
}

} // namespace
