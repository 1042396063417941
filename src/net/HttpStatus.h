#pragma once
// The outcome of an HTTP request as the callers tell it to the user.

#include <cstdint>

enum class HttpStatus : int32_t {
    ReplyTaken = 0,    // also before any request
    Failed = -1,       // not sent, or a 404 page (and, for bytes, a reply cut short)
    Unauthorised = -2, // a 401 or 403 page
};
