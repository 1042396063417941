// libcurl, loaded at the first HTTP call instead of at program start: with
// its TLS stack it would be about half of the shared libraries the program
// maps and relocates before its first paint, for a feature most runs never
// use. The program calls libcurl by its own names; the linker routes those
// calls here (--wrap, listed in CMakeLists.txt), and each goes on to the
// function of that name in the loaded library. When libcurl cannot be
// loaded, every call fails as libcurl's own calls fail, so a request is
// reported as not sent.

#include "platform/core/LibraryFunctions.h"
#include "platform/core/Logging.h"

#include <curl/curl.h>

#include <cstdarg>
#include <optional>

namespace {

// libcurl's functions as curl.h declares them.
struct Curl {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_reset) easy_reset;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

std::optional<Curl> Load()
{
    QLibrary library(QStringLiteral("curl"), 4); // stays loaded: QLibrary never unloads on its own
    if (!library.load()) {
        qCWarning(platform::lcHttp, "HTTP is unavailable: %s", qUtf8Printable(library.errorString()));
        return std::nullopt;
    }
    Curl curl{};
    bool complete = true;
    const auto bind = [&](auto*& function, const char* name) {
        complete = platform::BindFunction(library, function, name) && complete;
    };
    bind(curl.global_init, "curl_global_init");
    bind(curl.easy_init, "curl_easy_init");
    bind(curl.easy_cleanup, "curl_easy_cleanup");
    bind(curl.easy_reset, "curl_easy_reset");
    bind(curl.easy_setopt, "curl_easy_setopt");
    bind(curl.easy_getinfo, "curl_easy_getinfo");
    bind(curl.multi_init, "curl_multi_init");
    bind(curl.multi_cleanup, "curl_multi_cleanup");
    bind(curl.multi_add_handle, "curl_multi_add_handle");
    bind(curl.multi_remove_handle, "curl_multi_remove_handle");
    bind(curl.multi_perform, "curl_multi_perform");
    bind(curl.multi_poll, "curl_multi_poll");
    bind(curl.multi_info_read, "curl_multi_info_read");
    bind(curl.slist_append, "curl_slist_append");
    bind(curl.slist_free_all, "curl_slist_free_all");
    if (!complete) {
        qCWarning(platform::lcHttp, "HTTP is unavailable: %s", qUtf8Printable(library.errorString()));
        library.unload();
        return std::nullopt;
    }
    return curl;
}

// Loaded once, by whichever thread calls first.
const Curl* Loaded()
{
    static const std::optional<Curl> curl = Load();
    return curl ? &*curl : nullptr;
}

} // namespace

extern "C" {

CURLcode __wrap_curl_global_init(long flags)
{
    const Curl* curl = Loaded();
    return curl ? curl->global_init(flags) : CURLE_FAILED_INIT;
}

CURL* __wrap_curl_easy_init()
{
    const Curl* curl = Loaded();
    return curl ? curl->easy_init() : nullptr;
}

CURLM* __wrap_curl_multi_init()
{
    const Curl* curl = Loaded();
    return curl ? curl->multi_init() : nullptr;
}

curl_slist* __wrap_curl_slist_append(curl_slist* list, const char* text)
{
    const Curl* curl = Loaded();
    return curl ? curl->slist_append(list, text) : nullptr;
}

void __wrap_curl_slist_free_all(curl_slist* list)
{
    if (const Curl* curl = Loaded())
        curl->slist_free_all(list);
}

// The calls below take a handle, which exists only once libcurl is loaded.

void __wrap_curl_easy_cleanup(CURL* easy)
{
    Loaded()->easy_cleanup(easy);
}

void __wrap_curl_easy_reset(CURL* easy)
{
    Loaded()->easy_reset(easy);
}

// The option's number tells the type of its one argument (curl.h's
// CURLOPTTYPE ranges), which is passed on as that type.
CURLcode __wrap_curl_easy_setopt(CURL* easy, CURLoption option, ...)
{
    const Curl* curl = Loaded();
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = curl->easy_setopt(easy, option, va_arg(args, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = curl->easy_setopt(easy, option, va_arg(args, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = curl->easy_setopt(easy, option, va_arg(args, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = curl->easy_setopt(easy, option, va_arg(args, curl_off_t));
    else
        result = curl->easy_setopt(easy, option, va_arg(args, void*));
    va_end(args);
    return result;
}

// Every kind of information is written through a pointer.
CURLcode __wrap_curl_easy_getinfo(CURL* easy, CURLINFO info, ...)
{
    va_list args;
    va_start(args, info);
    const CURLcode result = Loaded()->easy_getinfo(easy, info, va_arg(args, void*));
    va_end(args);
    return result;
}

CURLMcode __wrap_curl_multi_cleanup(CURLM* multi)
{
    return Loaded()->multi_cleanup(multi);
}

CURLMcode __wrap_curl_multi_add_handle(CURLM* multi, CURL* easy)
{
    return Loaded()->multi_add_handle(multi, easy);
}

CURLMcode __wrap_curl_multi_remove_handle(CURLM* multi, CURL* easy)
{
    return Loaded()->multi_remove_handle(multi, easy);
}

CURLMcode __wrap_curl_multi_perform(CURLM* multi, int* running)
{
    return Loaded()->multi_perform(multi, running);
}

CURLMcode __wrap_curl_multi_poll(CURLM* multi, curl_waitfd extraFds[], unsigned extraCount, int timeoutMs, int* ready)
{
    return Loaded()->multi_poll(multi, extraFds, extraCount, timeoutMs, ready);
}

CURLMsg* __wrap_curl_multi_info_read(CURLM* multi, int* queued)
{
    return Loaded()->multi_info_read(multi, queued);
}

} // extern "C"
