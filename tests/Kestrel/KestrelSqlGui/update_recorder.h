#pragma once

// What a producer's update cycle tells its listeners, written down in order, and a guard for
// calls that wait on a thread.

#include "Kestrel/KestrelBase/tdataset.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavelon::test {

// Every signal of a producer and of its data source, as "name" or "OnChangeState <state>".
class UpdateRecorder {
public:
    UpdateRecorder(tavelon::kestrel::ISqlProducer& producer, tavelon::kestrel::TDataSource& source)
        : producer_(&producer)
        , source_(source) {
        producer.BeforeUpdate.connect(this, &UpdateRecorder::beforeUpdate);
        producer.OnChangeState.connect(this, &UpdateRecorder::changeState);
        producer.BeforeConnectDataSource.connect(this, &UpdateRecorder::beforeConnect);
        producer.AfterConnectDataSource.connect(this, &UpdateRecorder::afterConnect);
        producer.OnDestroy.connect(this, &UpdateRecorder::destroyed);
        source.OnDataSetChange.connect(this, &UpdateRecorder::dataSetChange);
    }
    // The producer may be gone already; the data source outlives the recorder.
    ~UpdateRecorder() { source_.OnDataSetChange.disconnect(this, &UpdateRecorder::dataSetChange); }
    UpdateRecorder(const UpdateRecorder&) = delete;
    UpdateRecorder& operator=(const UpdateRecorder&) = delete;

    std::vector<std::string> events;
    std::vector<int> states;

    int count(const std::string& event) const {
        int n = 0;
        for (const auto& e : events)
            n += e == event ? 1 : 0;
        return n;
    }
    void clear() {
        events.clear();
        states.clear();
    }

private:
    void beforeUpdate() { events.push_back("BeforeUpdate"); }
    void changeState() {
        states.push_back(producer_->state());
        events.push_back("OnChangeState " + std::to_string(states.back()));
    }
    void beforeConnect() { events.push_back("BeforeConnectDataSource"); }
    void afterConnect() { events.push_back("AfterConnectDataSource"); }
    void destroyed() {
        events.push_back("OnDestroy");
        producer_ = nullptr;
    }
    void dataSetChange() { events.push_back("OnDataSetChange"); }

    tavelon::kestrel::ISqlProducer* producer_;
    tavelon::kestrel::TDataSource& source_;
};

// Ends the test program when a call that waits on a thread has not come back in time: the
// test fails instead of hanging.
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, std::string what)
        : what_(std::move(what))
        , thread_([this, limit] {
            std::unique_lock<std::mutex> guard(lock_);
            if (!stopped_.wait_for(guard, limit, [this] { return done_; })) {
                std::fprintf(stderr, "watchdog: %s did not return in time\n", what_.c_str());
                std::_Exit(3);
            }
        }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            done_ = true;
        }
        stopped_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string what_;
    std::mutex lock_;
    std::condition_variable stopped_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace tavelon::test
