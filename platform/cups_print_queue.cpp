// The print queue over libcups: one connection to the scheduler per open destination, every
// call on it bounded in time, so that a scheduler that accepts and never answers cannot hold
// the program.
#include "print_queue.h"

#include <cups/cups.h>

#include <chrono>

namespace tavelon::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto answerWithin = std::chrono::seconds(printServiceAnswerSeconds);

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// A connection to the scheduler whose calls each end by their deadline: libcups asks after
// every quiet wait whether to wait on. Once a call got no answer the connection is given up.
class Connection {
public:
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A connection made within the bound; null, with the problem, when none can be made.
    static std::unique_ptr<Connection> make(PrintProblem& problem) {
        std::unique_ptr<Connection> connection(new Connection);
        connection->startCall();
        const int msec = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(answerWithin).count());
        connection->http_.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                             cupsEncryption(), 1, msec, nullptr));
        if (!connection->http_) {
            problem = {PrintFailure::Unreachable, {}};
            return nullptr;
        }
        httpSetTimeout(connection->http_.get(), printServiceQuietWaitSeconds, keepWaiting,
                       &connection->deadline_);
        return connection;
    }

    http_t* http() const { return http_.get(); }

    // A new call may wait until answerWithin from now; false for a connection given up.
    bool startCall() {
        if (gaveUp_.failure != PrintFailure::None)
            return false;
        deadline_ = {Clock::now() + answerWithin, false, 0};
        return true;
    }

    // Whether the scheduler answered the call under way, well or not.
    bool answered() const { return !deadline_.passed && httpError(http_.get()) == 0; }

    // Why the call under way failed, from what the connection and libcups say. A connection
    // that got no answer is given up.
    PrintProblem failure() {
        if (deadline_.passed || httpError(http_.get()) != 0) {
            gaveUp_ = {deadline_.passed ? PrintFailure::NoAnswer : PrintFailure::Unreachable,
                       {},
                       deadline_.quietWaits};
            return gaveUp_;
        }
        const char* text = cupsLastErrorString();
        return {PrintFailure::Refused, text ? text : "", deadline_.quietWaits};
    }

    // The quiet waits of the call under way so far.
    int quietWaits() const { return deadline_.quietWaits; }

    // Why the connection was given up: what every later call fails with.
    const PrintProblem& givenUp() const { return gaveUp_; }

private:
    struct Deadline {
        Clock::time_point at;
        bool passed = false;
        int quietWaits = 0;
    };

    Connection() = default;

    static int keepWaiting(http_t*, void* data) {
        auto* deadline = static_cast<Deadline*>(data);
        ++deadline->quietWaits;
        if (Clock::now() < deadline->at)
            return 1;
        deadline->passed = true;
        return 0;
    }

    Http http_;
    Deadline deadline_;
    PrintProblem gaveUp_;
};

// The scheduler's address of the queue for requests.
std::string queueUri(const std::string& name) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name.c_str());
    return uri;
}

// A name the scheduler could hold: no empty name, no path or address characters.
bool possibleQueueName(const std::string& name) {
    if (name.empty() || name.size() > 127)
        return false;
    for (const unsigned char c : name)
        if (c <= ' ' || c == 0x7f || c == '/' || c == '#' || c == '?' || c == '\\')
            return false;
    return true;
}

class CupsDestination : public PrintDestination {
public:
    CupsDestination(std::unique_ptr<Connection> connection, std::string name)
        : connection_(std::move(connection))
        , name_(std::move(name)) {}

    int createJob(const std::string& title) override {
        if (!connection_->startCall())
            return givenUp();
        // The request itself: cupsCreateJob looks the queue up again, and when that gets no
        // answer it asks the scheduler over a connection of its own that waits without bound.
        ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     queueUri(name_).c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                     cupsUser());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
        const Ipp response(
            cupsDoRequest(connection_->http(), request, ("/printers/" + name_).c_str()));
        ipp_attribute_t* id = response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE
                                  ? ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER)
                                  : nullptr;
        const int job = id ? ippGetInteger(id, 0) : 0;
        if (job <= 0) {
            problem_ = connection_->failure();
            return 0;
        }
        return job;
    }
    bool startDocument(int job, const std::string& name) override {
        if (!connection_->startCall())
            return givenUp();
        return check(cupsStartDocument(connection_->http(), name_.c_str(), job, name.c_str(),
                                       CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE);
    }
    bool write(std::string_view bytes) override {
        if (!connection_->startCall())
            return givenUp();
        return check(cupsWriteRequestData(connection_->http(), bytes.data(), bytes.size()) ==
                     HTTP_STATUS_CONTINUE);
    }
    bool finishDocument(int) override {
        if (!connection_->startCall())
            return givenUp();
        // The answer itself: cupsFinishDocument reports the last status libcups saw, which a
        // call given up leaves as it was.
        const Ipp response(cupsGetResponse(connection_->http(), ("/printers/" + name_).c_str()));
        return check(response && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE);
    }
    void cancelJob(int job) override {
        // A scheduler that did not answer is not asked again; it drops the job itself when the
        // connection closes in the middle of its document.
        if (connection_->startCall())
            cupsCancelJob2(connection_->http(), name_.c_str(), job, 1);
    }
    PrintProblem problem() const override { return problem_; }

private:
    // A call counts only when the scheduler answered it within the bound.
    bool check(bool ok) {
        ok = ok && connection_->answered();
        if (!ok)
            problem_ = connection_->failure();
        return ok;
    }
    int givenUp() {
        problem_ = connection_->givenUp();
        return 0;
    }

    std::unique_ptr<Connection> connection_;
    std::string name_;
    PrintProblem problem_;
};

} // namespace

bool CupsPrintQueue::destinations(std::vector<std::string>& names, PrintProblem& problem) {
    names.clear();
    std::unique_ptr<Connection> connection = Connection::make(problem);
    if (!connection)
        return false;
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    const Ipp response(cupsDoRequest(connection->http(), request, "/"));
    // No queue at all is an answer too.
    if (connection->answered() && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
        return true;
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        problem = connection->failure();
        return false;
    }
    for (ipp_attribute_t* attribute =
             ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME);
         attribute; attribute = ippFindNextAttribute(response.get(), "printer-name", IPP_TAG_NAME))
        if (const char* name = ippGetString(attribute, 0, nullptr))
            names.emplace_back(name);
    return true;
}

std::unique_ptr<PrintDestination> CupsPrintQueue::open(const std::string& name,
                                                       PrintProblem& problem) {
    if (!possibleQueueName(name)) {
        problem = {PrintFailure::NoQueue, {}};
        return nullptr;
    }
    std::unique_ptr<Connection> connection = Connection::make(problem);
    if (!connection)
        return nullptr;
    // Within the rest of the bound the connection began with.
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 queueUri(name).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    const Ipp response(cupsDoRequest(connection->http(), request, "/"));
    if (connection->answered() && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
        problem = {PrintFailure::NoQueue, {}, connection->quietWaits()};
        return nullptr;
    }
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        problem = connection->failure();
        return nullptr;
    }
    return std::make_unique<CupsDestination>(std::move(connection), name);
}

} // namespace tavelon::platform
