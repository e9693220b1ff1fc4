#pragma once
// The phone's own services, as the front-end supplies them (on a desktop:
// stand-ins). A service that was never supplied is a stand-in that does
// nothing but say so in the debug log, so the game never checks for absence.

#include "engine/ads_sdk.h"
#include "engine/notification_scheduler.h"
#include "engine/review_service.h"

namespace engine {

class PhoneServices {
public:
    PhoneServices();
    ~PhoneServices();

    AdsSdk& ads() { return ads_ ? *ads_ : *absentAds_; }
    ReviewService& review() { return review_ ? *review_ : *absentReview_; }
    NotificationScheduler& notifications() { return notify_ ? *notify_ : *absentNotify_; }

    // Not owned; null puts the absent stand-in back.
    void setAds(AdsSdk* ads) { ads_ = ads; }
    void setReview(ReviewService* review) { review_ = review; }
    void setNotifications(NotificationScheduler* n) { notify_ = n; }

private:
    AdsSdk* ads_ = nullptr;
    ReviewService* review_ = nullptr;
    NotificationScheduler* notify_ = nullptr;
    std::unique_ptr<AdsSdk> absentAds_;
    std::unique_ptr<ReviewService> absentReview_;
    std::unique_ptr<NotificationScheduler> absentNotify_;
};

}  // namespace engine
