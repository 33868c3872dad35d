// Host calls a test makes fail or throw, for the add-on's handling of a host that gives way.
#include <gtest/gtest.h>

#include <new>

#include "API/ErrorCodes.hpp"
#include "API/Elements.hpp"
#include "HostCalls.hpp"
#include "HostTest.hpp"

namespace {

class HostCallFaultsTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        LoadText(R"({"elements": [{"type": "Wall", "id": "W"}]})");
    }

    static GSErrCode ReadHeader()
    {
        API_Elem_Head head;
        head.guid = Id("W");
        return ACAPI_Element_GetHeader(&head);
    }
};

TEST_F(HostCallFaultsTest, OnlyTheNthCallFromNowOnThrows)
{
    ASSERT_EQ(ReadHeader(), NoError);
    Host::ThrowInHostCall("ACAPI_Element_GetHeader", 2);
    EXPECT_EQ(ReadHeader(), NoError);
    EXPECT_THROW(ReadHeader(), std::bad_alloc);
    EXPECT_EQ(ReadHeader(), NoError);
    // The call that threw counts as made.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetHeader"), 4);
    // A count below 1 plants nothing.
    Host::ThrowInHostCall("ACAPI_Element_GetHeader", 0);
    EXPECT_EQ(ReadHeader(), NoError);
}

TEST_F(HostCallFaultsTest, AThrowComesBeforeAPlannedFailureAndResetForgetsIt)
{
    Host::FailHostCall("ACAPI_Element_GetHeader", APIERR_GENERAL);
    Host::ThrowInHostCall("ACAPI_Element_GetHeader", 1);
    EXPECT_THROW(ReadHeader(), std::bad_alloc);
    EXPECT_EQ(ReadHeader(), APIERR_GENERAL);

    Host::ThrowInHostCall("ACAPI_Element_GetHeader", 1);
    Host::Reset();
    LoadText(R"({"elements": [{"type": "Wall", "id": "W"}]})");
    EXPECT_EQ(ReadHeader(), NoError);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI_Element_GetHeader"), 1);
}

}  // namespace
