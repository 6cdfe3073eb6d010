#pragma once

// Which lines the debug log takes in. The lines written for each item of a long operation (every
// asset of a depreciation run) can make up nearly all of a large register's log and much of the
// operation's time; they can be left out while every other line is still written. They are
// written unless the environment variable TAVELON_DEBUG_LOG is "steps" when the switch is first
// read, or the switch is turned off.

#include "Kestrel/KestrelBase/idebug.h"

namespace tavelon::kestrel {

bool debugItemLines();
void setDebugItemLines(bool on);

} // namespace tavelon::kestrel

// An item line: its message is not even built when item lines are left out, and it goes through
// the log's buffer.
#define KESTREL_LOG_ITEM(message)                                                                  \
    do {                                                                                           \
        if (::tavelon::kestrel::debugItemLines())                                                  \
            ::tavelon::kestrel::debugLogItem(__FILE__, __LINE__, (message));                       \
    } while (false)
