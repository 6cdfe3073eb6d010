#include "platform/progress.h"

#include "platform/program_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace tavelon::platform;

namespace {

// Records every call; answers false (the user cancelled) from the given update on.
class RecordingSink : public ProgressSink {
public:
    explicit RecordingSink(int cancelAtUpdate = -1)
        : cancelAt_(cancelAtUpdate) {}

    void begin(const std::string& title, const std::string& message, long maximum,
               bool cancellable) override {
        calls.push_back("begin " + title + "|" + message + "|" + std::to_string(maximum) +
                        (cancellable ? "|cancellable" : ""));
    }
    bool update(long value, const std::string& message) override {
        values.push_back(value);
        calls.push_back("update " + message);
        return cancelAt_ < 0 || static_cast<int>(values.size()) < cancelAt_;
    }
    bool poll() override {
        ++polls;
        return !cancelledAtPoll;
    }
    // The test moves the time.
    ProgressPace::Clock::time_point now() const override { return time; }
    void advance(std::chrono::microseconds by) { time += by; }
    void resize(int width, int height) override {
        calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    void end() override { calls.push_back("end"); }

    std::vector<std::string> calls;
    std::vector<long> values;
    int polls = 0;
    bool cancelledAtPoll = false;
    ProgressPace::Clock::time_point time{};

private:
    int cancelAt_;
};

TEST(ProgressSink, WithoutAnInstalledSinkARunIsSilentAndNeverCancelled) {
    ProgressSink& silent = ProgressSink::current();
    {
        ProgressScope run(silent, "Eksport", "", 10, true);
        EXPECT_TRUE(run.update(5, "5"));
        EXPECT_TRUE(run.update(50, "50"));
        EXPECT_FALSE(run.cancelled());
    }
    RecordingSink outer;
    {
        ScopedProgressSink useOuter(outer);
        EXPECT_EQ(&ProgressSink::current(), &outer);
        {
            RecordingSink inner;
            ScopedProgressSink useInner(inner);
            ProgressScope run(ProgressSink::current(), "Import", "", 3, false);
            EXPECT_EQ(inner.calls.size(), 1u);
        }
        EXPECT_EQ(&ProgressSink::current(), &outer);
        EXPECT_TRUE(outer.calls.empty());
    }
    EXPECT_EQ(&ProgressSink::current(), &silent);
}

// The sink is never handed a value off the bar: a count that changed since the maximum was
// taken, or a caller's slip, stays within 0 and the maximum. An unknown count passes as it is.
TEST(ProgressScope, KeepsEveryValueOnTheBar) {
    struct Case {
        long maximum;
        long value;
        long shown;
    };
    const Case cases[] = {
        {10, 3, 3},
        {10, 0, 0},
        {10, 10, 10},
        {10, 11, 10},
        {10, -4, 0},
        {0, 1, 0},
        {5'000'000'000L, 4'999'999'999L, 4'999'999'999L},
        {-1, 7'000, 7'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maximum) + " " + std::to_string(c.value));
        RecordingSink sink;
        ProgressScope run(sink, "", "", c.maximum, true);
        EXPECT_TRUE(run.update(c.value, ""));
        EXPECT_EQ(sink.values, std::vector<long>{c.shown});
    }
}

// Once the user has cancelled the run stays cancelled: the sink is not asked again, and the run
// ends once, also when the work leaves by an exception.
TEST(ProgressScope, ACancelledRunStaysCancelledAndEndsOnce) {
    RecordingSink sink(2);
    try {
        ProgressScope run(sink, "Wyliczanie amortyzacji", "Proszę czekać", 100, true);
        run.resize(320, 150);
        EXPECT_TRUE(run.update(1, "pierwszy"));
        sink.advance(ProgressPace::kShowEvery);
        EXPECT_FALSE(run.update(2, "drugi"));
        EXPECT_TRUE(run.cancelled());
        EXPECT_FALSE(run.update(3, "trzeci"));
        EXPECT_FALSE(run.update(3, "trzeci"));
        throw std::runtime_error("the work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(sink.calls, (std::vector<std::string>{
                              "begin Wyliczanie amortyzacji|Proszę czekać|100|cancellable",
                              "resize 320x150", "update pierwszy", "update drugi", "end"}));
}

// A million updates in a tight loop over ten seconds: the window is shown anew at most ten
// times a second, asked for its cancel button between, and ends on the last value and its
// message; the counted message is made only for the updates shown.
TEST(ProgressScope, AMillionUpdatesAreShownTenTimesASecondAndEndOnTheLastValue) {
    constexpr long kUpdates = 1'000'000;
    for (const long maximum : {kUpdates, kUpdates + 500, -1L}) {
        SCOPED_TRACE(maximum);
        RecordingSink sink;
        int made = 0;
        {
            ProgressScope run(sink, "Raport", "", maximum, true);
            run.countWith([&made](long row) {
                ++made;
                return "lp: " + std::to_string(row);
            });
            for (long row = 1; row <= kUpdates; ++row) {
                sink.advance(std::chrono::microseconds(10));
                ASSERT_TRUE(run.update(row));
            }
        }
        // Ten seconds: the first update and one every 100 ms, plus the last one at the end.
        EXPECT_GE(sink.values.size(), 100u);
        EXPECT_LE(sink.values.size(), 102u);
        EXPECT_EQ(made, static_cast<int>(sink.values.size()));
        EXPECT_EQ(sink.values.back(), kUpdates);
        ASSERT_GE(sink.calls.size(), 2u);
        EXPECT_EQ(sink.calls[sink.calls.size() - 2], "update lp: 1000000");
        EXPECT_EQ(sink.calls.back(), "end");
        // Asked about every 20 ms between the updates shown, never more often.
        EXPECT_GE(sink.polls, 390);
        EXPECT_LE(sink.polls, 500);
    }
}

// The last update before the end is shown whatever came before: a message given, the one kept
// back when the last update gave none, the value at the maximum at once; a cancel found at a
// poll stops the next update, and nothing more is shown.
TEST(ProgressScope, TheLastUpdateIsShownAndACancelAtAPollStopsTheRun) {
    {
        RecordingSink sink;
        {
            ProgressScope run(sink, "Eksport", "", 10, true);
            run.update(1, "jeden");
            run.update(2, "dwa");
            run.update(3, "");
            EXPECT_EQ(sink.values, std::vector<long>{1});
        }
        EXPECT_EQ(sink.values, (std::vector<long>{1, 3}));
        EXPECT_EQ(sink.calls[sink.calls.size() - 2], "update dwa");
    }
    {
        RecordingSink sink;
        ProgressScope run(sink, "Eksport", "", 10, true);
        run.update(1, "jeden");
        run.update(10, "koniec");
        EXPECT_EQ(sink.values, (std::vector<long>{1, 10}));
    }
    {
        RecordingSink sink;
        {
            ProgressScope run(sink, "Eksport", "", 10, true);
            EXPECT_TRUE(run.update(1, "jeden"));
            sink.cancelledAtPoll = true;
            sink.advance(std::chrono::milliseconds(5));
            EXPECT_TRUE(run.update(2, "dwa"));
            EXPECT_EQ(sink.polls, 0);
            sink.advance(ProgressPace::kAskEvery);
            EXPECT_FALSE(run.update(3, "trzy"));
            EXPECT_EQ(sink.polls, 1);
            sink.advance(ProgressPace::kShowEvery);
            EXPECT_FALSE(run.update(4, "cztery"));
        }
        EXPECT_EQ(sink.values, std::vector<long>{1});
        EXPECT_EQ(sink.polls, 1);
    }
}

// A new stage of a run is shown at once, out of the pace, which then counts from it; once the
// run is cancelled, a stage shows nothing and says so.
TEST(ProgressScope, AStageIsShownAtOnceAndThePaceCountsFromIt) {
    RecordingSink sink(3);
    {
        ProgressScope run(sink, "Raport", "", 100, true);
        std::string stage = "Wydział A";
        run.countWith([&stage](long row) { return stage + ", lp: " + std::to_string(row); });
        EXPECT_TRUE(run.update(1));
        sink.advance(std::chrono::milliseconds(5));
        EXPECT_TRUE(run.update(2));
        stage = "Wydział B";
        EXPECT_TRUE(run.updateNow(0));
        sink.advance(ProgressPace::kShowEvery - std::chrono::milliseconds(1));
        EXPECT_TRUE(run.update(1));
        EXPECT_EQ(sink.values, (std::vector<long>{1, 0}));
        sink.advance(std::chrono::milliseconds(1));
        EXPECT_FALSE(run.update(2)) << "the third update shown is cancelled";
        EXPECT_FALSE(run.updateNow(0));
    }
    EXPECT_EQ(sink.calls, (std::vector<std::string>{
                              "begin Raport||100|cancellable", "update Wydział A, lp: 1",
                              "update Wydział B, lp: 0", "update Wydział B, lp: 2", "end"}));
}

// A host's updates, already paced by its own scope, are each shown as they come; one that
// repeats the value without a message only asks for the cancel.
TEST(ProgressScope, RelayedUpdatesAreShownAndARepeatOnlyPolls) {
    RecordingSink sink;
    {
        ProgressScope run(sink, "", "", 100, true);
        EXPECT_TRUE(run.relay(1, "jeden"));
        EXPECT_TRUE(run.relay(2, ""));
        EXPECT_TRUE(run.relay(2, ""));
        EXPECT_TRUE(run.relay(2, "dwa"));
        sink.cancelledAtPoll = true;
        EXPECT_FALSE(run.relay(2, ""));
        EXPECT_FALSE(run.relay(3, "trzy"));
    }
    EXPECT_EQ(sink.values, (std::vector<long>{1, 2, 2}));
    EXPECT_EQ(sink.polls, 2);
}

// A run shows its window only once it has lasted the moment: before, the sink hears nothing and
// nothing cancels it but the program's end; after, it is a run like any other, its window begun
// once with the run's title, its counted messages and its Cancel.
TEST(DeferredProgressScope, ShowsItsWindowOnlyOnceTheRunHasLastedAMoment) {
    const auto step = DeferredProgressScope::kShowAfter / 5;
    {
        SCOPED_TRACE("a run shorter than the moment");
        RecordingSink sink;
        {
            DeferredProgressScope run(sink, "Zapisz raport", "Zapisywanie", 4, true);
            for (long page = 1; page <= 4; ++page) {
                sink.advance(step);
                EXPECT_TRUE(run.update(page));
            }
            EXPECT_FALSE(run.shown());
        }
        EXPECT_TRUE(sink.calls.empty());
    }
    {
        SCOPED_TRACE("a run longer than the moment");
        RecordingSink sink;
        {
            DeferredProgressScope run(sink, "Zapisz raport", "Zapisywanie", 10, true);
            run.countWith([](long page) { return "Strona " + std::to_string(page); });
            for (long page = 1; page <= 10; ++page) {
                sink.advance(step);
                EXPECT_TRUE(run.update(page));
            }
            EXPECT_TRUE(run.shown());
        }
        ASSERT_FALSE(sink.calls.empty());
        EXPECT_EQ(sink.calls.front(), "begin Zapisz raport|Zapisywanie|10|cancellable");
        EXPECT_EQ(sink.calls.back(), "end");
        // From the fifth step on: the first update once shown, then the pace, the last at once.
        EXPECT_EQ(sink.values.front(), 5);
        EXPECT_EQ(sink.values.back(), 10);
        EXPECT_EQ(sink.calls[1], "update Strona 5");
    }
}

TEST(DeferredProgressScope, ACancelInItsWindowStopsTheRunForGood) {
    RecordingSink sink(2);
    {
        DeferredProgressScope run(sink, "", "", 100, true);
        sink.advance(DeferredProgressScope::kShowAfter);
        EXPECT_TRUE(run.update(1));
        sink.advance(std::chrono::seconds(1));
        EXPECT_FALSE(run.update(2));
        EXPECT_TRUE(run.cancelled());
        EXPECT_FALSE(run.update(3));
    }
    EXPECT_EQ(sink.values, (std::vector<long>{1, 2}));
    EXPECT_EQ(std::count(sink.calls.begin(), sink.calls.end(), "end"), 1);
}

TEST(DeferredProgressScope, TheProgramsEndStopsARunBeforeItsWindowShows) {
    RecordingSink sink;
    DeferredProgressScope run(sink, "", "", 100, true);
    EXPECT_TRUE(run.update(1));
    requestProgramEnd();
    const bool afterEnd = run.update(2);
    forgetProgramEnd();
    EXPECT_FALSE(afterEnd);
    EXPECT_TRUE(run.cancelled());
    EXPECT_TRUE(sink.calls.empty());
}

} // namespace
