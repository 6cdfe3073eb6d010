#pragma once

// One bounded HTTP GET through libcurl: time-outs, no redirects, only http and https, and a
// body read up to a cap. What comes back is text to look at, never anything to run or store.

#include <chrono>
#include <cstddef>
#include <string>

namespace tavelon::ui {

struct HttpLimits {
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds totalTimeout{10000};
    // Bytes of the body kept; the transfer stops once they are read.
    std::size_t maxBody = 4096;
};

struct HttpReply {
    enum class Outcome {
        Ok,         // status 200; body holds the (possibly cut) body
        BadAddress, // the address is not an http or https URL that libcurl can use
        NoReply,    // no connection, a time-out, or a status other than 200
    };
    Outcome outcome = Outcome::NoReply;
    long status = 0;
    std::string body;
    // No reply because a time-out of the limits ran out.
    bool timedOut = false;
};

HttpReply httpGet(const std::string& url, const HttpLimits& limits = {});

} // namespace tavelon::ui
