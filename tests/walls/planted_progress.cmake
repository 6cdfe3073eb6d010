# cmake -DWORK=<folder> -DCHECK=<check_banned.cmake> -DWALL=<wall> -P planted_progress.cmake
# A tree with the toolkit's progress windows planted in the product's folders, and the one
# progress window behind the sink with look-alikes beside them: the check must fail and name
# every planted file, and nothing else. (No entry holds a semicolon, which would split it.)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/planted_tree.cmake)
set(planted
    "ui/transfer/run.cpp|    wxProgressDialog progress(title, message, 100, parent)"
    "main/accounting/steps.cpp|    auto bar = std::make_unique<wxGenericProgressDialog>(title, text)"
    "platform/wx/bar.cpp|    wxProgressDialog progress(title, message)")
set(kept
    "ui/windows/progress.cpp|class ProgressDialog : public wxProgressDialog {"
    "ui/windows/progress.h|class wxProgressDialog"
    "ui/grids/reading.cpp|    platform::ProgressSink::current().begin(title, message, rows, true)"
    "main/register/comment.cpp|// no wxProgressDialog here: the sink shows it")
check_planted_tree("progress windows outside the sink's" "void f() {\n" "\;\n}\n")
