#pragma once

// Which lines the debug log takes in. The lines written for each item of a long operation (every
// asset of a depreciation run, every row of a report, every lookup of a collection item or read
// of a setting) can make up nearly all of a large register's log and much of the operation's
// time, and push the logs of earlier runs out: they make the detailed level, left out by
// default while every other line is still written. They are written when the environment
// variable TAVELON_DEBUG_LOG is "items" when the switch is first read, or the switch is turned
// on (the program does so for the setting Other/DetailedLog).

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
