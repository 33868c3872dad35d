#pragma once
// A test of the add-on's own functions: a fresh host holding the add-on's string lists and a
// fresh property cache before and after each test.
#include <gtest/gtest.h>

#include <string>

#include "AddOnResources.hpp"
#include "Host.hpp"
#include "Project.hpp"
#include "TestHost.hpp"
#include "PropertyCache.hpp"

namespace TestHost {

class AddOnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host::Reset();
        PropertyCache::Instance() = PropertyCache();
        std::string error;
        ASSERT_TRUE(LoadAddOnResources(&error)) << error;
    }

    void TearDown() override
    {
        Host::Reset();
        PropertyCache::Instance() = PropertyCache();
    }

    // Loads a project from tests/fixtures.
    static void Load(const std::string& fixture)
    {
        std::string error;
        ASSERT_TRUE(Host::LoadProjectFile(FixturePath(fixture), &error)) << error;
    }

    // The element with that element ID or GUID.
    static API_Guid Id(const char* id)
    {
        API_Guid guid;
        EXPECT_TRUE(Host::FindElement(GS::UniString(id), &guid)) << id;
        return guid;
    }
};

}  // namespace TestHost
