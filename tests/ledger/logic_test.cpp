#include "amount_rules.h"
#include <gtest/gtest.h>
TEST(Placeholder, Builds)
{
    EXPECT_TRUE(ledger::amountKeyAccepted(QString(), QChar(u'1')));
}
