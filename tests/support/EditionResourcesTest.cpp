/*
 * Checks that each of the edition's icon and picture numbers loads after InitEdition, and that a
 * number with no resource makes the loader return false and leaves the caller's icon or pixmap as
 * it was.
 */
#include "support/ui/EditionResources.h"
#include "common/Printers.h"
#include "support/ProductInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(EditionResources, TheStandardEditionHasItsIconsAndPictures) {
    InitEdition();
    for (int n : {SpecialEditionInfo().AppIcon, SpecialEditionInfo().LogoIcon, SpecialEditionInfo().FloatWinIco}) {
        QIcon icon;
        ASSERT_TRUE(LoadEditionIcon(icon, n)) << n;
        EXPECT_FALSE(icon.pixmap(32).isNull()) << n;
        QPixmap picture;
        ASSERT_TRUE(LoadEditionPicture(picture, n)) << n;
        EXPECT_GT(picture.width(), 16) << n;
    }
    QPixmap logo;
    ASSERT_TRUE(LoadEditionPicture(logo, 2));
    EXPECT_GT(logo.width(), logo.height()); // the logo is a wide picture
}

TEST(EditionResources, AMissingNumberLeavesTheTargetAlone) {
    QIcon icon;
    EXPECT_FALSE(LoadEditionIcon(icon, 4));
    EXPECT_TRUE(icon.isNull());
    // The 5-by-5 pixmap has a known width, so a failed load that still replaced it would show as a
    // width other than 5.
    QPixmap picture(5, 5);
    EXPECT_FALSE(LoadEditionPicture(picture, 101));
    EXPECT_EQ(picture.width(), 5);
}

} // namespace
