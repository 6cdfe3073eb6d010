# cmake -DWORK=<folder> -DCHECK=<check_banned.cmake> -DWALL=<wall> -P planted_writers.cmake
# A tree with each way of opening a file for writing planted in the product's folders, the
# allowed places writing what they may beside them, and reads and comments that only name a
# writer: the check must fail and name every planted file, and nothing else. (No entry holds a
# semicolon, which would split it.)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/planted_tree.cmake)
set(planted
    "ui/grids/after.cpp|    log(\"saved\"), std::ofstream out(path)"
    "ui/transfer/csv.cpp|    std::ofstream out(path, std::ios::binary)"
    "main/register/notes.cpp|    FILE* f = std::fopen(name.c_str(), \"wb\")"
    "Kestrel/KestrelBase/ini.cpp|    FILE* f = fopen(name, \"a\")"
    "engine/ext_string.cpp|        openBeneath(text, O_WRONLY | O_CREAT | O_TRUNC, 0600))"
    "platform/settings.cpp|    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644)"
    "main/accounting/report_page.cpp|    const int fd = ::mkstemps(path.data(), 5)"
    "ui/labels/sheet.cpp|    wxFileOutputStream out(path)"
    "ui/reports/save.cpp|    file.Open(path, wxFile::write)"
    "ui/core/picture.cpp|    image.SaveFile(path, wxBITMAP_TYPE_PNG)"
    "ui/grids/temp.cpp|    wxTempFile temp(path)"
    "platform/scratch.cpp|    std::FILE* spill = std::tmpfile()")
set(kept
    "ui/core/notes.cpp|    note(\"no std::ofstream out(path) here\") // nor O_TRUNC"
    "platform/replacing_file.cpp|    fd = ::mkostemp(name.data(), O_CLOEXEC)"
    "Kestrel/KestrelBase/idebug.cpp|    ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600)"
    "engine/ext_file.cpp|    FileDescriptor file(openBeneath(text, O_WRONLY | O_CREAT | O_APPEND, 0600))"
    "ui/transfer/reader.cpp|    std::FILE* file = std::fopen(toUtf8(path).c_str(), \"rb\")"
    "ui/dialogs/reader.cpp|    std::ifstream in(path, std::ios::binary)"
    "ui/core/reader.cpp|        opened = file.Open(path, wxFile::read)"
    "platform/comment.cpp|// never std::ofstream, never O_TRUNC"
    "main/register/include.cpp|#include <fstream>")
check_planted_tree("files opened for writing" "void f() {\n" "\;\n}\n")
