# cmake -DWORK=<folder> -DCHECK=<check_banned.cmake> -DWALL=<wall> -P planted_yields.cmake
# A tree with each kind of nested loop planted outside platform/wx and one inside it: the check
# must fail and name every planted call outside, and nothing else.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/planted_tree.cmake)
set(planted
    "ui/core/after_text.cpp|log(\"done\"), wxYield()"
    "ui/reports/turns.cpp|wxTheApp->Yield(true)"
    "Kestrel/KestrelBase/turns.h|loop->YieldFor(wxEVT_CATEGORY_UI)"
    "main/register/turns.cpp|wxSafeYield()"
    "platform/turns.cpp|    wxYield ()"
    "Kestrel/KestrelBase/pump.cpp|    app->ProcessPendingEvents()"
    "main/register/idle.cpp|wxTheApp->ProcessIdle()"
    "ui/core/dispatch.cpp|while (loop->Pending()) loop->Dispatch()")
set(kept
    "ui/core/logged.cpp|log(\"wxYield() would nest here\")"
    "main/register/trailing.cpp|refresh() // not wxSafeYield()"
    "Kestrel/KestrelBase/block.cpp|/* wxYield() */ refresh()"
    "ui/core/block_line.cpp| * wxTheApp->Yield(true) would nest"
    "platform/wx/turns.cpp|wxTheApp->Yield(true)"
    "ui/core/named.cpp|bool yielded = IsYielding()"
    "platform/wx/pump.cpp|wxTheApp->ProcessPendingEvents()"
    "ui/core/pending.cpp|bool fetched = query.fetchPending()")
check_planted_tree("nested loops outside platform/wx" "void f() {\n" "\n}\n")
