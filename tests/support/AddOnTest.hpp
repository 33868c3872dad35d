#pragma once
// A test of the add-on's own functions: a fresh host holding the add-on's string lists and a
// fresh property cache before and after each test.
#include <gtest/gtest.h>

#include <string>

#include "AddOnResources.hpp"
#include "HostTest.hpp"
#include "PropertyCache.hpp"

namespace TestHost {

class AddOnTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        PropertyCache::Instance() = PropertyCache();
        std::string error;
        ASSERT_TRUE(LoadAddOnResources(&error)) << error;
    }

    void TearDown() override
    {
        HostTest::TearDown();
        PropertyCache::Instance() = PropertyCache();
    }
};

}  // namespace TestHost
