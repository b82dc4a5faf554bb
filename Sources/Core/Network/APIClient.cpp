#include "APIClient.h"

#include <nlohmann/json.hpp>

#include "Platform/AppConfig.h"
#include "Platform/HttpClient.h"
#include "Platform/SharedSchedulers.h"

namespace vireloom {

void APIClient::fetchAccessToken(const std::string& clientId, TokenCompletion completion) {
    const std::string url = AppConfig::apiBaseURL() + "/api/v1/auth/access-token";
    if (!HttpClient::isAllowedUrl(url)) {
        sharedSchedulers().main->schedule(
            [completion = std::move(completion)] { completion(std::nullopt, AppError{"Invalid URL", 400, ""}); });
        return;
    }
    HttpRequest request = HttpRequest::get(url);
    request.timeout = 60;
    request.header("X-Device-Id", clientId);
    HttpClient::shared().send(std::move(request), sharedSchedulers().main,
                              [completion = std::move(completion)](const HttpResponse& response) {
                                  parseAccessTokenResponse(response, completion);
                              });
}

void APIClient::parseAccessTokenResponse(const HttpResponse& response, const TokenCompletion& completion) {
    nlohmann::json json;
    if (auto failure = response.parseJson(json)) return completion(std::nullopt, *failure);
    if (json.is_object()) {
        auto token = json.find("access_token");
        if (token != json.end() && token->is_string()) return completion(token->get<std::string>(), std::nullopt);
    }
    completion(std::nullopt, AppError{"Invalid response format", 500, ""});
}

}  // namespace vireloom
