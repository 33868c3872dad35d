#pragma once
// A test of the add-on's own functions: a fresh host holding the add-on's string lists and a
// fresh property cache before and after each test.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "AddOnResources.hpp"
#include "HostTest.hpp"
#include "ParamKeys.hpp"
#include "ParamValue.hpp"
#include "PropertyCache.hpp"
#include "SyncMemo.hpp"

namespace TestHost {

// An empty request as the rule parser leaves it: key, name and source flags, nothing read.
inline ParamValue Request(const char* key, const char* name = nullptr)
{
    ParamValue value;
    value.rawName = key;
    value.name = name != nullptr ? name : key;
    SetParamValueSourceFromKey(value);
    return value;
}

// A dictionary of empty requests.
inline ParamDict Dict(std::initializer_list<const char*> keys)
{
    ParamDict dict;
    for (const char* key : keys) dict.Add(key, Request(key));
    return dict;
}

class AddOnTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        PropertyCache::Instance() = PropertyCache();
        SyncMemo::Clear();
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
