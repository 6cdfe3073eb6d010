// The print queue over libcups: one connection to the scheduler per open destination.
#include "print_queue.h"

#include <cups/cups.h>

namespace tavelon::platform {

namespace {

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

Http connectToScheduler() {
    return Http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             30000, nullptr));
}

class CupsDestination : public PrintDestination {
public:
    CupsDestination(Http http, std::string name)
        : http_(std::move(http))
        , name_(std::move(name)) {}

    int createJob(const std::string& title) override {
        return cupsCreateJob(http_.get(), name_.c_str(), title.c_str(), 0, nullptr);
    }
    bool startDocument(int job, const std::string& name) override {
        return cupsStartDocument(http_.get(), name_.c_str(), job, name.c_str(), CUPS_FORMAT_RAW,
                                 1) == HTTP_STATUS_CONTINUE;
    }
    bool write(std::string_view bytes) override {
        return cupsWriteRequestData(http_.get(), bytes.data(), bytes.size()) ==
               HTTP_STATUS_CONTINUE;
    }
    bool finishDocument(int) override {
        return cupsFinishDocument(http_.get(), name_.c_str()) == IPP_STATUS_OK;
    }
    void cancelJob(int job) override { cupsCancelJob2(http_.get(), name_.c_str(), job, 1); }

private:
    Http http_;
    std::string name_;
};

} // namespace

bool CupsPrintQueue::destinations(std::vector<std::string>& names) {
    names.clear();
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // No destination and an error: the scheduler did not answer.
    if (count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        cupsFreeDests(count, dests);
        return false;
    }
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            names.emplace_back(dests[i].name ? dests[i].name : "");
    cupsFreeDests(count, dests);
    return true;
}

std::unique_ptr<PrintDestination> CupsPrintQueue::open(const std::string& name) {
    Http http = connectToScheduler();
    if (!http)
        return nullptr;
    cups_dest_t* dest = cupsGetNamedDest(http.get(), name.c_str(), nullptr);
    if (!dest)
        return nullptr;
    cupsFreeDests(1, dest);
    return std::make_unique<CupsDestination>(std::move(http), name);
}

} // namespace tavelon::platform
