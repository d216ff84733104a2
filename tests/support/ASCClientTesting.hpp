// tests/support/ASCClientTesting.hpp
//
// Reaches the private request path of ASCClient (request building, the read, write and upload loops)
// so it can be tested apart from any endpoint.
#pragma once

#include "Core/Client/ASCClient.hpp"

namespace vantrel {

struct ASCClientTesting {
    static HTTPRequest makeRequest(const ASCClient& client, std::string method, std::string url) {
        return client.makeRequest(std::move(method), std::move(url));
    }
    template <class T>
    static T send(const ASCClient& client, const HTTPRequest& request, std::stop_token stop = {}) {
        return client.send<T>(request, stop);
    }
    static void sendDiscarding(const ASCClient& client, const HTTPRequest& request,
                               std::stop_token stop = {}) {
        client.sendDiscarding(request, stop);
    }
    static void sendUploadPUT(const ASCClient& client, const HTTPRequest& request,
                              std::stop_token stop = {}) {
        client.sendUploadPUT(request, stop);
    }
    static std::string address(const ASCClient& client, std::string_view path,
                               const url::QueryItems& query = {}) {
        return client.address(path, query);
    }
};

}  // namespace vantrel
