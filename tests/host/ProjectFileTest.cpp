/*
 * Loads project JSON from files and inline text, checks the model it produces, and writes it out
 * again to show that nothing is lost on the way. Host holds one current project: the load helpers
 * replace it, GetProject gives access to it, and SaveProjectText turns it back into JSON. Tests
 * that compare two states therefore copy the Project before the next load or reset. Refused input
 * is checked for its message, with a JSON path or a line and column, and in several tests for
 * leaving the current project untouched. The last test converts element type keys and variation
 * codes without loading a project.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "API/APIGuid.hpp"
#include "HostTest.hpp"
#include "Project.hpp"

namespace {

using namespace Host::Model;

class ProjectFileTest : public TestHost::HostTest {
protected:
    // Looks an element up by its ID text in the current project. The reference points into that
    // project, so use it before the next load or reset.
    static const Element& ElementOf(const char* id) { return Host::GetProject().elements.Get(Id(id)); }
    // Searches the definitions one by one for a full name of the form group/property. A name that
    // is not found marks the test as failed without stopping it, and the first definition stands
    // in because a reference has to be returned.
    static const PropertyDefinition& DefinitionOf(const GS::UniString& fullName)
    {
        const Project& project = Host::GetProject();
        for (const auto& entry : project.propertyDefinitions)
            if (PropertyFullName(project, entry.value) == fullName) return entry.value;
        ADD_FAILURE() << "no property " << fullName.ToUtf8();
        return project.propertyDefinitions.begin()->value;
    }
};

TEST_F(ProjectFileTest, SampleRoundTripsThroughTheWriter)
{
    LoadFile(TestHost::SamplePath());
    // This has to be a copy: GetProject refers to the current project, which the reset and the
    // reload below replace.
    const Project loaded = Host::GetProject();
    const std::string written = Host::SaveProjectText();

    // Clearing first means that the equality below can only come from the written text, not from
    // what was loaded before.
    Host::ResetProject();
    LoadText(written);
    EXPECT_TRUE(Host::GetProject() == loaded);
    // A second save must give the same text, so saving an unchanged project does not alter the
    // file.
    EXPECT_EQ(Host::SaveProjectText(), written);

    // Two-space indent, the format marker first.
    EXPECT_EQ(written.rfind("{\n  \"format\": \"quillmark-project\",\n  \"version\": 1,\n", 0), 0u) << written;
}

TEST_F(ProjectFileTest, SampleReadsAsWritten)
{
    LoadFile(TestHost::SamplePath());
    const Project& project = Host::GetProject();

    EXPECT_EQ(project.info.name, "Sample house");
    EXPECT_FALSE(project.info.untitled);
    ASSERT_EQ(project.stories.GetSize(), 2u);
    EXPECT_EQ(project.stories[1].level, 3.0);
    ASSERT_EQ(project.layers.GetSize(), 6u);
    EXPECT_TRUE(FindLayerByName(project, "Мебель")->hidden);
    EXPECT_TRUE(FindLayerByName(project, "Зоны")->locked);

    const Element& window = ElementOf("OK-1");
    EXPECT_EQ(window.type, API_WindowID);
    EXPECT_EQ(window.owner, Id("W-1"));
    EXPECT_EQ(window.libraryPart, "Окно 1");
    // The file may name a layer, but the element stores its index, so the name is resolved again
    // here for the comparison.
    EXPECT_EQ(window.layer, FindLayerByName(project, "Проёмы")->index);
    EXPECT_EQ(ElementOf("W-3").story, 1);
    EXPECT_EQ(ElementOf("W-3").renovationStatus, API_NewStatus);

    const PropertyDefinition& mark = DefinitionOf("Общие/Марка");
    EXPECT_EQ(GetPropertyValue(ElementOf("W-1"), mark).variants[0].textValue, "НС-1");
    const PropertyDefinition& rule = DefinitionOf("Общие/Марка на плане");
    EXPECT_EQ(rule.description, "Sync_from{Property:Общие/Марка}");

    // Not set: the default is read.
    const PropertyDefinition& status = DefinitionOf("Общие/Статус");
    ASSERT_EQ(status.enumValues.GetSize(), 2u);
    // An unset value and a stored one both come back from GetPropertyValue, and only
    // IsPropertyValueSet tells them apart. W-1 reads the first enumeration key as the default,
    // while W-2 reads the second.
    EXPECT_FALSE(IsPropertyValueSet(ElementOf("W-1"), status));
    EXPECT_EQ(GetPropertyValue(ElementOf("W-1"), status).keys, GS::Array<API_Guid>{status.enumValues[0].key});
    EXPECT_EQ(GetPropertyValue(ElementOf("W-2"), status).keys, GS::Array<API_Guid>{status.enumValues[1].key});
    const PropertyDefinition& height = DefinitionOf("Общие/Высота для GDL");
    EXPECT_EQ(GetPropertyValue(ElementOf("D-1"), height).variants[0].realValue, 2.3);
    EXPECT_EQ(GetPropertyValue(ElementOf("OK-1"), height).variants[0].realValue, 2.1);

    // Availability follows the classification.
    const PropertyDefinition& width = DefinitionOf("Общие/Ширина проёма");
    EXPECT_TRUE(IsPropertyAvailable(ElementOf("OK-1"), width));
    EXPECT_TRUE(IsPropertyAvailable(ElementOf("D-1"), width));
    EXPECT_FALSE(IsPropertyAvailable(ElementOf("W-1"), width));
    EXPECT_TRUE(IsPropertyAvailable(ElementOf("W-1"), mark));

    // Items keep their tree.
    ASSERT_EQ(project.classificationSystems.GetSize(), 1u);
    // There is just one system, so the first entry is the right one whatever the container's
    // order.
    const API_Guid system = project.classificationSystems.begin()->key;
    // A null parent asks for the top-level items of the system.
    EXPECT_EQ(GetClassificationChildren(project, system, APINULLGuid).GetSize(), 6u);
    // An element stores only the GUID of its item for each system. The walk goes from that item to
    // its parent, which shows that the nesting in the file was kept as parent links.
    const ClassificationItem* windows = FindClassificationItem(project, ElementOf("OK-1").classification.Get(system));
    ASSERT_NE(windows, nullptr);
    const ClassificationItem* openings = FindClassificationItem(project, windows->parent);
    ASSERT_NE(openings, nullptr);
    EXPECT_EQ(openings->id, "Opening");
}

TEST_F(ProjectFileTest, MalformedFilesNameThePathAndLeaveTheProject)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // A piece of an object without its outer braces and with a trailing comma, so that a case can
    // append its own elements array. It defines a text property with a known GUID, an enumeration
    // of a and b, and a property limited to items of the Door class.
    const char* base = R"("layers": [{"name": "Walls"}],
        "propertyGroups": [{"name": "G", "properties": [
            {"name": "T", "guid": "00000000-0000-4000-8000-0000000000D1"},
            {"name": "E", "collection": "singleEnum", "values": ["a", "b"]},
            {"name": "Only doors", "availableFor": ["Door"]}]}],
        "classifications": [{"name": "C", "items": [{"id": "Door"}]}],)";
    // The zone record holds 255 UTF-16 units of a name.
    const std::string longZoneName =
        R"({"elements": [{"type": "Zone", "zone": {"name": ")" + std::string(256, 'x') + R"("}}]})";
    // Messages start with the path of the faulty value, where $ is the root and array positions
    // count from zero. GUIDs are compared by value and not by spelling: one ending in a1 repeats
    // one ending in A1, and the message prints the upper-case form along with the place where it
    // was first given.
    const Case cases[] = {
        {R"({"elemnts": []})", "$.elemnts: unknown key"},
        {R"({"elements": [{"type": "Wall", "colour": 1}]})", "$.elements[0].colour: unknown key"},
        {R"({"elements": [{"type": "Wall", "type": "Slab"}]})", "$.elements[0].type: duplicate key"},
        {R"({"elements": [{"type": "Wal"}]})", "$.elements[0].type: unknown element type \"Wal\""},
        {R"({"elements": [{"id": "W"}]})", "$.elements[0]: missing key \"type\""},
        {R"({"elements": [{"type": "Wall", "story": "1"}]})", "$.elements[0].story: expected an integer"},
        {R"({"elements": [{"type": "Wall", "story": 2}]})", "$.elements[0].story: unknown story 2"},
        {R"({"layers": {"name": "Walls"}})", "$.layers: expected an array"},
        {R"({"layers": [{"name": "A", "hidden": 1}]})", "$.layers[0].hidden: expected true or false"},
        {R"({"layers": [{"name": "A"}, {"name": "A"}]})", "$.layers[1].name: duplicate layer name \"A\""},
        {R"({"layers": [{"name": "Walls"}], "elements": [{"type": "Wall", "layer": "Walls X"}]})",
         "$.elements[0].layer: unknown layer \"Walls X\""},
        {R"({"elements": [{"type": "Wall", "layer": 3}]})", "$.elements[0].layer: unknown layer index 3"},
        {longZoneName.c_str(), "$.elements[0].zone.name: at most 255 UTF-16 units"},
        {R"({"elements": [{"type": "Wall", "owner": "W-9"}]})", "$.elements[0].owner: unknown element \"W-9\""},
        {R"({"elements": [{"type": "Wall", "id": "W"}, {"type": "Wall", "id": "W"}, {"type": "Door", "owner": "W"}]})",
         "$.elements[2].owner: ambiguous element ID \"W\""},
        {R"({"elements": [{"type": "Wall"}], "selection": ["nope"]})", "$.selection[0]: unknown element \"nope\""},
        {R"({"elements": [{"type": "Wall", "guid": "00000000-0000-4000-8000-0000000000A1"},
                          {"type": "Wall", "guid": "00000000-0000-4000-8000-0000000000a1"}]})",
         "$.elements[1].guid: duplicate GUID 00000000-0000-4000-8000-0000000000A1 (also at $.elements[0].guid)"},
        {R"({"layers": [{"name": "L", "guid": "00000000-0000-4000-8000-0000000000A1"}],
             "elements": [{"type": "Wall", "guid": "00000000-0000-4000-8000-0000000000A1"}]})",
         "$.elements[0].guid: duplicate GUID 00000000-0000-4000-8000-0000000000A1 (also at $.layers[0].guid)"},
        {R"({"elements": [{"type": "Wall", "guid": "not-a-guid"}]})",
         "$.elements[0].guid: expected a GUID, not \"not-a-guid\""},
        {R"({"format": "other"})", "$.format: expected \"quillmark-project\", not \"other\""},
        {R"({"version": 2})", "$.version: unsupported version 2"},
        {R"({"project": {"name": "P", "owner": "me"}})", "$.project.owner: unknown key"},
        {R"({"propertyGroups": [{"name": "G", "properties": [{"name": "P", "type": "number"}]}]})",
         "$.propertyGroups[0].properties[0].type: unknown value type \"number\""},
        {R"({"propertyGroups": [{"name": "G", "properties": [{"name": "P", "type": "integer", "default": 1.5}]}]})",
         "$.propertyGroups[0].properties[0].default: expected an integer"},
        {R"({"propertyGroups": [{"name": "G", "properties": [{"name": "P", "values": ["a"]}]}]})",
         "$.propertyGroups[0].properties[0].values: only enumerations have values"},
        {R"({"propertyGroups": [{"name": "G", "properties": [{"name": "P", "availableFor": ["X"]}]}]})",
         "$.propertyGroups[0].properties[0].availableFor[0]: unknown classification item \"X\""},
        {R"({"classifications": [{"name": "C", "items": [{"id": "A", "children": [{"id": "A"}]}]}]})",
         "$.classifications[0].items[0].children[0].id: duplicate item ID \"A\" in classification system \"C\""},
        {R"({"elements": [{"type": "Wall", "variation": "ABC"}]})",
         "$.elements[0].variation: expected a four-character code, not \"ABC\""},
        {R"({"elements": [{"type": "Wall", "renovation": "old"}]})",
         "$.elements[0].renovation: unknown renovation status \"old\""},
    };
    // Cases that need the shared definitions above.
    struct BaseCase {
        // Only the elements array; the loop below puts the shared definitions in front of it.
        const char* elements;
        const char* message;
    };
    // A property key may be a full name or a GUID, and both lead to the same definition. G/T and
    // the GUID ending in D1 are therefore one property given twice, while the GUID ending in D2 is
    // well formed but belongs to no definition and is reported as unknown.
    const BaseCase baseCases[] = {
        {R"([{"type": "Wall", "properties": {"G/Nope": 1}}])",
         "$.elements[0].properties[\"G/Nope\"]: unknown property \"G/Nope\""},
        {R"([{"type": "Wall", "properties": {"00000000-0000-4000-8000-0000000000D2": "x"}}])",
         "$.elements[0].properties[\"00000000-0000-4000-8000-0000000000D2\"]: unknown property "
         "\"00000000-0000-4000-8000-0000000000D2\""},
        {R"([{"type": "Wall", "properties": {"G/T": 5}}])", "$.elements[0].properties[\"G/T\"]: expected a text"},
        {R"([{"type": "Wall", "properties": {"G/T": "a", "00000000-0000-4000-8000-0000000000D1": "b"}}])",
         "$.elements[0].properties[\"00000000-0000-4000-8000-0000000000D1\"]: property \"G/T\" given twice"},
        {R"([{"type": "Wall", "properties": {"G/E": "c"}}])",
         "$.elements[0].properties[\"G/E\"]: unknown value \"c\" of \"G/E\""},
        {R"([{"type": "Wall", "properties": {"G/Only doors": "x"}}])",
         "$.elements[0].properties[\"G/Only doors\"]: property \"G/Only doors\" is not available for this "
         "element's classification"},
        {R"([{"type": "Wall", "classification": {"D": "Door"}}])",
         "$.elements[0].classification.D: unknown classification system \"D\""},
        {R"([{"type": "Wall", "classification": {"C": "Window"}}])",
         "$.elements[0].classification.C: unknown item \"Window\" in classification system \"C\""},
    };

    // The sample gives the current project real content, so a refused load that cleared or partly
    // replaced it would show up.
    LoadFile(TestHost::SamplePath());
    const Project before = Host::GetProject();
    // Checks the return value, the whole message including the source name given to the loader,
    // and that the project still equals the copy. Comparing after each case ties any damage to the
    // text that caused it.
    auto expectFailure = [&](const std::string& json, const std::string& message) {
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(json, "bad.json", &error)) << json;
        EXPECT_EQ(error, "bad.json: " + message) << json;
        EXPECT_TRUE(Host::GetProject() == before) << json;
    };
    for (const Case& c : cases) expectFailure(c.json, c.message);
    for (const BaseCase& c : baseCases)
        expectFailure(std::string("{") + base + "\"elements\": " + c.elements + "}", c.message);

    // The shared definitions are fine on their own.
    std::string error;
    EXPECT_TRUE(Host::LoadProjectText(std::string("{") + base + "\"elements\": []}", "ok.json", &error)) << error;
}

TEST_F(ProjectFileTest, SyntaxErrorsGiveLineAndOffset)
{
    LoadText(R"({"elements": [{"type": "Wall"}]})");
    const Project before = Host::GetProject();
    std::string error;
    // The stray brace is at byte 17 counting from zero: two bytes for the first line, then fifteen
    // on the second. Columns count from one, so 17 - 2 + 1 gives column 16.
    EXPECT_FALSE(Host::LoadProjectText("{\n  \"elements\": [}\n", "bad.json", &error));
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the parser's own wording after it open.
    EXPECT_EQ(error.rfind("bad.json: line 2, column 16 (byte 17): ", 0), 0u) << error;
    EXPECT_TRUE(Host::GetProject() == before);

    const std::string missing = TestHost::FixturePath("does-not-exist.json");
    EXPECT_FALSE(Host::LoadProjectFile(missing, &error));
    EXPECT_EQ(error, missing + ": cannot open the file: No such file or directory");
    EXPECT_TRUE(Host::GetProject() == before);

    // A folder gets past opening and fails on reading, so its message differs from that of the
    // missing file above.
    const std::string folder = TestHost::MakeTempDir();
    EXPECT_FALSE(Host::LoadProjectFile(folder, &error));
    EXPECT_EQ(error, folder + ": cannot read the file: Is a directory");
    EXPECT_TRUE(Host::GetProject() == before);
    std::filesystem::remove_all(folder);
}

TEST_F(ProjectFileTest, NumbersAndIndexesPastTheirRangeAreRefused)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // The largest double is about 1.7976931348623157e308, so the value ending in 159 is just far
    // enough past it to round to infinity. An entry without an index takes the previous index plus
    // one: after story 32767 that is 32768, too large for 16 bits, and after 2147483647 it is
    // 2147483648, too large for 32 bits. The path then names the entry that has no index, not the
    // one before it.
    const Case cases[] = {
        // JSON has no infinity: such a file could not be written back.
        {R"({"stories": [{"level": 2e308}]})", "$.stories[0].level: number out of range"},
        {R"({"stories": [{"level": -1.7976931348623159e308}]})", "$.stories[0].level: number out of range"},
        {R"({"attributes": {"buildingMaterials": [{"name": "a", "density": 2e308}]}})",
         "$.attributes.buildingMaterials[0].density: number out of range"},
        // The parser itself refuses exponents past a double's.
        {R"({"stories": [{"level": 1e309}]})", "line 1, column 24 (byte 23): Number too big to be stored in double."},
        // Keys from the file are quoted in paths, so the message stays one line.
        {"{\"a\\nb\": 1}", "$[\"a\\nb\"]: unknown key"},
        {"{\"stories\": [{\"x\\u0001\": 1}]}", "$.stories[0][\"x\\u0001\"]: unknown key"},
        {R"({"stories": [{"index": 32767}, {}]})", "$.stories[1]: implicit story index 32768 out of range"},
        {R"({"layers": [{"index": 2147483647, "name": "a"}, {"name": "b"}]})",
         "$.layers[1]: implicit layer index 2147483648 out of range"},
        {R"({"attributes": {"fills": [{"index": 2147483647, "name": "a"}, {"name": "b"}]}})",
         "$.attributes.fills[1]: implicit fill index 2147483648 out of range"},
        {R"({"attributes": {"surfaces": [{"index": 2147483647, "name": "a"}, {"name": "b"}]}})",
         "$.attributes.surfaces[1]: implicit surface index 2147483648 out of range"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(c.json, "bad.json", &error)) << c.json;
        EXPECT_EQ(error, std::string("bad.json: ") + c.message);
    }
    // The last index of a range is still fine.
    LoadText(R"({"stories": [{"index": 32766}, {}], "layers": [{"index": 2147483646, "name": "a"}, {"name": "b"}]})");
    // 32766 + 1 and 2147483646 + 1 land exactly on the largest allowed index, so the check may
    // refuse only what lies beyond it.
    EXPECT_EQ(Host::GetProject().stories[1].index, 32767);
    EXPECT_EQ(Host::GetProject().layers[1].index, 2147483647);
}

TEST_F(ProjectFileTest, NumbersRoundTripBitForBit)
{
    // Includes fractions that binary cannot hold exactly, the smallest normal magnitude, and the
    // smallest number above zero, where a lost digit or a flush to zero would change the value.
    const double values[] = {1.5702963267948966, 0.1, 1e-300, 123456789.12345678, -2.2250738585072014e-308,
                             0.0, 4.9406564584124654e-324};
    for (const double level : values) {
        char json[128];
        // Seventeen significant digits are enough to identify a double, so the text carries the
        // exact value into the loader. Zero prints as a plain 0, which also covers an integer
        // where a real is expected.
        std::snprintf(json, sizeof(json), R"({"stories": [{"level": %.17g}]})", level);
        LoadText(json);
        const std::string first = Host::SaveProjectText();
        // Checked once after reading and again after saving and reloading, so a failure shows
        // whether the reader or the writer lost the value.
        EXPECT_EQ(Host::GetProject().stories[0].level, level) << json;
        Host::ResetProject();
        LoadText(first);
        EXPECT_EQ(Host::GetProject().stories[0].level, level) << json;
        EXPECT_EQ(Host::SaveProjectText(), first);
    }
}

TEST_F(ProjectFileTest, NumbersAreReadExactlyHoweverTheyAreWritten)
{
    struct Case {
        std::string written;
        double level;
    };
    // The exponent or the number of digits alone must not decide. 0e308 is zero despite its large
    // exponent, and 340 zeros after the point leave about 1.2e-341, which is below the smallest
    // double and rounds to zero. The last value is 2 to the power of 64, one more than an unsigned
    // 64-bit integer holds, so it has to be read as a double.
    const Case cases[] = {
        {"0e308", 0.0},
        {"0." + std::string(340, '0') + "12345678901234567", 0.0},
        {"1" + std::string(30, '0'), 1e30},
        {"0.000000000000000000000000000001", 1e-30},
        {"1e-400", 0.0},
        {"-0.0", -0.0},
        {"18446744073709551616", 18446744073709551616.0},  // past every integer type
    };
    for (const Case& c : cases) {
        LoadText("{\"stories\": [{\"level\": " + c.written + "}]}");
        EXPECT_EQ(Host::GetProject().stories[0].level, c.level) << c.written;
    }
    // Integers stay integers as long as they fit.
    LoadText(R"({"stories": [{"index": -32768}], "layers": [{"index": 2147483647, "name": "a"}]})");
    // This is the lowest value of a 16-bit index.
    EXPECT_EQ(Host::GetProject().stories[0].index, -32768);
}

TEST_F(ProjectFileTest, NestingIsBoundedWithoutExhaustingTheStack)
{
    std::string error;
    // Unclosed: a syntax error at the end, found without recursion.
    EXPECT_FALSE(Host::LoadProjectText(std::string(150000, '['), "deep.json", &error));
    // The input ends after 150000 brackets, so the error is at byte 150000 counting from zero,
    // which is column 150001.
    EXPECT_EQ(error.rfind("deep.json: line 1, column 150001 (byte 150000): ", 0), 0u) << error;

    // Well formed but deeper than any project: refused where it passes the bound.
    EXPECT_FALSE(Host::LoadProjectText(std::string(150000, '[') + std::string(150000, ']'), "deep.json", &error));
    // The first 256 brackets fill bytes 0 to 255 and are accepted. The next one, at byte 256 and
    // column 257, opens level 257 and is refused there.
    EXPECT_EQ(error, "deep.json: line 1, column 257 (byte 256): Nesting deeper than 256 levels.");

    // Classification items nested through "children" are walked recursively; the bound keeps
    // that walk short.
    std::string items = R"({"id": "x"})";
    // Each pass wraps the item in an object and a children array, adding two levels, so 200 passes
    // add 400 and go well past the bound. The number in each ID keeps the IDs distinct, so a
    // duplicate ID is not what gets the file refused.
    for (int i = 0; i < 200; ++i) items = R"({"id": "x)" + std::to_string(i) + R"(", "children": [)" + items + "]}";
    EXPECT_FALSE(Host::LoadProjectText(R"({"classifications": [{"name": "C", "items": [)" + items + "]}]}",
                                       "deep.json", &error));
    EXPECT_NE(error.find("Nesting deeper than 256 levels."), std::string::npos) << error;
}

TEST_F(ProjectFileTest, ReferencesByGuidIdAndGroupName)
{
    // The door and the window name their owner before the wall appears in the file, so references
    // can only be resolved once the elements are known. The same kinds of reference are given in
    // different forms: owners by GUID or ID, layers by index or name, enumeration values by GUID
    // or value.
    LoadText(R"({
      "layers": [{"name": "A", "index": 7}],
      "propertyGroups": [{"name": "Общие", "properties": [
        {"name": "Марка", "guid": "00000000-0000-4000-8000-0000000000D1"},
        {"name": "Номер", "type": "integer", "collection": "multiEnum",
         "values": [{"guid": "00000000-0000-4000-8000-0000000000E1", "value": 1}, {"value": 2}, 3]},
        {"name": "Список", "collection": "list", "default": ["x", "y"]}]}],
      "classifications": [{"guid": "00000000-0000-4000-8000-0000000000C1", "name": "C",
                           "items": [{"id": "Wall", "guid": "00000000-0000-4000-8000-0000000000C2"}]}],
      "elements": [
        {"type": "Door", "id": "D", "owner": "00000000-0000-4000-8000-0000000000A1", "layer": 7},
        {"type": "Window", "id": "O", "owner": "W", "layer": "A"},
        {"type": "Wall", "id": "W", "guid": "00000000-0000-4000-8000-0000000000A1",
         "classification": {"00000000-0000-4000-8000-0000000000C1": "00000000-0000-4000-8000-0000000000C2"},
         "properties": {"00000000-0000-4000-8000-0000000000D1": "по GUID",
                        "Общие/Номер": ["00000000-0000-4000-8000-0000000000E1", 3]}}
      ],
      "selection": ["D", "00000000-0000-4000-8000-0000000000A1"]
    })");
    // This refers to the current project, so the checks that use it come before the reload at the
    // end, and the copy called loaded is what remains to compare with.
    const Project& project = Host::GetProject();
    const API_Guid wall = APIGuidFromString("00000000-0000-4000-8000-0000000000A1");
    EXPECT_EQ(ElementOf("D").owner, wall);
    EXPECT_EQ(ElementOf("O").owner, wall);
    EXPECT_EQ(ElementOf("D").layer, 7);
    EXPECT_EQ(ElementOf("O").layer, 7);
    EXPECT_EQ(ElementOf("W").classification.Get(APIGuidFromString("00000000-0000-4000-8000-0000000000C1")),
              APIGuidFromString("00000000-0000-4000-8000-0000000000C2"));

    const PropertyDefinition& mark = DefinitionOf("Общие/Марка");
    EXPECT_EQ(GetPropertyValue(ElementOf("W"), mark).variants[0].textValue, "по GUID");
    const PropertyDefinition& number = DefinitionOf("Общие/Номер");
    // The three values were written as an object with a GUID, an object without one, and a bare
    // number, and each must become an entry with a key.
    ASSERT_EQ(number.enumValues.GetSize(), 3u);
    // The wall picks its first value by GUID and its other one by the number 3, so the keys are
    // those of entries 0 and 2.
    EXPECT_EQ(GetPropertyValue(ElementOf("W"), number).keys,
              (GS::Array<API_Guid>{number.enumValues[0].key, number.enumValues[2].key}));
    // The door sets neither property. A multiple-choice property without a default then reads as
    // no keys, while the list reads its default of x and y.
    EXPECT_TRUE(GetPropertyValue(ElementOf("D"), number).keys.IsEmpty());
    EXPECT_EQ(GetPropertyValue(ElementOf("D"), DefinitionOf("Общие/Список")).variants,
              (GS::Array<Variant>{MakeText("x"), MakeText("y")}));
    EXPECT_EQ(project.selection, (GS::Array<API_Guid>{Id("D"), wall}));

    // The same project after a round trip, with the readable references written.
    const Project loaded = project;
    const std::string written = Host::SaveProjectText();
    // The wall is referred to by its ID and the property by its full name, although the input also
    // used GUIDs for both kinds of reference.
    EXPECT_NE(written.find("\"owner\": \"W\""), std::string::npos) << written;
    EXPECT_NE(written.find("\"Общие/Номер\": [\n"), std::string::npos) << written;
    LoadText(written);
    EXPECT_TRUE(Host::GetProject() == loaded);
}

TEST_F(ProjectFileTest, MadeGuidsAreDeterministicAndAvoidGivenOnes)
{
    // Loaded twice to show that GUIDs missing from the file are made the same way each time, so
    // they do not depend on chance or on earlier loads.
    Load("minimal.json");
    const API_Guid first = Id("W-1");
    const API_Guid layer = Host::GetProject().layers[0].guid;
    EXPECT_NE(first, APINULLGuid);
    Load("minimal.json");
    EXPECT_EQ(Id("W-1"), first);
    EXPECT_EQ(Host::GetProject().layers[0].guid, layer);

    // A GUID the file gives later is not made again for an earlier element.
    const std::string taken = APIGuidToString(GuidFromCounter(1)).ToUtf8();
    // A comes first and has no GUID, while B claims the one that counter 1 would produce. A must
    // therefore get the GUID of counter 2, which requires the given GUIDs to be known before the
    // first one is made.
    LoadText(R"({"elements": [{"type": "Wall", "id": "A"}, {"type": "Wall", "id": "B", "guid": ")" + taken + "\"}]}");
    EXPECT_EQ(Id("B"), GuidFromCounter(1));
    EXPECT_EQ(Id("A"), GuidFromCounter(2));

    // New GUIDs continue after the loaded ones; a reset starts the counter again.
    EXPECT_EQ(NewGuid(Host::GetProject()), GuidFromCounter(3));
    Host::ResetProject();
    EXPECT_TRUE(Host::GetProject().elements.IsEmpty());
    EXPECT_EQ(NewGuid(Host::GetProject()), GuidFromCounter(1));
}

TEST_F(ProjectFileTest, DefaultsFillWhatIsOmitted)
{
    // The second layer takes index 2 after the first one's 1, and the lamp, which gives only its
    // type, goes on layer 1 and story 0.
    LoadText(R"({"layers": [{"name": "First"}, {"name": "Second"}],
             "propertyGroups": [{"name": "G", "properties": [{"name": "N", "type": "real"}]}],
             "elements": [{"type": "Lamp"}]})");
    const Project& project = Host::GetProject();
    EXPECT_TRUE(project.info.untitled);
    EXPECT_EQ(project.layers[1].index, 2);
    const Element& lamp = project.elements.begin()->value;
    EXPECT_EQ(lamp.layer, 1);
    EXPECT_EQ(lamp.story, 0);
    EXPECT_EQ(lamp.renovationStatus, API_ExistingStatus);
    EXPECT_EQ(lamp.variation, APIVarId_Generic);
    const PropertyDefinition& n = project.propertyDefinitions.begin()->value;
    EXPECT_TRUE(n.editable);
    EXPECT_TRUE(n.availableForAll);
    // A real property without a default reads as 0.0 instead of having no value.
    EXPECT_EQ(GetPropertyValue(lamp, n).variants, GS::Array<Variant>{MakeReal(0.0)});
}

TEST_F(ProjectFileTest, SavedFileLoadsBack)
{
    Load("report_elements.json");
    const Project loaded = Host::GetProject();
    const std::string path = ::testing::TempDir() + "quillmark-project-save.json";
    std::string error;
    ASSERT_TRUE(Host::SaveProjectFile(path, &error)) << error;
    // Without the reset, the comparison after loading could pass on the project that is still in
    // memory.
    Host::ResetProject();
    LoadFile(path);
    EXPECT_TRUE(Host::GetProject() == loaded);
    std::remove(path.c_str());

    // A failed save returns false and gives the path with the system's reason, in the same form as
    // a failed load.
    EXPECT_FALSE(Host::SaveProjectFile("/nonexistent-dir/x.json", &error));
    EXPECT_EQ(error, "/nonexistent-dir/x.json: cannot write the file: No such file or directory");
}

TEST_F(ProjectFileTest, SavingReplacesTheFileAndKeepsItsModeAndLinks)
{
    Load("minimal.json");
    const std::string dir = TestHost::MakeTempDir();
    const std::string file = dir + "/project.json";
    // The old content makes the save replace an existing file rather than create one.
    TestHost::WriteFile(file, "old");
    // Read and write for the owner and read for the group: a set of permissions that a newly
    // created file would not usually have, so losing it in the replacement shows.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    std::filesystem::create_symlink(file, dir + "/link.json");

    std::string error;
    // Saving goes through the link. The link has to stay a link, and the new content has to arrive
    // in the file it points to.
    ASSERT_TRUE(Host::SaveProjectFile(dir + "/link.json", &error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link.json"));
    EXPECT_EQ(TestHost::ReadFile(file), Host::SaveProjectText());
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    // Only the link and the project file may remain, so a temporary file left behind by the save
    // would be noticed. The names are sorted because a directory is listed in no fixed order.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link.json", "project.json"}));
    std::filesystem::remove_all(dir);
}

TEST_F(ProjectFileTest, FindElementBySelectorText)
{
    LoadText(R"({"elements": [
        {"type": "Wall", "id": "W", "guid": "00000000-0000-4000-8000-0000000000A1"},
        {"type": "Wall", "id": "Twin"}, {"type": "Wall", "id": "Twin"}, {"type": "Slab"}]})");
    API_Guid guid;
    // Lower-case digits still match the GUID that the file gives in upper case.
    EXPECT_TRUE(Host::FindElement("00000000-0000-4000-8000-0000000000a1", &guid));
    EXPECT_EQ(guid, APIGuidFromString("00000000-0000-4000-8000-0000000000A1"));
    EXPECT_TRUE(Host::FindElement("W", &guid));
    // Two elements share this ID, so the lookup fails instead of choosing one of them.
    EXPECT_FALSE(Host::FindElement("Twin", &guid));
    // The slab has no ID, yet an empty selector must not find it.
    EXPECT_FALSE(Host::FindElement("", &guid));
    EXPECT_FALSE(Host::FindElement("00000000-0000-4000-8000-0000000000A2", &guid));

    Host::SetSelection({guid});
    EXPECT_EQ(Host::GetSelection(), std::vector<API_Guid>{guid});
}

TEST(ElemTypes, EveryNamedTypeReadsBackFromItsKey)
{
    const GS::Array<API_ElemTypeID> types = AllElemTypes();
    EXPECT_EQ(types.GetSize(), 73u);  // 1..72 and the external (MEP) elements
    for (API_ElemTypeID type : types) {
        // Starts as the type that has no key, so a conversion that leaves it unset cannot pass the
        // comparison below.
        API_ElemTypeID back = API_ZombieElemID;
        // Stops the test on a missing key, since the lines below pass the key on and print it.
        ASSERT_NE(ElemTypeKey(type), nullptr);
        EXPECT_TRUE(ElemTypeFromKey(ElemTypeKey(type), &back)) << ElemTypeKey(type);
        EXPECT_EQ(back, type) << ElemTypeKey(type);
    }
    EXPECT_EQ(ElemTypeKey(API_ZombieElemID), nullptr);

    API_ElemVariationID variation = 0;
    EXPECT_TRUE(VariationFromText("ABCD", &variation));
    // The first character goes into the highest byte: A is 0x41, B 0x42, C 0x43 and D 0x44, which
    // together give 0x41424344.
    EXPECT_EQ(variation, 0x41424344u);
    EXPECT_EQ(VariationToText(variation), "ABCD");
}

}  // namespace
