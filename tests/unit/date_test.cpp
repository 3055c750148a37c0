/*
 * Pins how date texts become UTC milliseconds since 1970 and how a time zone becomes an offset
 * such as +0530. Each text goes through three readers: one gives the full instant, one the
 * midnight of its day and one the milliseconds since that midnight. A text that cannot be read
 * must be refused by all three with the same exception type. The offset tests pair a named zone
 * with a fixed day, because daylight saving time changes the result.
 */
#include <gtest/gtest.h>

#include <date/date.h>
#include <date/tz.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exception.h"
#include "utils/date.h"

namespace tarnelsql::utils {
namespace {

// One text and what the three readers make of it; datetime equals date plus time. For 05:06:07 the
// time is (5 * 3600 + 6 * 60 + 7) * 1000 = 18367000, and 1614816000000 + 18367000 = 1614834367000.
struct literal_case {
    std::string text;
    std::int64_t datetime;
    std::int64_t date;
    std::int64_t time;
};

TEST(date_literals, read_as_utc_milliseconds) {
    // Days before 1970 round down, not towards zero: 1969-12-31 23:00:00 is -3600000, made of the
    // midnight -86400000 and a time of 82800000, which stays positive.
    const std::vector<literal_case> cases = {
        {"2021-03-04 05:06:07", 1614834367000, 1614816000000, 18367000},
        {"2021-03-04", 1614816000000, 1614816000000, 0},
        {"2021-03-04 05:06:07.250", 1614834367250, 1614816000000, 18367250},
        {"2021-03-04 05:06:07 later", 1614834367000, 1614816000000, 18367000},
        {"2021-03-04\t05:06:07", 1614834367000, 1614816000000, 18367000},
        // Hours and minutes, hours alone, and a T between date and time, as MySQL reads them.
        {"2021-03-04 05:06", 1614834360000, 1614816000000, 18360000},
        {"2021-03-04T05:06:07", 1614834367000, 1614816000000, 18367000},
        {"2021-03-04T05:06:07.5", 1614834367500, 1614816000000, 18367500},
        {"2021-03-04T05:06", 1614834360000, 1614816000000, 18360000},
        {"2021-03-04 05", 1614834000000, 1614816000000, 18000000},
        {"2021-03-04 later", 1614816000000, 1614816000000, 0},
        {"2021-03-04 ", 1614816000000, 1614816000000, 0},
        {"2020-02-29", 1582934400000, 1582934400000, 0},
        {"1970-01-01 00:00:00", 0, 0, 0},
        {"1969-12-31 23:00:00", -3600000, -86400000, 82800000},
        {"9999-12-31", 253402214400000, 253402214400000, 0},
        {"2021-3-4", 1614816000000, 1614816000000, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_b_datetime(c.text).value.count(), c.datetime) << c.text;
        EXPECT_EQ(to_b_date(c.text).value.count(), c.date) << c.text;
        EXPECT_EQ(to_b_time(c.text).value.count(), c.time) << c.text;
    }
}

TEST(date_literals, unreadable_text_is_refused) {
    for (const std::string text : {"2021-02-29", "05:06:07", "", " 2021-03-04", "2021-13-01", "yesterday",
                                   // a time that is there and does not read is no midnight
                                   "2021-03-04 25:00:00", "2021-03-04 05:60", "2021-03-04 05:06:61", "2021-03-04T24:00",
                                   "2021-03-04 05:06:07:08", "2021-03-04 123",
                                   // seconds missing or unreadable after hh:mm:
                                   "2021-03-04 05:06:", "2021-03-04 05:06:x", "2021-03-04T5:x:7"}) {
        try {
            to_b_datetime(text);
            // ADD_FAILURE does not leave the test as FAIL would, so the remaining texts are still
            // tried.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const cannot_parse_date& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot parse date: " + text);
            EXPECT_EQ(e.code(), 1367);
        }
        EXPECT_THROW(to_b_date(text), cannot_parse_date) << text;
        EXPECT_THROW(to_b_time(text), cannot_parse_date) << text;
    }
}

TEST(time_zone_offset, formats_sign_hours_and_minutes) {
    struct zone_case {
        const char* zone;
        date::sys_days day;
        const char* offset;
    };
    using namespace date::literals;
    // The sign covers the minutes too: three and a half hours behind UTC is -0330, where rounding
    // the hours down would give -0430.
    const std::vector<zone_case> cases = {
        {"UTC", 2024_y / 1 / 15, "+0000"},
        {"Asia/Kolkata", 2024_y / 1 / 15, "+0530"},
        {"America/Los_Angeles", 2024_y / 1 / 15, "-0800"},
        {"America/Los_Angeles", 2024_y / 7 / 15, "-0700"},  // daylight saving time
        {"America/St_Johns", 2024_y / 1 / 15, "-0330"},
        {"Asia/Kathmandu", 2024_y / 1 / 15, "+0545"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tz(date::locate_zone(c.zone), c.day), c.offset) << c.zone;
    }
}

TEST(time_zone_offset, machine_zone_has_offset_form) {
    const std::string offset = tz();
    // The zone of the machine is not known here, so only the form is checked: a sign and four
    // digits.
    ASSERT_EQ(offset.size(), 5u) << offset;
    EXPECT_TRUE(offset[0] == '+' || offset[0] == '-') << offset;
    EXPECT_EQ(offset.find_first_not_of("0123456789", 1), std::string::npos) << offset;
}

TEST(time_zone_offset, null_zone_is_refused) {
    EXPECT_THROW(tz(nullptr, std::chrono::system_clock::now()), std::invalid_argument);
}

}  // namespace
}  // namespace tarnelsql::utils
