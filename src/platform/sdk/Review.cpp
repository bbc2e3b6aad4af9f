/*
 * Simulates an in-app review flow in which each request or launch returns an operation that
 * finishes later. Starting one queues a closure sharing ownership of the operation, and Poll runs
 * the closures to fill in error, result and done flag. A successful request yields the valid info
 * that a launch needs. The queue, simulated errors and launch count are process-wide, so all
 * managers share them.
 */
#include "platform/sdk/Review.h"

#include <functional>

#include "platform/base/Log.h"
#include "platform/sdk/Analytics.h"

namespace heave {
namespace {

struct ReviewState {
    ReviewErrorCode RequestError = ReviewErrorCode::None;
    ReviewErrorCode LaunchError = ReviewErrorCode::None;
    int Launches = 0;
    std::vector<std::function<void()>> Pending;
};

ReviewState& State() {
    static ReviewState state;
    return state;
}

}  // namespace

const char* ReviewErrorCodeName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::None:
            return "None";
        case ReviewErrorCode::ServiceUnavailable:
            return "ServiceUnavailable";
        case ReviewErrorCode::InvalidRequest:
            return "InvalidRequest";
        case ReviewErrorCode::InternalError:
            return "InternalError";
    }
    return "Unknown";
}

ReviewManager::RequestOperation ReviewManager::RequestReviewFlow() {
    auto operation = std::make_shared<ReviewOperation<ReviewInfo>>();
    Log::Info("Review flow requested");
    Zentar::Event("sdk_review_request", 0);
    // The captured shared_ptr keeps the operation alive if the caller drops its own. The simulated
    // error is read when Poll runs, so setting it after the request still takes effect.
    State().Pending.push_back([operation] {
        operation->m_error = State().RequestError;
        operation->m_result.m_valid = operation->m_error == ReviewErrorCode::None;
        operation->m_done = true;
    });
    return operation;
}

ReviewManager::LaunchOperation ReviewManager::LaunchReviewFlow(const ReviewInfo& info) {
    auto operation = std::make_shared<ReviewOperation<ReviewLaunchResult>>();
    // Copied now because the caller's info is held by reference and may be gone by the time Poll
    // runs.
    const bool valid = info.IsValid();
    Log::Info("Review flow launched");
    Zentar::Event("sdk_review_launch", 0);
    State().Pending.push_back([operation, valid] {
        ReviewState& state = State();
        // An invalid info takes precedence over the simulated launch error, and only a launch
        // without error is counted.
        operation->m_error = valid ? state.LaunchError : ReviewErrorCode::InvalidRequest;
        if (operation->m_error == ReviewErrorCode::None) ++state.Launches;
        operation->m_done = true;
    });
    return operation;
}

void ReviewManager::Poll() {
    std::vector<std::function<void()>> due;
    // Takes the whole queue at once; the closures then run in the order the operations were
    // started.
    due.swap(State().Pending);
    for (auto& complete : due) complete();
}

void ReviewManager::SetSimulatedRequestError(ReviewErrorCode error) {
    State().RequestError = error;
}
void ReviewManager::SetSimulatedLaunchError(ReviewErrorCode error) {
    State().LaunchError = error;
}
int ReviewManager::LaunchCount() {
    return State().Launches;
}
void ReviewManager::Reset() {
    // Operations still queued are dropped unfinished, so a caller holding one keeps seeing
    // IsDone() return false.
    State() = ReviewState{};
}

}  // namespace heave
