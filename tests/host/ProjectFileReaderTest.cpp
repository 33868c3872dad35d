// The checks every section of the project file shares: a mistake reads the same wherever it is.
#include <gtest/gtest.h>

#include <string>

#include "Project.hpp"

namespace {

TEST(ProjectFileReader, EverySectionChecksAlike)
{
    struct Case {
        const char* json;
        const char* message;
    };
    const char* group = R"("propertyGroups": [{"name": "G", "properties": [{"name": "N", "type": "integer"}]}])";
    const Case cases[] = {
        // Keys that are data are still given once.
        {R"({"elements": [{"type": "Wall", "properties": {"G/N": 1, "G/N": 2}}]})",
         "$.elements[0].properties[\"G/N\"]: duplicate key"},
        {R"({"elements": [{"type": "Wall", "classification": {"C": "A", "C": "B"}}]})",
         "$.elements[0].classification.C: duplicate key"},
        // A repeated key is named before an unknown one, whichever comes first.
        {R"({"units": {"colour": 1, "areaDecimals": 2, "areaDecimals": 3}})", "$.units.areaDecimals: duplicate key"},
        {R"({"elements": [{"type": "Riser", "part": {"colour": 1, "built": true, "built": false}}]})",
         "$.elements[0].part.built: duplicate key"},
        // Integers past 32 bits are out of range, not something else than an integer.
        {R"({"project": {"userId": 4294967296}})", "$.project.userId: integer 4294967296 out of range"},
        {R"({"elements": [{"type": "Wall", "reservedBy": 4294967296}]})",
         "$.elements[0].reservedBy: integer 4294967296 out of range"},
        {R"({"elements": [{"type": "Wall", "properties": {"G/N": 4294967296}}]})",
         "$.elements[0].properties[\"G/N\"]: integer 4294967296 out of range"},
        {R"({"units": {"areaDecimals": 4294967296}})", "$.units.areaDecimals: integer 4294967296 out of range 0-8"},
        {R"({"elements": [{"type": "Riser", "part": {"frameKind": 1.5}}]})",
         "$.elements[0].part.frameKind: expected an integer"},
        // Numbers too large for a double could not be written back.
        {R"({"elements": [{"type": "Wall", "position": [1, 2e308]}]})",
         "$.elements[0].position[1]: number out of range"},
        {R"({"elements": [{"type": "Object", "gdlParameters": [{"name": "A", "type": "real", "value": -2e308}]}]})",
         "$.elements[0].gdlParameters[0].value: number out of range"},
        {R"({"elements": [{"type": "Wall", "ifc": [{"set": "S", "name": "N", "value": 2e308}]}]})",
         "$.elements[0].ifc[0].value: number out of range"},
    };
    for (const Case& c : cases) {
        std::string json = c.json;
        if (json.find("\"G/N\"") != std::string::npos) json = std::string("{") + group + ", " + json.substr(1);
        Host::ResetProject();
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(json, "r.json", &error)) << json;
        EXPECT_EQ(error, std::string("r.json: ") + c.message);
    }
    Host::ResetProject();
}

}  // namespace
