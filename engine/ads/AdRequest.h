#pragma once
// What a banner or interstitial load asks the mobile-ads SDK for. The game
// sends empty requests (no keywords, no test devices); the stand-in records
// whether it was given any.
#include <string>
#include <utility>
#include <vector>

namespace hh {

struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::string> testDevices;
};

/// Builds requests the way the SDK's builder does.
class AdRequestBuilder {
public:
    AdRequestBuilder& AddKeyword(std::string k) {
        request_.keywords.push_back(std::move(k));
        return *this;
    }
    AdRequestBuilder& AddTestDevice(std::string id) {
        request_.testDevices.push_back(std::move(id));
        return *this;
    }
    AdRequest Build() const { return request_; }

private:
    AdRequest request_;
};

}  // namespace hh
