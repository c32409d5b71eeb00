// SPDX-License-Identifier: MIT
// The back end's requests: method and path, headers (the signed Authorization
// header above all), query and body, answered as the server answers them.
//
// An input is a request written as text:
//     POST /overseas_coin_service/api/user/coin/addCoin
//     Authorization: {"prdId":"40726","deviceId":"d1","timestamp":"1","signature":"..."}
//
//     {"data":{"sysCode":"item_2","coinCount":"1.5"}}
// (the first line, header lines up to an empty line, then the body). The back end
// runs on the shipped settings with in-memory storage, so seeds signed with the
// shipped development key reach the handlers behind the signature check. A new
// endpoint gets seeds by dropping request files into fuzz/corpus/backend_request/.
//
// Checked for every input: the answer has an HTTP status the server uses and a
// body that is a JSON object without a raw "|"; the five services' answers are
// envelopes {"code": integer, "msg": text, "data"} with a message on refusals.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "backend/backend.h"
#include "fuzz_support.h"

namespace {

backend::Backend& server() {
    static backend::Backend* instance = [] {
        auto config = backend::BackendConfig::fromFile(
            (std::filesystem::path(CATMERGE_SOURCE_DIR) / "resources/backend/config.json").string());
        if (!config) fuzz::finding("the shipped back-end settings do not load: " + config.error().message);
        config->log = [](std::string_view) {};
        return new backend::Backend(std::move(config).value());
    }();
    return *instance;
}

struct Request {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

Request readRequest(std::string_view in) {
    Request r;
    auto lineEnd = in.find('\n');
    std::string_view first = in.substr(0, lineEnd);
    in.remove_prefix(lineEnd == std::string_view::npos ? in.size() : lineEnd + 1);
    auto space = first.find(' ');
    r.method = std::string(first.substr(0, space));
    r.target = space == std::string_view::npos ? std::string() : std::string(first.substr(space + 1));
    while (!in.empty()) {
        lineEnd = in.find('\n');
        std::string_view line = in.substr(0, lineEnd);
        in.remove_prefix(lineEnd == std::string_view::npos ? in.size() : lineEnd + 1);
        if (line.empty()) break;
        auto colon = line.find(':');
        std::string_view name = line.substr(0, colon);
        std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        r.headers.emplace_back(std::string(name), std::string(value));
    }
    r.body = std::string(in);
    return r;
}

bool isServiceBase(std::string_view path) {
    for (std::string_view base : {"/overseas_game_service/", "/overseas_account_service/", "/overseas_pay_service/",
                                  "/overseas_coin_service/", "/overseas_common_service/"})
        if (path.substr(0, base.size()) == base) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    Request request = readRequest(fuzz::text(data, size));
    const std::string path = request.target.substr(0, request.target.find('?'));
    backend::Backend::Answer answer =
        server().answer(request.method, request.target, request.headers, std::move(request.body));

    fuzz::check(answer.status == 200 || answer.status == 400 || answer.status == 401 || answer.status == 404 ||
                    answer.status == 500,
                "HTTP status " + std::to_string(answer.status));
    fuzz::check(answer.body.find('|') == std::string::npos, "a raw | in the reply " + answer.body);
    auto reply = nlohmann::json::parse(answer.body, nullptr, false);
    fuzz::check(reply.is_object(), "the reply is not a JSON object: " + answer.body);
    if (isServiceBase(path) || answer.status != 200) {
        fuzz::check(reply.contains("code") && reply["code"].is_number_integer(), "no integer code: " + answer.body);
        fuzz::check(reply.contains("msg") && reply["msg"].is_string(), "no message: " + answer.body);
        fuzz::check(reply.contains("data"), "no data: " + answer.body);
        if (reply["code"] != 0) fuzz::check(!reply["msg"].get<std::string>().empty(), "a refusal without a message");
        if (reply["code"] == 0)
            fuzz::check(answer.status == 200, "success with HTTP status " + std::to_string(answer.status));
    }
    return 0;
}
