// The MEP reader: kind words, segment, bend and transition values with their preference
// tables, the routing element's shared data and its caches, related parts, MEP errors, and a
// "{@mep:" rule run through the selection synchronisation.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "API/ErrorCodes.hpp"
#include "API/Properties.hpp"
#include "AddOnTest.hpp"
#include "Definitions.hpp"
#include "HostCalls.hpp"
#include "MEPv1.hpp"
#include "Project.hpp"
#include "ReadingDriver.hpp"
#include "Sync.hpp"
#include "SyncSettings.hpp"

namespace {

// ReadAll requests these keys and Valid looks at no others, so a new key has to be added here
// before the whole-map comparisons can notice it.
constexpr const char* kAllKeys[] = {
    "{@mep:test}",           "{@mep:reference set name}", "{@mep:system}",      "{@mep:routing length}",
    "{@mep:length}",         "{@mep:width}",              "{@mep:height}",      "{@mep:insulation thickness}",
    "{@mep:wall thickness}", "{@mep:shape}",              "{@mep:bend radius}", "{@mep:bend factor radius}",
    "{@mep:element set name}", "{@mep:description}",      "{@mep:diametr}"};

// The report expected after a call is made to fail with APIERR_GENERAL. It is compared with the
// whole report, so a second message would fail the test as well.
constexpr const char* kFailure = "The operation failed with error code 0x81060001.";

class MEPReaderTest : public TestHost::AddOnTest {
protected:
    // The base set-up runs first and the property cache is refreshed once the project is loaded.
    // Clearing the report comes last, so that tests expecting an empty report don't see messages
    // from loading.
    void SetUp() override
    {
        AddOnTest::SetUp();
        Load("mep_reader.json");
        UpdatePropertyCache();
        Host::ClearReport();
    }

    // Requests all the keys for one element in a new dictionary, so no value can carry over from
    // an earlier read.
    static ParamDict ReadAll(const char* elemId)
    {
        ParamDict dict;
        for (const char* key : kAllKeys) dict.Add(key, TestHost::Request(key));
        ParamDictReadSimple(Id(elemId), dict);
        return dict;
    }

    // key → text of every valid value.
    static std::map<std::string, std::string> Valid(const ParamDict& dict)
    {
        std::map<std::string, std::string> valid;
        for (const char* key : kAllKeys) {
            // GetPtr gives null for a key that was not requested, which lets this helper also take
            // dictionaries holding just a few keys.
            const ParamValue* value = dict.GetPtr(key);
            if (value != nullptr && value->isValid) valid[key] = value->val.uniStringValue.ToUtf8();
        }
        return valid;
    }

    // The exact number; the shown one is rounded by the value's format.
    static double Number(const ParamDict& dict, const char* key) { return dict.GetPtr(key)->val.rawDoubleValue; }

    // Element IDs of project elements; "N<i>"/"S<i>" for the nodes and segments of a routing element.
    static std::vector<std::string> Labels(const GS::Array<API_Guid>& guids)
    {
        // Nodes and routing segments get labels made from their place in the routing element.
        // Numbering restarts for each one, so "N0" can stand for a node of the duct or of the
        // pipe.
        std::map<API_Guid, std::string> labels;
        for (const Host::Model::MepRoutingElement& routing : Host::GetProject().mep.routingElements) {
            for (UIndex i = 0; i < routing.nodes.GetSize(); ++i) labels[routing.nodes[i].guid] = "N" + std::to_string(i);
            for (UIndex i = 0; i < routing.segments.GetSize(); ++i)
                labels[routing.segments[i].guid] = "S" + std::to_string(i);
        }
        std::vector<std::string> out;
        for (const API_Guid& guid : guids) {
            // Labels made from the routing data come first; other GUIDs are looked up as project
            // elements, and "?" marks one found in neither. The order of the input is kept, so
            // comparisons also check the order of the list.
            const auto label = labels.find(guid);
            if (label != labels.end()) {
                out.push_back(label->second);
                continue;
            }
            const Host::Model::Element* element = Host::Model::FindElement(Host::GetProject(), guid);
            out.push_back(element != nullptr ? element->id.ToUtf8() : "?");
        }
        return out;
    }
};

using Values = std::map<std::string, std::string>;

// Each step of the chain overwrites "{@mep:test}", so a part of a routing element ends with the
// routing element's word, while terminals and branches have no further step and keep their own.
TEST_F(MEPReaderTest, KindWordIsTheLastWriteOfTheChain)
{
    struct Case {
        const char* element;
        const char* kind;
    };
    const Case cases[] = {
        {"D-TERM", "IsTerminal"},
        {"D-BRANCH", "IsBranch"},
        {"P-BRANCH", "IsBranch"},
        {"DUCT", "IsRoutingElement"},
        // Rigid segment, routing segment, then the routing element it belongs to.
        {"D-SEG-R", "IsRoutingElement"},
        {"D-BEND", "IsRoutingElement"},
        {"P-TR", "IsRoutingElement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        ParamDict dict = TestHost::Dict({"{@mep:test}"});
        ParamDictReadSimple(Id(c.element), dict);
        // Comparing the whole map also proves that asking for one key doesn't make another valid.
        EXPECT_EQ(Valid(dict), (Values{{"{@mep:test}", c.kind}}));
    }
    // Walking the chain through elements of different kinds must not leave error messages behind.
    EXPECT_EQ(Host::GetReportText(), "");
}

// Comparing whole maps shows that sizes, shape, system and table values all stay unread for a
// branch.
TEST_F(MEPReaderTest, StandAloneElementsGiveTheirKindAndReferenceSetOnly)
{
    EXPECT_EQ(Valid(ReadAll("D-BRANCH")),
              (Values{{"{@mep:test}", "IsBranch"}, {"{@mep:reference set name}", "Duct set A"}}));
    EXPECT_EQ(Valid(ReadAll("P-BRANCH")),
              (Values{{"{@mep:test}", "IsBranch"}, {"{@mep:reference set name}", "Pipe set B"}}));
    // Only the requested key is filled.
    ParamDict dict = TestHost::Dict({"{@mep:test}", "{@gdl:a}"});
    // "{@gdl:a}" belongs to another reader and must survive untouched, so the dictionary still
    // holds two entries afterwards.
    ParamDictReadSimple(Id("D-TERM"), dict);
    EXPECT_EQ(dict.GetSize(), 2u);
    EXPECT_FALSE(dict.ContainsKey("{@mep:reference set name}"));
}

TEST_F(MEPReaderTest, RoutingElementGivesSystemAndPolylineLength)
{
    const ParamDict duct = ReadAll("DUCT");
    // at() throws when the key is missing, so an unread system fails the test instead of passing
    // as an empty text.
    EXPECT_EQ(Valid(duct).at("{@mep:system}"), "Supply Air");
    EXPECT_DOUBLE_EQ(Number(duct, "{@mep:routing length}"), 9.0);  // 4 + 3 + 2, the last one vertical

    // System index 0: no system, the length still read.
    const ParamDict pipe = ReadAll("PIPE");
    EXPECT_EQ(Valid(pipe).count("{@mep:system}"), 0u);
    EXPECT_DOUBLE_EQ(Number(pipe, "{@mep:routing length}"), 5.0);
}

// Reading a rigid segment gathers values from several places: its routing segment for the
// cross-section, the preference table for name and description, and the routing element for the
// system.
TEST_F(MEPReaderTest, RectangularDuctSegmentTakesItsOwnRowDescription)
{
    const ParamDict dict = ReadAll("D-SEG-R");
    const Values valid = Valid(dict);
    EXPECT_EQ(valid.at("{@mep:element set name}"), "Rect ducts");
    // Its cross-section's row, not the row of reference id 0.
    EXPECT_EQ(valid.at("{@mep:description}"), "400x200 galvanised");
    EXPECT_EQ(valid.count("{@mep:diametr}"), 0u);
    const ParamValue& shape = *dict.GetPtr("{@mep:shape}");
    // The shape holds both a number and a word. Its type is string, so it is the word that
    // represents it as a property.
    EXPECT_EQ(shape.val.intValue, 1);
    EXPECT_EQ(shape.val.uniStringValue, "Rectangular");
    EXPECT_EQ(shape.type, API_PropertyStringValueType);
    // The routing segment's cross-section replaces the rigid segment's own size.
    EXPECT_DOUBLE_EQ(Number(dict, "{@mep:width}"), 0.4);
    EXPECT_DOUBLE_EQ(Number(dict, "{@mep:height}"), 0.2);
    // This is the segment's own length of 4, not the 9 of the whole route.
    EXPECT_DOUBLE_EQ(Number(dict, "{@mep:length}"), 4.0);
    EXPECT_DOUBLE_EQ(Number(dict, "{@mep:insulation thickness}"), 0.05);
    EXPECT_EQ(valid.at("{@mep:system}"), "Supply Air");
}

// Pipe and duct go through the same checks, because each domain has its own table and reference
// set but must follow the same rule for wall thickness.
TEST_F(MEPReaderTest, CircularSegmentsReadTheirTableRowButKeepTheSegmentWallThickness)
{
    struct Case {
        const char* element;
        const char* setName;
        const char* description;
        double diameter;
        // The value carried by the segment itself. For P-SEG it is 0.0035, although row 7 of the
        // "Pipes" table, read alone in the next test, gives 0.003.
        double wallThickness;
        const char* referenceSet;
    };
    const Case cases[] = {
        {"P-SEG", "Pipes", "DN50 steel", 0.05, 0.0035, "Pipe set B"},
        {"D-SEG-C", "Round ducts", "D200 spiral", 0.2, 0.0006, "Duct set A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        const ParamDict dict = ReadAll(c.element);
        const Values valid = Valid(dict);
        EXPECT_EQ(valid.at("{@mep:element set name}"), c.setName);
        EXPECT_EQ(valid.at("{@mep:description}"), c.description);
        EXPECT_EQ(valid.at("{@mep:reference set name}"), c.referenceSet);
        EXPECT_EQ(valid.at("{@mep:shape}"), "Circular");
        EXPECT_DOUBLE_EQ(Number(dict, "{@mep:diametr}"), c.diameter);
        EXPECT_DOUBLE_EQ(Number(dict, "{@mep:wall thickness}"), c.wallThickness);
        // No insulation reads as 0.
        EXPECT_DOUBLE_EQ(Number(dict, "{@mep:insulation thickness}"), 0.0);
    }
}

// Calls the table reader directly, without a segment read before it, so that the wall thickness is
// still unset and the table's value can be seen.
TEST_F(MEPReaderTest, WallThicknessComesFromTheTableOnlyWhenNotRead)
{
    ACAPI::MEP::UniqueID table;
    // Table identifiers are found by name in the loaded project. If no table matched, the
    // identifier would stay at its default and the first check below would fail.
    for (const auto& t : Host::GetProject().mep.tables)
        if (t.name == "Pipes") table = ACAPI::MEP::UniqueID(t.guid, ACAPI_GetToken());
    // Both entries start unread. A wall thickness that was already valid would be kept, as the
    // previous test shows for P-SEG.
    ParamDict dict = TestHost::Dict({"{@mep:wall thickness}", "{@mep:diametr}"});
    EXPECT_TRUE(MEPv1::ReadPipeSegmentTable(table, ACAPI::MEP::ConnectorShape::Circular, 7, dict));
    EXPECT_DOUBLE_EQ(Number(dict, "{@mep:wall thickness}"), 0.003);
    // Pipes are round only; an unknown row of a found table reads nothing.
    EXPECT_FALSE(MEPv1::ReadPipeSegmentTable(table, ACAPI::MEP::ConnectorShape::Rectangular, 7, dict));
    ParamDict other = TestHost::Dict({"{@mep:description}"});
    // True means that the table was found and suits the shape, not that the row exists. Callers
    // have to look at the entries to learn whether a row was read.
    EXPECT_TRUE(MEPv1::ReadPipeSegmentTable(table, ACAPI::MEP::ConnectorShape::Circular, 99, other));
    EXPECT_FALSE(other.GetPtr("{@mep:description}")->isValid);
}

// An elbow row is chosen by comparing sizes, so there are three cases: a duct bend that fits a
// row, one that fits none, and a pipe bend.
TEST_F(MEPReaderTest, BendsMatchElbowRowsByDiameterAndRadius)
{
    const ParamDict matched = ReadAll("D-BEND");
    Values valid = Valid(matched);
    EXPECT_EQ(valid.at("{@mep:element set name}"), "Duct elbows");
    EXPECT_EQ(valid.at("{@mep:description}"), "Elbow D200 R200");
    EXPECT_DOUBLE_EQ(Number(matched, "{@mep:diametr}"), 0.2);
    EXPECT_DOUBLE_EQ(Number(matched, "{@mep:bend radius}"), 0.2);
    // The factor comes with the matched row; D-BEND-X, which has no row, gets none.
    EXPECT_DOUBLE_EQ(Number(matched, "{@mep:bend factor radius}"), 1.5);
    EXPECT_DOUBLE_EQ(Number(matched, "{@mep:insulation thickness}"), 0.05);
    EXPECT_EQ(valid.at("{@mep:system}"), "Supply Air");

    // A bend without a fitting row still gives the name of its table and its own width, but none
    // of the values that belong to a row. A wrong row would be worse than an empty value.
    const ParamDict unmatched = ReadAll("D-BEND-X");
    valid = Valid(unmatched);
    EXPECT_EQ(valid.at("{@mep:element set name}"), "Duct elbows");
    EXPECT_EQ(valid.count("{@mep:description}"), 0u);
    EXPECT_EQ(valid.count("{@mep:diametr}"), 0u);
    EXPECT_EQ(valid.count("{@mep:bend factor radius}"), 0u);
    EXPECT_DOUBLE_EQ(Number(unmatched, "{@mep:width}"), 0.25);

    EXPECT_EQ(Valid(ReadAll("P-BEND")).at("{@mep:description}"), "Elbow DN50");
    // Finding no row is an ordinary result and is not reported as an error.
    EXPECT_EQ(Host::GetReportText(), "");
}

// A transition has two ports, so its row must match two sizes whichever end the table lists first.
// Here 100 and 50 together select the reducer.
TEST_F(MEPReaderTest, PipeTransitionRowJoinsBothPortSizes)
{
    const ParamDict dict = ReadAll("P-TR");
    const Values valid = Valid(dict);
    EXPECT_EQ(valid.at("{@mep:element set name}"), "Pipe reducers");
    // The row listed wider end first; the straight 50 row before it joins only one size.
    EXPECT_EQ(valid.at("{@mep:description}"), "Reducer 100x50");
    EXPECT_DOUBLE_EQ(Number(dict, "{@mep:length}"), 0.2);
    // The pipe has system index 0, so its parts have no system either, while the route length of 5
    // still reaches them.
    EXPECT_EQ(valid.count("{@mep:system}"), 0u);
    EXPECT_DOUBLE_EQ(Number(dict, "{@mep:routing length}"), 5.0);
}

// Counts host calls to prove the caching. The counter keeps running through the whole test, so
// each expected number includes the calls before it.
TEST_F(MEPReaderTest, RoutingElementIsReadOncePerCommand)
{
    const char* const call = "ACAPI::MEP::RoutingElement::Get";
    // A segment, a bend and the routing element itself all lead to the same routing element, so
    // three reads need one host call.
    ReadAll("D-SEG-R");
    ReadAll("D-BEND");
    ReadAll("DUCT");
    EXPECT_EQ(Host::GetHostCallCount(call), 1);

    // The part list has a cache of its own: its first request adds one call, making 2, and the
    // second adds none.
    const GS::Array<API_Guid> first = MEPv1::GetCachedRoutingElementParts(Id("DUCT"));
    const GS::Array<API_Guid> second = MEPv1::GetCachedRoutingElementParts(Id("DUCT"));
    EXPECT_EQ(Labels(first), Labels(second));
    EXPECT_EQ(Host::GetHostCallCount(call), 2);

    // Both caches are emptied.
    MEPv1::ClearCache();
    // After clearing, the value read and the part list each fetch the routing element again: 2 + 1
    // + 1 = 4.
    ReadAll("D-SEG-C");
    MEPv1::GetCachedRoutingElementParts(Id("DUCT"));
    EXPECT_EQ(Host::GetHostCallCount(call), 4);
}

TEST_F(MEPReaderTest, RelatedElementsAreTheWholeRoutingElement)
{
    // The order is part of the expectation: the routing element, its nodes, the bends and
    // transitions, then each routing segment followed by its rigid segment.
    const std::vector<std::string> duct = {"DUCT", "N0", "N1", "D-BEND", "D-BEND-X", "S0", "D-SEG-R", "S1", "D-SEG-C"};
    const std::vector<std::string> pipe = {"PIPE", "N0", "P-BEND", "P-TR", "S0", "P-SEG"};
    struct Case {
        const char* element;
        std::vector<std::string> related;
    };
    const Case cases[] = {
        {"DUCT", duct}, {"D-BEND", duct}, {"D-SEG-C", duct}, {"P-SEG", pipe},
        // Transitions and stand-alone elements have none; what the caller held is replaced.
        {"P-TR", {}},   {"D-TERM", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // The list starts with an unrelated element, so a result that was appended instead of
        // replaced would show "W" in front.
        GS::Array<API_Guid> guids{Id("W")};
        EXPECT_EQ(MEPv1::GetRelatedElements(Id(c.element), guids), NoError);
        EXPECT_EQ(Labels(guids), c.related);
    }
    // Other elements leave the list alone; an unknown GUID gives the header's error.
    GS::Array<API_Guid> guids{Id("DUCT")};
    // W is not a MEP element: the call succeeds and leaves DUCT in the list, unlike a terminal,
    // for which the list is emptied.
    EXPECT_EQ(MEPv1::GetRelatedElements(Id("W"), guids), NoError);
    EXPECT_EQ(Labels(guids), std::vector<std::string>{"DUCT"});
    EXPECT_EQ(MEPv1::GetRelatedElements(APIGuidFromString("00000000-0000-4000-8000-0000000000AB"), guids),
              APIERR_BADID);
}

// Makes one host call fail at a time and checks which values survive. What was read before the
// failure stays, later steps of the same branch are skipped, and other branches go on.
TEST_F(MEPReaderTest, MEPErrorIsReportedAsItsTextAndEndsOnlyItsBranch)
{
    // The array behind an initializer_list lives as long as this named variable, so the list can
    // be used again in each round.
    const std::initializer_list<const char*> keys = {"{@mep:test}", "{@mep:reference set name}", "{@mep:shape}",
                                                     "{@mep:element set name}", "{@mep:description}"};
    struct Case {
        const char* call;
        const char* element;
        // Holds what is left after the failure. In the RigidSegment case the kind stays
        // "IsRigidSegment", because the chain stops before the later steps can overwrite it.
        Values valid;  // besides the reference set of the element's domain
    };
    const Case cases[] = {
        // Nothing is read past the reference set.
        {"DuctReferenceSet::Get", "D-BRANCH", {}},
        {"RigidSegment::Get", "D-SEG-R", {{"{@mep:test}", "IsRigidSegment"}}},
        // The segment's values stay; the table is not asked.
        {"RoutingSegment::GetCrossSectionReferenceId", "D-SEG-C",
         {{"{@mep:test}", "IsRoutingElement"}, {"{@mep:shape}", "Circular"}}},
        // The routing element is a branch of its own: the bend and its table are still read.
        {"RoutingElement::Get", "D-BEND",
         {{"{@mep:test}", "IsRoutingElement"}, {"{@mep:element set name}", "Duct elbows"},
          {"{@mep:description}", "Elbow D200 R200"}}},
        {"Port::Get", "P-TR", {{"{@mep:test}", "IsRoutingElement"}}},
        {"PipeElbowPreferenceTable::Get", "P-BEND", {{"{@mep:test}", "IsRoutingElement"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A routing element cached by an earlier round would be used without calling the host, and
        // the failure set up below would not happen.
        MEPv1::ClearCache();
        Host::ClearReport();
        const std::string call = std::string("ACAPI::MEP::") + c.call;
        Host::FailHostCall(call, APIERR_GENERAL);
        ParamDict dict = TestHost::Dict(keys);
        ParamDictReadSimple(Id(c.element), dict);
        // The failure is lifted before the checks, so it can't reach the next round or the final
        // read after the loop.
        Host::FailHostCall(call, NoError);

        Values valid;
        for (const char* key : keys)
            if (dict.GetPtr(key)->isValid) valid[key] = dict.GetPtr(key)->val.uniStringValue.ToUtf8();
        Values expected = c.valid;
        // The reference set is read before the other calls that fail here, so it survives in those
        // rounds. The first letter of the element ID tells duct from pipe.
        if (std::string(c.call) != "DuctReferenceSet::Get")
            expected["{@mep:reference set name}"] = c.element[0] == 'D' ? "Duct set A" : "Pipe set B";
        EXPECT_EQ(valid, expected);
        // Equality, not a search: one failure must produce one message, with no follow-up errors
        // from the skipped steps.
        EXPECT_EQ(Host::GetReportText(), kFailure);
    }
    // A failure of one element leaves the next one whole.
    EXPECT_EQ(Valid(ReadAll("D-SEG-R")).at("{@mep:description}"), "400x200 galvanised");
}

// One rigid segment is selected, yet the other segment, the bend and the routing element receive
// their properties too, because the selection is extended by the related elements.
TEST_F(MEPReaderTest, SyncFromMepRuleWritesTheWholeRoutingElement)
{
    UpdatePropertyCache();
    SyncSettings settings;
    // Monitoring is switched off so that the properties checked below come from the one explicit
    // synchronisation.
    settings.SetSyncMon(false);
    settings.SetObjS(true);
    SyncSelected(settings, GS::Array<API_Guid>{Id("D-SEG-C")}, false);

    const auto property = [](const char* elemId, const char* name) { return PropertyText(elemId, name); };
    EXPECT_EQ(property("D-SEG-C", "Desc"), "D200 spiral");
    EXPECT_EQ(property("D-SEG-R", "Desc"), "400x200 galvanised");
    EXPECT_EQ(property("D-BEND", "Desc"), "Elbow D200 R200");
    EXPECT_EQ(property("D-SEG-C", "Kind"), "IsRoutingElement");
    EXPECT_EQ(property("DUCT", "Kind"), "IsRoutingElement");
    // Not part of the selected routing element.
    EXPECT_EQ(property("P-SEG", "Desc"), "-");
}

// Each part type is looked up from the type of its routing element, so the domain carries over:
// ventilation gives a ventilation bend, piping a piping segment. Other types give the null GUID.
TEST(MEPTypeIdTest, PartTypesFollowTheRoutingElementDomain)
{
    using namespace ACAPI::MEP;
    EXPECT_EQ(MEPv1::GetBendTypeID(VentilationRoutingElementID), VentilationBendID);
    EXPECT_EQ(MEPv1::GetRigidSegmentTypeID(PipingRoutingElementID), PipingRigidSegmentID);
    EXPECT_EQ(MEPv1::GetTransitionTypeID(CableCarrierRoutingElementID), CableCarrierTransitionID);
    // Only routing element types map.
    EXPECT_EQ(MEPv1::GetBendTypeID(PipingBendID), APINULLGuid);
}

}  // namespace

namespace {

// "Sync all" reaches MEP elements only with the objects switch on; the host lists them under
// their type and in its MEP collection, and each is synchronised and counted once.
TEST_F(MEPReaderTest, SyncAllCoversMepElementsWithTheObjectsSwitch)
{
    // Both settings run in one test, so the switch is the sole difference between the rounds.
    for (const bool objS : {false, true}) {
        SCOPED_TRACE(objS);
        // The project is loaded again in each round, so properties written by one round can't pass
        // for the result of another.
        Load("mep_reader.json");
        UpdatePropertyCache();
        Host::ClearReport();
        SyncSettings settings;
        settings.SetSyncMon(false);
        settings.SetObjS(objS);
        SyncAll(settings);
        EXPECT_EQ(PropertyText("D-SEG-C", "Desc"), objS ? "D200 spiral" : "-");
        // The count shows that nothing is synchronised twice: elements taken from both the type
        // list and the MEP collection would push it above 12.
        const bool counted = Host::GetReportText().find("SyncByType: External Element 12 qty") != std::string::npos;
        // With the switch off the line must be missing altogether. The full report is printed on
        // failure, so that a different count can be read from it.
        EXPECT_EQ(counted, objS) << Host::GetReportText();
    }
}

}  // namespace
