// The review form's reading of the rating summary the maker's web server
// sends ("average;count", any bytes), and the texts made of it.

#include "fuzz_support.h"

#include "info/review_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::application();
    const reviewform::RatingSummary summary = reviewform::parseRatingSummary(fuzz::utf8(data, size));
    const QString stars = reviewform::averageStars(summary.average);
    FUZZ_CHECK(stars.size() == 5);
    FUZZ_CHECK(!reviewform::ratingText(summary).isEmpty());
    FUZZ_CHECK(!reviewform::ratingCountText(summary).isEmpty());
    return 0;
}
