/*
 * Fetches one URL into memory and reports an outcome, a status and a body. httpGet first checks
 * the address with usableAddress, then makes sure libcurl is set up for the process, and has
 * libcurl pass the received pieces to keep, which collects them up to the cap. The deleters free
 * libcurl's objects on each return path.
 */
#include "ui/dialogs/http_get.h"

#include <curl/curl.h>

#include <memory>

namespace tavelon::ui {

namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct TextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

bool globalInit() {
    // Runs once per process, on the first call; a failure is remembered and makes later requests
    // end as NoReply.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

// Only a full http or https URL is an address here; anything else (file:, a bare host) is not.
bool usableAddress(const std::string& url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    // Flag 0 allows neither a guessed scheme nor one libcurl does not support, so such text
    // already fails to parse.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    char* rawScheme = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &rawScheme, 0) != CURLUE_OK)
        return false;
    const std::unique_ptr<char, TextDeleter> scheme(rawScheme);
    const std::string name = scheme.get();
    return name == "http" || name == "https";
}

struct Body {
    std::string text;
    std::size_t cap = 0;
    bool full = false;
};

std::size_t keep(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const std::size_t bytes = size * count;
    // text never grows past cap, so the subtraction cannot wrap. With a cap of 4096 and 4000 bytes
    // held, a piece of 200 adds 96, sets full and stops the transfer.
    const std::size_t room = body->cap - body->text.size();
    if (bytes > room) {
        body->text.append(data, room);
        body->full = true;
        // Anything but the byte count ends the transfer: the rest is not wanted.
        return 0;
    }
    body->text.append(data, bytes);
    return bytes;
}

} // namespace

HttpReply httpGet(const std::string& url, const HttpLimits& limits) {
    HttpReply reply;
    if (!usableAddress(url)) {
        reply.outcome = HttpReply::Outcome::BadAddress;
        return reply;
    }
    if (!globalInit())
        return reply;
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        return reply;
    CURL* h = easy.get();
    Body body;
    body.cap = limits.maxBody;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(limits.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
    // Time-outs by the clock, not by signals: the host's threads keep their signal handlers.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &keep);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);

    const CURLcode result = curl_easy_perform(h);
    // Asked for after a failed transfer too; the status is 0 when no response arrived.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.timedOut = result == CURLE_OPERATION_TIMEDOUT;
    if (result == CURLE_URL_MALFORMAT || result == CURLE_UNSUPPORTED_PROTOCOL) {
        reply.outcome = HttpReply::Outcome::BadAddress;
        return reply;
    }
    // A body cut by keep ends in a write error, so full is what tells that wanted stop from a real
    // failure.
    const bool read = result == CURLE_OK || (result == CURLE_WRITE_ERROR && body.full);
    if (read && reply.status == 200) {
        reply.outcome = HttpReply::Outcome::Ok;
        reply.body = std::move(body.text);
    }
    return reply;
}

} // namespace tavelon::ui
