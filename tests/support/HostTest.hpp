#pragma once
// A test of the host layer on its own: a fresh host and an empty project before and after each
// test, with helpers to load projects and find their elements. Needs no add-on.
#include <gtest/gtest.h>

#include <string>

#include "API/APIGuid.hpp"
#include "API/ElementRecords.hpp"
#include "Host.hpp"
#include "Project.hpp"
#include "TestHost.hpp"

namespace TestHost {

class HostTest : public ::testing::Test {
protected:
    void SetUp() override { Host::Reset(); }
    void TearDown() override { Host::Reset(); }

    // Loads a project from tests/fixtures.
    static void Load(const std::string& fixture) { LoadFile(FixturePath(fixture)); }

    // Loads a project file from anywhere.
    static void LoadFile(const std::string& path)
    {
        std::string error;
        ASSERT_TRUE(Host::LoadProjectFile(path, &error)) << error;
    }

    // Loads a project from its text; messages name it sourceName.
    static void LoadText(const std::string& json, const std::string& sourceName = "test.json")
    {
        std::string error;
        ASSERT_TRUE(Host::LoadProjectText(json, sourceName, &error)) << error;
    }

    // Starts a module made of these entry points, as the host starts one.
    static void StartModule(API_AddonType (*checkEnvironment)(API_EnvirParams*), GSErrCode (*registerInterface)(),
                            GSErrCode (*initialize)(), GSErrCode (*freeData)(),
                            const API_ModuleResourceFile* (*resources)())
    {
        Host::ModuleEntryPoints entryPoints;
        entryPoints.checkEnvironment = checkEnvironment;
        entryPoints.registerInterface = registerInterface;
        entryPoints.initialize = initialize;
        entryPoints.freeData = freeData;
        entryPoints.resources = resources;
        std::string error;
        ASSERT_TRUE(Host::LoadModule(entryPoints, nullptr, &error)) << error;
    }

    // The element with that element ID or GUID.
    static API_Guid Id(const char* id)
    {
        API_Guid guid;
        EXPECT_TRUE(Host::FindElement(GS::UniString(id), &guid)) << id;
        return guid;
    }

    // The record of the element with that element ID or GUID.
    static API_Element Read(const char* id)
    {
        API_Element element;
        element.header.guid = Id(id);
        EXPECT_EQ(ACAPI_Element_Get(&element), NoError) << id;
        return element;
    }
};

}  // namespace TestHost
