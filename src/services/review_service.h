#pragma once
// The store's in-app review service: a client requests the review flow (an
// asynchronous operation ending with review information or an error code),
// then launches it with that information (ending with an error code). Error
// code 0 means no error. Operations are polled from the main thread.

#include <memory>

namespace services {

struct ReviewInfo {
    int token = 0;
};

class ReviewOperation {
public:
    virtual ~ReviewOperation() = default;
    virtual bool isDone() const = 0;
    virtual int error() const = 0;
    virtual ReviewInfo result() const = 0;  // the request's review information
};

class ReviewClient {
public:
    virtual ~ReviewClient() = default;
    virtual std::shared_ptr<ReviewOperation> requestReviewFlow() = 0;
    virtual std::shared_ptr<ReviewOperation> launchReviewFlow(const ReviewInfo& info) = 0;
};

class ReviewService {
public:
    virtual ~ReviewService() = default;
    virtual std::unique_ptr<ReviewClient> createClient() = 0;
};

}  // namespace services
