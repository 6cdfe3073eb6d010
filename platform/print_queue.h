#pragma once

// The system's print queue for raw jobs: the destinations it knows, and per destination jobs of
// one raw document each. The program goes through the installed queue (CUPS unless a test
// installs a recording one).

#include "platform/installed_service.h"
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::platform {

// How long one call to the print service may take before it is given up.
constexpr int printServiceAnswerSeconds = 5;
// How long the service is waited for in one go before the bound is looked at again.
constexpr double printServiceQuietWaitSeconds = 0.25;

// Why a call to the print service failed.
enum class PrintFailure {
    None,
    Unreachable, // no connection to the service, or the connection broke
    NoAnswer,    // connected, but no answer within printServiceAnswerSeconds
    NoQueue,     // the service answered: it has no queue of that name
    Refused,     // the service answered with an error, in serviceText
};

struct PrintProblem {
    PrintFailure failure = PrintFailure::None;
    // The service's own words, when it answered with an error.
    std::string serviceText;
    // The quiet waits (printServiceQuietWaitSeconds each, or longer on a busy machine) the
    // failing call went through without a word from the service.
    int quietWaits = 0;
};

// One destination, open from PrintQueue::open until destroyed: destroying it closes it. After a
// call that got no answer the destination is given up: later calls fail at once.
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
    // Why the last call that failed failed.
    virtual PrintProblem problem() const = 0;
};

class PrintQueue {
public:
    virtual ~PrintQueue() = default;

    // The destinations' names in the scheduler's order; false, with names emptied and the
    // reason in problem, when the scheduler cannot be asked.
    virtual bool destinations(std::vector<std::string>& names, PrintProblem& problem) = 0;
    // The named destination; null, with the reason in problem, when there is none of that name
    // or it cannot be reached.
    virtual std::unique_ptr<PrintDestination> open(const std::string& name,
                                                   PrintProblem& problem) = 0;

    // The installed queue, else the system's.
    static PrintQueue& current();
};

// Installs a queue for its life and puts the previous one back afterwards.
using ScopedPrintQueue = InstalledService<PrintQueue>::Scope;

// The system's queue through libcups, at the scheduler libcups is set to (cupsServer). Every
// call waits at most printServiceAnswerSeconds for the scheduler.
class CupsPrintQueue : public PrintQueue {
public:
    bool destinations(std::vector<std::string>& names, PrintProblem& problem) override;
    std::unique_ptr<PrintDestination> open(const std::string& name, PrintProblem& problem) override;
};

// A queue of named destinations that records every call as a line ("open Zebra",
// "create 1 Etykieta", "start 1 Etykieta", "write 1 <bytes>", "finish 1", "cancel 1",
// "close Zebra") and fails the calls it is told to. An unreachable queue fails every call as
// Unreachable, an unknown name as NoQueue.
class RecordingPrintQueue : public PrintQueue {
public:
    explicit RecordingPrintQueue(std::vector<std::string> names, bool reachable = true);

    bool destinations(std::vector<std::string>& names, PrintProblem& problem) override;
    std::unique_ptr<PrintDestination> open(const std::string& name, PrintProblem& problem) override;

    // The n-th call (from 1) of the kind ("open", "create", "start", "write", "finish") fails
    // with the problem.
    void failAt(const std::string& kind, int n,
                PrintProblem problem = {PrintFailure::Refused, "refused"});

    std::vector<std::string> calls() const;

private:
    class Destination;
    // The problem the call fails with, if it is to fail.
    std::optional<PrintProblem> fails(const std::string& kind);
    void record(const std::string& line);

    std::vector<std::string> names_;
    bool reachable_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    struct Failure {
        std::string kind;
        int at;
        PrintProblem problem;
    };
    std::vector<Failure> failures_;
    std::vector<std::pair<std::string, int>> counts_;
    int lastJob_ = 0;
};

} // namespace tavelon::platform
