// The units preferences: what the project file gives and how the host hands it out.
#include <gtest/gtest.h>

#include <string>

#include "API/ErrorCodes.hpp"
#include "API/Preferences.hpp"
#include "HostTest.hpp"
#include "Project.hpp"

namespace {

class HostPreferencesTest : public TestHost::HostTest {};

TEST_F(HostPreferencesTest, DefaultsWithoutASection)
{
    // The text has no units section, so every value read below is a default. Those defaults are 0
    // decimals for lengths, 2 for the other three, and displayed values off.
    LoadText(R"({"format": "quillmark-project"})");
    API_WorkingUnitPrefs working;
    // Set to something other than the expected 0, so that a call which returns NoError without
    // writing the struct is noticed.
    working.lenDecimals = 7;
    ASSERT_EQ(ACAPI_ProjectSetting_GetPreferences(&working, APIPrefs_WorkingUnitsID), NoError);
    EXPECT_EQ(working.lenDecimals, 0);
    EXPECT_EQ(working.areaDecimals, 2);
    EXPECT_EQ(working.volumeDecimals, 2);
    EXPECT_EQ(working.angleDecimals, 2);
    API_CalcUnitPrefs calc;
    // Starts as true for the same reason: only a real write by the call can turn it to false.
    calc.useDisplayedValues = true;
    ASSERT_EQ(ACAPI_ProjectSetting_GetPreferences(&calc, APIPrefs_CalcUnitsID), NoError);
    EXPECT_FALSE(calc.useDisplayedValues);
    // The default section is not written, so files without one stay as they were.
    EXPECT_EQ(Host::SaveProjectText().find("\"units\""), std::string::npos);
}

TEST_F(HostPreferencesTest, ReadWrittenAndReadAgain)
{
    LoadText(R"({"units": {"lengthDecimals": 1, "areaDecimals": 3, "volumeDecimals": 4, "angleDecimals": 0,
             "useDisplayedValues": true}})");
    API_WorkingUnitPrefs working;
    ASSERT_EQ(ACAPI_ProjectSetting_GetPreferences(&working, APIPrefs_WorkingUnitsID), NoError);
    EXPECT_EQ(working.lenDecimals, 1);
    EXPECT_EQ(working.areaDecimals, 3);
    EXPECT_EQ(working.volumeDecimals, 4);
    EXPECT_EQ(working.angleDecimals, 0);
    API_CalcUnitPrefs calc;
    ASSERT_EQ(ACAPI_ProjectSetting_GetPreferences(&calc, APIPrefs_CalcUnitsID), NoError);
    EXPECT_TRUE(calc.useDisplayedValues);

    // A copy is needed here, since the load on the next line replaces the current project.
    const Host::Model::Project before = Host::GetProject();
    LoadText(Host::SaveProjectText());
    EXPECT_EQ(Host::GetProject().units, before.units);
    EXPECT_TRUE(Host::GetProject() == before);

    // The project's content includes its units.
    Host::Model::Project changed = before;
    // The file gave 3, so 2 is a real change and the comparison must see it.
    changed.units.areaDecimals = 2;
    EXPECT_FALSE(changed == before);
}

TEST_F(HostPreferencesTest, BadSectionsNameTheirPath)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // One mistake to a case. A message is the file name, the JSON path and the reason. 9 lies just
    // past the range 0-8, 1.5 is a number but not an integer, and 1 is not taken for true.
    const Case cases[] = {
        {R"({"units": {"lengthDecimal": 1}})", "units.json: $.units.lengthDecimal: unknown key"},
        {R"({"units": {"areaDecimals": 9}})", "units.json: $.units.areaDecimals: integer 9 out of range 0-8"},
        {R"({"units": {"angleDecimals": 1.5}})", "units.json: $.units.angleDecimals: expected an integer"},
        {R"({"units": {"useDisplayedValues": 1}})", "units.json: $.units.useDisplayedValues: expected true or false"},
        {R"({"units": []})", "units.json: $.units: expected an object"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The second argument only names the text in messages, which is where the "units.json: "
        // prefix comes from.
        EXPECT_FALSE(Host::LoadProjectText(c.json, "units.json", &error)) << c.json;
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(HostPreferencesTest, BadArguments)
{
    EXPECT_EQ(ACAPI_ProjectSetting_GetPreferences(nullptr, APIPrefs_WorkingUnitsID), APIERR_BADPARS);
    API_WorkingUnitPrefs working;
    // The pointer is good this time, so the refusal comes from the type id alone.
    EXPECT_EQ(ACAPI_ProjectSetting_GetPreferences(&working, static_cast<API_PrefsTypeID>(99)), APIERR_BADPARS);
}

}  // namespace
