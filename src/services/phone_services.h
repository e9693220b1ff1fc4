#pragma once
// The phone's own services, as the front-end supplies them (on a desktop:
// stand-ins). A service that was never supplied is a stand-in that does
// nothing but say so in the debug log, so the game never checks for absence.
// The game reaches them through phone(): one set for the process, as a phone
// has one ads SDK, one store and one notification centre.

#include "services/ads_sdk.h"
#include "services/notification_scheduler.h"
#include "services/review_service.h"

namespace services {

class PhoneServices {
public:
    PhoneServices();
    ~PhoneServices();

    AdsSdk& ads() { return ads_ ? *ads_ : *absentAds_; }
    ReviewService& review() { return review_ ? *review_ : *absentReview_; }
    NotificationScheduler& notifications() { return notify_ ? *notify_ : *absentNotify_; }

    // Not owned; null puts the absent stand-in back. Whoever supplies a
    // service takes it back (clear()) before the service goes.
    void setAds(AdsSdk* ads) { ads_ = ads; }
    void setReview(ReviewService* review) { review_ = review; }
    void setNotifications(NotificationScheduler* n) { notify_ = n; }
    void clear() { ads_ = nullptr; review_ = nullptr; notify_ = nullptr; }

private:
    AdsSdk* ads_ = nullptr;
    ReviewService* review_ = nullptr;
    NotificationScheduler* notify_ = nullptr;
    std::unique_ptr<AdsSdk> absentAds_;
    std::unique_ptr<ReviewService> absentReview_;
    std::unique_ptr<NotificationScheduler> absentNotify_;
};

// The process's phone services.
PhoneServices& phone();

}  // namespace services
