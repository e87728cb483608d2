// The headless device comes up clean under validation: no message for start-up and teardown.
#include "support/headless_device.h"

TEST(HeadlessDevice, StartsAndStopsWithoutValidationMessages) {
    kelto::test::HeadlessDevice dev({.synchronization_validation = true});
    EXPECT_NE(dev.ctx.device, VK_NULL_HANDLE);
    EXPECT_NE(dev.ctx.graphics_queue, VK_NULL_HANDLE);
    EXPECT_NO_VALIDATION_MESSAGES(dev);
}
