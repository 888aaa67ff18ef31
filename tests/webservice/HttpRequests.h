#pragma once
#include <gtest/gtest.h>

#include <string>

#include "http/HttpClient.h"

namespace webtest {

inline http::Request GetRequest(const std::string& url) {
    http::Request request;
    request.url = url;
    return request;
}

// The failure of a request that must fail; the test fails when it succeeds.
inline std::string FailureOf(const http::Request& request, const http::RequestOptions& options) {
    try {
        http::Send(request, options);
    } catch (const http::HttpError& failure) {
        return failure.what();
    }
    ADD_FAILURE() << "the request to " << request.url << " succeeded";
    return "";
}

}  // namespace webtest
