#pragma once
// Stand-in for the platform's in-app review API. Requests and launches are operations that complete on the
// next ReviewManager::Poll() (the app polls once per frame), so callers wait for them as on a device.

#include <memory>
#include <string_view>
#include <vector>

namespace heave {

enum class ReviewErrorCode { None = 0, ServiceUnavailable, InvalidRequest, InternalError };

const char* ReviewErrorCodeName(ReviewErrorCode code);

/// Ticket for one launch; only a successful request hands out a valid one.
class ReviewInfo {
public:
    bool IsValid() const { return m_valid; }

private:
    friend class ReviewManager;
    bool m_valid = false;
};

/// Nothing comes back from a launch but its error code.
struct ReviewLaunchResult {};

template <class T>
class ReviewOperation {
public:
    bool IsDone() const { return m_done; }
    ReviewErrorCode Error() const { return m_error; }
    /// Meaningful once done without error.
    const T& Result() const { return m_result; }

private:
    friend class ReviewManager;
    bool m_done = false;
    ReviewErrorCode m_error = ReviewErrorCode::None;
    T m_result{};
};

class ReviewManager {
public:
    using RequestOperation = std::shared_ptr<ReviewOperation<ReviewInfo>>;
    using LaunchOperation = std::shared_ptr<ReviewOperation<ReviewLaunchResult>>;

    RequestOperation RequestReviewFlow();
    /// An info that did not come from a successful request fails with InvalidRequest.
    LaunchOperation LaunchReviewFlow(const ReviewInfo& info);

    /// Completes every operation started before this call.
    static void Poll();

    /// Errors the next requests / launches complete with (None unless a test says otherwise).
    static void SetSimulatedRequestError(ReviewErrorCode error);
    static void SetSimulatedLaunchError(ReviewErrorCode error);
    static int LaunchCount();
    static void Reset();
};

}  // namespace heave
