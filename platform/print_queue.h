#pragma once

// The system's print queue for raw jobs: the destinations it knows, and per destination jobs of
// one raw document each. The program goes through the installed queue (CUPS unless a test
// installs a recording one).

#include "platform/installed_service.h"
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::platform {

// One destination, open from PrintQueue::open until destroyed: destroying it closes it.
class PrintDestination {
public:
    virtual ~PrintDestination() = default;

    // A new job of the title; 0 when the scheduler refuses it.
    virtual int createJob(const std::string& title) = 0;
    // Starts the job's only document, sent as raw data the queue does not filter.
    virtual bool startDocument(int job, const std::string& name) = 0;
    // Sends the bytes of the open document; false when not all of them went.
    virtual bool write(std::string_view bytes) = 0;
    // Ends the open document, which closes the job and lets it print.
    virtual bool finishDocument(int job) = 0;
    // Drops a job that will not be finished.
    virtual void cancelJob(int job) = 0;
};

class PrintQueue {
public:
    virtual ~PrintQueue() = default;

    // The destinations' names in the scheduler's order; false, with names emptied, when the
    // scheduler cannot be asked.
    virtual bool destinations(std::vector<std::string>& names) = 0;
    // The named destination; null when there is none of that name or it cannot be reached.
    virtual std::unique_ptr<PrintDestination> open(const std::string& name) = 0;

    // The installed queue, else the system's.
    static PrintQueue& current();
};

// Installs a queue for its life and puts the previous one back afterwards.
using ScopedPrintQueue = InstalledService<PrintQueue>::Scope;

// The system's queue through libcups.
class CupsPrintQueue : public PrintQueue {
public:
    bool destinations(std::vector<std::string>& names) override;
    std::unique_ptr<PrintDestination> open(const std::string& name) override;
};

// A queue of named destinations that records every call as a line ("open Zebra",
// "create 1 Etykieta", "start 1 Etykieta", "write 1 <bytes>", "finish 1", "cancel 1",
// "close Zebra") and fails the calls it is told to.
class RecordingPrintQueue : public PrintQueue {
public:
    explicit RecordingPrintQueue(std::vector<std::string> names, bool reachable = true);

    bool destinations(std::vector<std::string>& names) override;
    std::unique_ptr<PrintDestination> open(const std::string& name) override;

    // The n-th call (from 1) of the kind ("create", "start", "write", "finish") fails.
    void failAt(const std::string& kind, int n);

    std::vector<std::string> calls() const;

private:
    class Destination;
    bool fails(const std::string& kind);
    void record(const std::string& line);

    std::vector<std::string> names_;
    bool reachable_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<std::pair<std::string, int>> failures_;
    std::vector<std::pair<std::string, int>> counts_;
    int lastJob_ = 0;
};

} // namespace tavelon::platform
