# cmake -DWORK=<folder> -DCHECK=<check_banned.cmake> -DWALL=<wall> -P planted_threads.cmake
# A tree with each way of starting a thread planted in the product's folders (also in platform/
# beside the files allowed), and the allowed places, a thread's id, the dispatch's own async and
# texts beside them: the check must fail and name every planted file, and nothing else. (No entry
# holds a semicolon, which would split it.)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/planted_tree.cmake)
set(planted
    "ui/transfer/reader.cpp|    std::thread reader([this] { read() })"
    "main/register/later.cpp|    worker_ = std::thread(&Later::run, this)"
    "Kestrel/KestrelBase/joined.h|    std::jthread flusher_"
    "main/accounting/sums.cpp|    auto sums = std::async(std::launch::async, [] { return 1 })"
    "engine/posix.cpp|    pthread_create(&thread, nullptr, run, nullptr)"
    "ui/ports/poll.cpp|class Poller : public wxThread {"
    "ui/reports/glib.cpp|    g_thread_new(\"page\", run, data)"
    "platform/other.cpp|    std::thread([] {}).detach()"
    "platform/wx/posted.cpp|    std::thread waiter(wait)")
set(kept
    "platform/dispatch.h|        task.thread_ = std::thread([state] { run(state) })"
    "platform/process.cpp|    std::thread([program] { program.wait() }).detach()"
    "Kestrel/KestrelBase/idebug.cpp|    std::thread thread"
    "ui/core/main_only.cpp|    const std::thread::id main = std::this_thread::get_id()"
    "ui/grids/count.cpp|    task_ = platform::dispatch::async([] { return count() })"
    "main/register/include.cpp|#include <thread>"
    "ui/core/text.cpp|    log(\"no std::thread here\")"
    "main/register/comment.cpp|// never std::async: the dispatch posts the result back"
    "ui/core/main_check.cpp|    if (!wxThread::IsMain()) return")
check_planted_tree("threads started outside the dispatch" "void f() {\n" "\;\n}\n")
