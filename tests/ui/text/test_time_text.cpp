// The time entry's text: written as "HH:MM:SS", read back from what a user types.
#include "ui/text/time_text.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavelon::ui;

namespace {

TEST(TimeText, WritesHoursMinutesAndSecondsWithTwoDigitsEach) {
    EXPECT_EQ(timeText(wxDateTime(9, 5, 7)), "09:05:07");
    EXPECT_EQ(timeText(wxDateTime(23, 59, 59)), "23:59:59");
    EXPECT_EQ(timeText(wxDateTime(0, 0, 0)), "00:00:00");
    // A default-constructed wxDateTime is invalid. It is written as an empty text, not as
    // midnight, so 00:00:00 stays distinct from having no time at all.
    EXPECT_EQ(timeText(wxDateTime()), "");
}

struct ReadCase {
    const char* text;
    bool valid;
    int hour, minute, second;
};

TEST(TimeText, ReadsHoursMinutesAndSecondsOrGivesAnInvalidValue) {
    // Missing parts count as zero: "7" is 07:00:00 and "7:5" is 07:05:00. A colon needs digits on
    // both sides and a part takes at most two of them, so "1230" and "123:00" are refused although
    // they hold nothing but digits and colons.
    const std::vector<ReadCase> cases = {
        {"12:30", true, 12, 30, 0},
        {"12:30:15", true, 12, 30, 15},
        {"7", true, 7, 0, 0},
        {"7:5", true, 7, 5, 0},
        {"23:59:59", true, 23, 59, 59},
        {"00:00", true, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"24:00", false, 0, 0, 0},
        {"12:60", false, 0, 0, 0},
        {"12:30:60", false, 0, 0, 0},
        {"1230", false, 0, 0, 0},
        {"12::30", false, 0, 0, 0},
        {":30", false, 0, 0, 0},
        {"12:", false, 0, 0, 0},
        {"12:30:00:00", false, 0, 0, 0},
        {"123:00", false, 0, 0, 0},
        {"12:3a", false, 0, 0, 0},
        {"noon", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const wxDateTime time = parseTimeText(c.text);
        // The getters below need a valid date, so a wrong validity ends the test here instead of
        // letting them run on an invalid value.
        ASSERT_EQ(time.IsValid(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(time.GetHour(), c.hour);
        EXPECT_EQ(time.GetMinute(), c.minute);
        EXPECT_EQ(time.GetSecond(), c.second);
        EXPECT_TRUE(time.IsSameDate(wxDateTime::Today()));
    }
}

} // namespace
