# The one table of what the product's sources may not name, wall by wall: each entry the pattern
# found, what to use instead, the folders read and the places allowed (see source_check.cmake).
# The tests and the benchmark program, which drive the insides, are not read. A new wall needs
# its test in tests/walls/CMakeLists.txt (made from this table) and its planted faults in
# tests/walls/planted_<wall>.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/source_check.cmake)

# Every message the program shows goes through the prompter, which writes it into the debug log,
# bounds its box by the screen and lets the tests answer it. The toolkit's box behind every
# prompter, and the framework's box of the prompter the program installs, may name the boxes;
# the message box's caption string and the boxes' common base only name them.
tavelon_wall(boxes PROBE every_box)
tavelon_ban(boxes
    FOUND "a message box outside the prompter"
    PATTERN "(^|[^A-Za-z0-9_])(wxMessageBox|wxMessageDialog|wxRichMessageDialog|wxGenericMessageDialog)([^A-Za-z0-9_]|$)"
    INSTEAD "Prompter::current().message or question (platform/prompter.h)"
    FOLDERS Kestrel main ui platform engine
    ALLOWED "platform/wx/wx_prompter.h" "platform/wx/wx_prompter.cpp"
            "Kestrel/KestrelSqlGui/ASMessageBox.h" "Kestrel/KestrelSqlGui/ASMessageBox.cpp"
            "Kestrel/KestrelSqlGui/ASMessageBoxFormUnit.h"
            "Kestrel/KestrelSqlGui/ASMessageBoxFormUnit.cpp"
            "Kestrel/KestrelSqlGui/ASMessageBoxPrompter.h"
            "Kestrel/KestrelSqlGui/ASMessageBoxPrompter.cpp")

# Every question the user answers goes through the prompter too: the tests answer it there, and
# the debug log keeps what was asked and answered. Only the wx prompter shows the toolkit's input
# boxes.
tavelon_wall(inputs PROBE every_input)
tavelon_ban(inputs
    FOUND "a text box outside the prompter"
    PATTERN "(^|[^A-Za-z0-9_])(wxGetTextFromUser|wxTextEntryDialog|wxGetPasswordFromUser|wxPasswordEntryDialog|wxGetNumberFromUser|wxNumberEntryDialog)([^A-Za-z0-9_]|$)"
    INSTEAD "Prompter::current().askText (platform/prompter.h)"
    FOLDERS Kestrel main ui platform engine
    ALLOWED "platform/wx/wx_prompter.cpp")
tavelon_ban(inputs
    FOUND "a choice box outside the prompter"
    PATTERN "(^|[^A-Za-z0-9_])(wxGetSingleChoice(Index|Data)?|wxSingleChoiceDialog|wxMultiChoiceDialog|wxGetSelectedChoices)([^A-Za-z0-9_]|$)"
    INSTEAD "Prompter::current().askChoice (platform/prompter.h)"
    FOLDERS Kestrel main ui platform engine
    ALLOWED "platform/wx/wx_prompter.cpp")
tavelon_ban(inputs
    FOUND "a font box outside the prompter"
    PATTERN "(^|[^A-Za-z0-9_])(wxFontDialog|wxGetFontFromUser)([^A-Za-z0-9_]|$)"
    INSTEAD "Prompter::current().askFont (platform/prompter.h)"
    FOLDERS Kestrel main ui platform engine
    ALLOWED "platform/wx/wx_prompter.cpp")

# A long run shows how far it has come through the progress sink, which logic calls without a
# window; the library's one progress window stands behind it.
tavelon_wall(progress PROBE every_progress_window)
tavelon_ban(progress
    FOUND "a progress window outside the one behind the progress sink"
    PATTERN "(^|[^A-Za-z0-9_])(wxProgressDialog|wxGenericProgressDialog)([^A-Za-z0-9_]|$)"
    INSTEAD "the progress sink (platform/progress.h)"
    FOLDERS Kestrel main ui platform engine
    ALLOWED "ui/windows/progress.h" "ui/windows/progress.cpp")

# Work off the window thread runs as a task of the dispatch, whose result reaches the window
# thread and whose owner waits for it. The places below start a thread of their own that is no
# such task: the dispatch itself, the single instance's door, a process's waiter, the ODBC
# chunk writer and the debug log's flusher, which runs before any window thread exists.
tavelon_wall(threads PROBE every_thread)
tavelon_ban(threads
    FOUND "a thread started outside the dispatch"
    PATTERN "(^|[^A-Za-z0-9_])(std::j?thread([^A-Za-z0-9_:]|$)|std::async[ \t]*[(<]|pthread_create[ \t]*\\(|(wxThread|wxThreadHelper)([^A-Za-z0-9_:]|$)|g_thread_(try_)?new[ \t]*\\()"
    INSTEAD "platform::dispatch::async (platform/dispatch.h)"
    FOLDERS Kestrel main ui platform engine
    ALLOWED "platform/dispatch.h" "platform/instance_door.h" "platform/instance_door.cpp"
            "platform/process.cpp" "platform/odbc/chunk_writer.h"
            "Kestrel/KestrelBase/idebug.cpp")

# Only platform/wx turns a nested event loop (Yield, YieldFor, SafeYield) or runs the toolkit's
# queued events by hand (ProcessPendingEvents, ProcessIdle, a loop's Dispatch or Pending), where
# the toolkit needs a pass of its own: anywhere else a handler run inside the nested loop may
# start the same work again, or wait in a yield within a yield, which does nothing.
tavelon_wall(yields PROBE every_yield)
tavelon_ban(yields
    FOUND "a nested event loop outside platform/wx"
    PATTERN "(^|[^A-Za-z0-9_])((wx)?(Safe)?Yield(For)?|ProcessPendingEvents|ProcessIdle)[ \t]*\\(|(\\.|->)(Dispatch|Pending)[ \t]*\\([ \t]*\\)"
    INSTEAD "a step posted to the window thread (platform/dispatch.h) or platform/wx/loop_turning.h"
    FOLDERS Kestrel main ui platform
    ALLOWED "platform/wx/")

# Every dialog of both editions stands on the dialog base, which holds a shown dialog's size,
# fits it to its content, centres it, takes Escape and puts the tool tips under it away: a class
# deriving from the toolkit's dialog itself, or an event table chained to it, would have none of
# that. The pattern is a base list naming the toolkit's dialog (its own line or after another
# base), or an event table whose base is it.
tavelon_wall(dialogs PROBE every_dialog)
tavelon_ban(dialogs
    FOUND "a dialog not on the dialog base"
    PATTERN "(:|,)[ \t]*((public|protected|private)[ \t]+)?(virtual[ \t]+)?wxDialog[ \t]*([{,]|$)|EVENT_TABLE[ \t]*\\([^,]+,[ \t]*wxDialog[ \t]*\\)"
    INSTEAD "platform::DialogBase (platform/wx/dialog_base.h)"
    FOLDERS Kestrel main ui)

# The dialog base gives a dialog its first focus when it is shown: on the control the dialog
# named with setInitialFocus, else on its first input. A dialog that moves the focus itself while
# it opens fights the base and the window manager's activation. The moves allowed are each a
# move the user's own step asks for once the window stands: a tool bar's letter moving among its
# buttons and a rebuilt button keeping the focus; a refused field taking the focus back (the
# property forms, the guarded and restricted entries, the filter, the accounting form's period);
# Enter moving to the next row; a click on a list's item handing the name to the edit line; the
# grid taking the keys after an operation; the login's next step; the host's window given its
# focus back after the library's window; the toolkit's progress window, which is no dialog on
# the base.
tavelon_wall(focus PROBE every_move)
tavelon_ban(focus
    FOUND "the focus moved outside the dialog base's first focus"
    PATTERN "(^|[^A-Za-z0-9_])(SetFocus|gtk_widget_grab_focus)[ \t]*\\("
    INSTEAD "setInitialFocus on the dialog base (platform/wx/dialog_base.h)"
    FOLDERS Kestrel main ui
    ALLOWED "Kestrel/KestrelSqlGui/ASToolbarButton.cpp|^(chosen\\.)?face_->SetFocus\\(\\)"
            "Kestrel/KestrelSqlGui/PropertiesDialogFormUnit.cpp|^(text|field)->SetFocus\\(\\)"
            "Kestrel/KestrelSqlGui/ASRestrictedEdit.cpp|^SetFocus\\(\\)"
            "Kestrel/KestrelSqlGui/SelectItemFormUnit.cpp|^Edit->SetFocus\\(\\)"
            "Kestrel/KestrelSqlGui/idbgrid.cpp|^GetGridWindow\\(\\)->SetFocus\\(\\)"
            "ui/widgets/properties_dialog_window.cpp|->SetFocus\\(\\)"
            "ui/widgets/restricted_text_ctrl.cpp|^SetFocus\\(\\)"
            "ui/grids/filter_dialog.cpp|^field->SetFocus\\(\\)"
            "main/accounting/calcs_dialog.cpp|^picker->SetFocus\\(\\)"
            "ui/users/login_dialog.cpp|^first->SetFocus\\(\\)"
            "ui/windows/host_window.cpp|^(focus|window)->SetFocus\\(\\)"
            "ui/windows/progress.cpp|^dialog_->SetFocus\\(\\)")

# Every file the program or a script writes for the user goes through the one writer: a
# temporary name beside the file, synced, renamed when whole, the earlier file's owner, group,
# mode and attributes kept. A file opened for writing anywhere else (a stream, fopen for writing,
# open with a writing flag, a temporary-file call or one of the toolkit's writers) is refused;
# the places allowed write what is no user's file, each named with the mark its lines carry: the
# writer itself, the debug log, the receive journal (opened once, new, appended record by
# record), the single-instance lock (no content), the ports (devices), the scripts' append (adds
# where the file stands), the report page in its scratch folder (new, in the runtime folder) and
# a scripted report's spool (a file with no name in the runtime folder, gone with its
# descriptor).
# One alternative a line; the pattern holds a ";", so it is joined as one string, not a list.
string(CONCAT writing
    "(^|[^A-Za-z_:])(std::)?o?fstream[ \t]*[({a-z_]"
    "|fopen[ \t]*\\([^;]*\"[^\"]*[wa+][^\"]*\""
    "|freopen[ \t]*\\("
    "|O_(WRONLY|RDWR|CREAT|TRUNC|APPEND|TMPFILE)"
    "|(^|[^A-Za-z_])(mkstemps?|mkostemps?|creat|tmpfile)[ \t]*\\("
    "|wxFile::(write|write_append|write_excl)"
    "|wxF?FileOutputStream|wxTempF?File|wxFFile[ \t]+[a-z_]"
    "|->SaveFile[ \t]*\\(|\\.SaveFile[ \t]*\\(")
tavelon_wall(writers PROBE every_writer)
tavelon_ban(writers
    FOUND "a file opened for writing outside the one writer"
    PATTERN "${writing}"
    INSTEAD "the file writer (platform/replacing_file.h)"
    FOLDERS Kestrel main ui platform engine
    ALLOWED "platform/replacing_file.cpp"
            "Kestrel/KestrelBase/idebug.cpp|O_NOFOLLOW"
            "ui/stocktaking/receive_journal.cpp|O_EXCL"
            "platform/instance_lock.cpp|O_NOFOLLOW"
            "ui/ports/communicator.cpp|isCom"
            "engine/ext_file.cpp|O_CREAT \\| O_APPEND,|\\(flags & O_CREAT\\)"
            "main/accounting/report_page.cpp|O_EXCL"
            "ui/reports/spooled_page.cpp|O_TMPFILE")
