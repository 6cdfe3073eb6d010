#include "platform/progress.h"

#include <gtest/gtest.h>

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
    void resize(int width, int height) override {
        calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    void end() override { calls.push_back("end"); }

    std::vector<std::string> calls;
    std::vector<long> values;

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

} // namespace
