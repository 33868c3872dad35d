// The host's MEP interface as the MEP reader uses it: a duct run (routing element, two rigid
// segments, a bend) and a pipe run with a transition, their preference tables, failures and
// the "mep" section of the project file.
#include <gtest/gtest.h>

#include <string>

#include "ACAPI/MEPAPI.hpp"
#include "API/Attributes.hpp"
#include "API/ErrorCodes.hpp"
#include "HostCalls.hpp"
#include "HostTest.hpp"
#include "Project.hpp"

namespace {

using namespace ACAPI::MEP;

// Short form for the constants below, which are built from text before the tests run.
API_Guid G(const char* text) { return APIGuidFromString(text); }

// Nodes, segments and ports are parts of a run and have no element id to look up, so the tests
// name them by guid. These must match the guids in mep_duct.json and mep_pipe.json.
const API_Guid kNode1 = G("4E9D0000-0000-4000-8000-000000000002");
const API_Guid kRectangularSegment = G("4E9D0000-0000-4000-8000-000000000011");
const API_Guid kCircularSegment = G("4E9D0000-0000-4000-8000-000000000012");
const API_Guid kPipeNode1 = G("4E9D0000-0000-4000-8000-000000000022");
const API_Guid kPipeSegment2 = G("4E9D0000-0000-4000-8000-000000000032");
const API_Guid kWiderPort = G("4E9D0000-0000-4000-8000-000000000041");

// The helpers turn fixture names into ids and unpack results. None of them stops a test: on a
// mismatch they record a failure and hand back a default value, so one broken step may cause
// further failures after it.
class HostMepTest : public TestHost::HostTest {
protected:
    // An id is a guid together with the add-on's token. The Get calls find nothing under another
    // token, so test ids are made here.
    static UniqueID U(const API_Guid& guid) { return UniqueID(guid, ACAPI_GetToken()); }
    // Takes an element id of the fixture, such as "SEG-1". The text of a guid goes through G first
    // and then to the overload above.
    static UniqueID U(const char* elementId) { return U(Id(elementId)); }

    // Fills in the guid alone and lets the host complete the header, the way a reader learns the
    // type of an element it has just a guid for.
    static API_ElemType TypeOf(const char* elementId)
    {
        API_Elem_Head head;
        head.guid = Id(elementId);
        EXPECT_EQ(ACAPI_Element_GetHeader(&head), NoError);
        return head.type;
    }

    // A copy: the result is a temporary.
    template <class T>
    static T Ok(const ACAPI::Result<T>& result)
    {
        // The error text is unwrapped only if there is an error, and then appears in the test's
        // output.
        EXPECT_TRUE(result.IsOk()) << (result.IsErr() ? result.UnwrapErr().text.ToUtf8() : "");
        // A failed result gives a default T, so T needs a default constructor as well as a copy.
        return result.IsOk() ? result.Unwrap() : T();
    }

    // Gives the error code of a result that is expected to fail. A result that succeeded is
    // recorded as a failure and gives NoError, which then differs from the expected code too.
    template <class T>
    static GSErrCode ErrorOf(const ACAPI::Result<T>& result)
    {
        EXPECT_TRUE(result.IsErr());
        return result.IsErr() ? result.UnwrapErr().kind : NoError;
    }

    // A table's id by its name in the fixture.
    static UniqueID Table(const char* name)
    {
        // Looks straight into the loaded project rather than through the MEP calls, so it adds
        // nothing to their call counts. It sees the project loaded last, so Load has to come
        // first.
        for (const auto& table : Host::GetProject().mep.tables)
            if (table.name == name) return U(table.guid);
        ADD_FAILURE() << name;
        return UniqueID();
    }
};

// All MEP elements share one type, API_ExternalElemID, and differ by classID. The checks read
// both, which the wall cases at the end bring out.
TEST_F(HostMepTest, HeadersCarryTheKindAndTheKindChecksFollowIt)
{
    Load("mep_duct.json");
    struct Case {
        const char* element;
        API_Guid kind;
        bool (*check)(const API_ElemType&);
    };
    const Case cases[] = {
        {"DUCT-1", VentilationRoutingElementID, IsRoutingElement},
        {"SEG-1", VentilationRigidSegmentID, IsRigidSegment},
        {"BEND-1", VentilationBendID, IsBend},
        {"TERM-1", VentilationTerminalID, IsTerminal},
    };
    for (const Case& c : cases) {
        const API_ElemType type = TypeOf(c.element);
        EXPECT_EQ(type.typeID, API_ExternalElemID) << c.element;
        EXPECT_EQ(type.classID, c.kind) << c.element;
        EXPECT_TRUE(c.check(type)) << c.element;
        EXPECT_TRUE(IsVentilation(type)) << c.element;
        // The rows are all ventilation and none is a transition, so these checks must say no
        // throughout.
        EXPECT_FALSE(IsPiping(type) || IsCableCarrier(type) || IsTransition(type)) << c.element;
    }
    // An ordinary element has a null classID, so no MEP check can match it.
    const API_ElemType wall = TypeOf("W-1");
    EXPECT_EQ(wall.classID, APINULLGuid);
    EXPECT_FALSE(IsVentilation(wall) || IsTerminal(wall));
    // A kind id on another element type is no MEP element.
    API_ElemType notMep(API_WallID);
    // The right kind on the wrong type: a check that compared classID alone would take this wall
    // for a bend.
    notMep.classID = VentilationBendID;
    EXPECT_FALSE(IsBend(notMep));
}

TEST_F(HostMepTest, CollectsEveryMepElementInProjectOrderForTheAddOnsTokenOnly)
{
    Load("mep_duct.json");
    GS::Array<API_Guid> guids;
    for (const UniqueID& id : CollectAllMEPElements(ACAPI_GetToken())) {
        // The ids must carry the token they were asked for with, or the Get calls would refuse
        // them.
        EXPECT_EQ(id.GetToken(), ACAPI_GetToken());
        guids.Push(id.GetGuid());
    }
    // The wall of the same fixture is missing from the list, and the order is compared along with
    // the contents.
    EXPECT_EQ(guids, (GS::Array<API_Guid>{Id("DUCT-1"), Id("SEG-1"), Id("SEG-2"), Id("BEND-1"), Id("TERM-1")}));
    EXPECT_TRUE(CollectAllMEPElements(APINULLGuid).IsEmpty());
}

// Follows the links the way a reader does, from the routing element to its nodes and segments, and
// from there to the rigid segments and the bend. Each of these parts must also name the one it
// belongs to, so the links are checked in both directions.
TEST_F(HostMepTest, DuctRunReadsThroughItsParts)
{
    Load("mep_duct.json");
    const RoutingElement routing = Ok(RoutingElement::Get(U("DUCT-1")));
    EXPECT_EQ(routing.GetMEPSystem(), 1);
    ASSERT_EQ(routing.GetPolyLine().GetSize(), 3u);
    EXPECT_EQ(routing.GetPolyLine()[2].y, 3.0);
    // A run without a branch table answers with an error rather than an empty id, so a caller has
    // to look at the result before unwrapping it.
    EXPECT_EQ(ErrorOf(routing.GetBranchPreferenceTableId()), APIERR_GENERAL);
    // Three points of the line give three nodes with two segments between them. The check is fatal
    // because node 1 is read below.
    ASSERT_EQ(routing.GetRoutingNodeIds().GetSize(), 3u);
    EXPECT_EQ(routing.GetRoutingSegmentIds(), (GS::Array<UniqueID>{U(kRectangularSegment), U(kCircularSegment)}));

    // The middle node is the corner of the run, so this is where the bend hangs. The end nodes are
    // not looked at.
    const RoutingNode node = Ok(RoutingNode::Get(routing.GetRoutingNodeIds()[1]));
    EXPECT_EQ(node.GetRoutingElementId(), U("DUCT-1"));
    EXPECT_EQ(node.GetBendIds(), GS::Array<UniqueID>{U("BEND-1")});
    EXPECT_TRUE(node.GetTransitionIds().IsEmpty());

    const RoutingSegment segment = Ok(RoutingSegment::Get(U(kRectangularSegment)));
    EXPECT_EQ(segment.GetRoutingElementId(), U("DUCT-1"));
    EXPECT_EQ(segment.GetPreferenceTableId(), Table("Rectangular ducts"));
    EXPECT_EQ(segment.GetCrossSectionShape(), ConnectorShape::Rectangular);
    EXPECT_EQ(segment.GetCrossSectionWidth(), 0.4);
    EXPECT_EQ(segment.GetCrossSectionHeight(), 0.2);
    EXPECT_EQ(segment.GetWallThickness(), 0.001);
    // Wrapped in a result because a segment may have no reference id, as the second pipe segment
    // shows. The id 3 leads to a row of the segment's preference table, the one described as
    // "400x200 galvanised".
    EXPECT_EQ(Ok(segment.GetCrossSectionReferenceId()), 3u);
    EXPECT_EQ(segment.GetRigidSegmentIds(), GS::Array<UniqueID>{U("SEG-1")});

    const RigidSegment insulated = Ok(RigidSegment::Get(U("SEG-1")));
    EXPECT_EQ(insulated.GetRoutingSegmentId(), U(kRectangularSegment));
    EXPECT_EQ(insulated.GetLength(), 4.0);
    EXPECT_EQ(insulated.GetWidth(), 0.4);
    EXPECT_EQ(insulated.GetInsulationThickness(), 0.05);
    // No insulation is an empty optional, not a thickness of 0.
    EXPECT_FALSE(Ok(RigidSegment::Get(U("SEG-2"))).GetInsulationThickness().has_value());

    const Bend bend = Ok(Bend::Get(U("BEND-1")));
    // Leads back to the node whose list named this bend.
    EXPECT_EQ(bend.GetRoutingNodeId(), U(kNode1));
    EXPECT_EQ(bend.GetShape(), ConnectorShape::Circular);
    EXPECT_EQ(bend.GetWidth(), 0.2);
    EXPECT_EQ(bend.GetRadius(), 0.2);
    EXPECT_EQ(Ok(bend.GetFactorRadius()), 1.0);
    EXPECT_EQ(bend.GetInsulationThickness(), 0.05);
    EXPECT_EQ(Ok(bend.GetPreferenceTable()), Table("Duct elbows"));

    EXPECT_EQ(Ok(DuctReferenceSet::Get()).GetName(), "Galvanised steel ducts");
    // A project holds the two reference sets independently, and this one has no set for pipes.
    // That is an error, not a set without a name.
    EXPECT_EQ(ErrorOf(PipeReferenceSet::Get()), APIERR_GENERAL);
}

// The system number a routing element gives is an attribute index: DUCT-1 answers 1, which is
// "Supply Air" here. The project has no system 2, so asking for it fails.
TEST_F(HostMepTest, MepSystemsAreAttributesByIndex)
{
    Load("mep_duct.json");
    API_Attribute attribute;
    attribute.header.typeID = API_MEPSystemID;
    attribute.header.index = 1;
    ASSERT_EQ(ACAPI_Attribute_Get(&attribute), NoError);
    EXPECT_EQ(attribute.header.name, "Supply Air");
    attribute.header.index = 2;
    EXPECT_EQ(ACAPI_Attribute_Get(&attribute), APIERR_BADINDEX);
}

TEST_F(HostMepTest, PipeRunWithATransitionAndItsPorts)
{
    Load("mep_pipe.json");
    const RoutingElement routing = Ok(RoutingElement::Get(U("PIPE-1")));
    EXPECT_EQ(routing.GetMEPSystem(), 2);
    // Unlike the duct, this run has a branch table, so the same call succeeds.
    EXPECT_EQ(Ok(routing.GetBranchPreferenceTableId()), Table("Pipe elbows"));
    EXPECT_TRUE(IsPiping(TypeOf("RED-1")) && IsTransition(TypeOf("RED-1")));
    EXPECT_TRUE(IsAccessory(TypeOf("VALVE-1")));

    // A node keeps bends and transitions in separate lists. Here the reducer is found in the
    // second.
    EXPECT_EQ(Ok(RoutingNode::Get(U(kPipeNode1))).GetTransitionIds(), GS::Array<UniqueID>{U("RED-1")});
    const Transition transition = Ok(Transition::Get(U("RED-1")));
    EXPECT_EQ(transition.GetRoutingNodeId(), U(kPipeNode1));
    EXPECT_EQ(transition.GetLength(), 0.2);
    EXPECT_EQ(transition.GetInsulationThickness(), 0.02);
    EXPECT_EQ(transition.GetWiderPortID(), U(kWiderPort));
    EXPECT_EQ(Ok(transition.GetPreferenceTable()), Table("Reducers"));
    // A transition gives the ids of its ports, not their sizes, so the widths take one more step
    // through Port::Get.
    const Port wider = Ok(Port::Get(transition.GetWiderPortID()));
    const Port narrower = Ok(Port::Get(transition.GetNarrowerPortID()));
    EXPECT_EQ(wider.GetHeight(), 0.05);
    EXPECT_EQ(narrower.GetShape(), ConnectorShape::Circular);
    // Half of the wider port's 0.05, which shows that the two ports are not mixed up.
    EXPECT_EQ(narrower.GetWidth(), 0.025);

    // The second segment has no cross-section reference id.
    EXPECT_EQ(ErrorOf(Ok(RoutingSegment::Get(U(kPipeSegment2))).GetCrossSectionReferenceId()), APIERR_GENERAL);
    EXPECT_EQ(Ok(PipeReferenceSet::Get()).GetName(), "Steel pipes EN 10255");
}

// Tables can be read in two ways: by row number, counted from 0, or by the reference ids that
// segments carry. The two ways fail with different codes.
TEST_F(HostMepTest, PreferenceTablesByRowAndByReferenceId)
{
    Load("mep_pipe.json");
    const PipeTransitionPreferenceTable reducers = Ok(PipeTransitionPreferenceTable::Get(Table("Reducers")));
    EXPECT_EQ(reducers.GetName(), "Reducers");
    EXPECT_EQ(reducers.GetSize(), 1u);
    // Row 0 goes from 0.05 with reference id 20 to 0.025 with reference id 15, so both ways below
    // must reach the same row.
    EXPECT_EQ(Ok(reducers.GetBeginDiameter(0)), 0.05);
    EXPECT_EQ(Ok(reducers.GetEndDiameter(0)), 0.025);
    EXPECT_EQ(Ok(reducers.GetBeginReferenceId(0)), 20u);
    EXPECT_EQ(Ok(reducers.GetEndReferenceId(0)), 15u);
    EXPECT_TRUE(Ok(reducers.IsRowValidByReferenceIds(20, 15)));
    EXPECT_EQ(Ok(reducers.GetDescriptionByReferenceIds(20, 15)), "Reducer DN50xDN25");
    // With one row, 0 is the last valid number. A row past the end is APIERR_BADINDEX.
    EXPECT_EQ(ErrorOf(reducers.GetEndDiameter(1)), APIERR_BADINDEX);
    // The pair has a direction: 20 to 15 is in the table, 15 to 20 is not. A pair that is not
    // there gives APIERR_BADPARS rather than a valid result of false.
    EXPECT_EQ(ErrorOf(reducers.IsRowValidByReferenceIds(15, 20)), APIERR_BADPARS);

    const PipeSegmentPreferenceTable pipes = Ok(PipeSegmentPreferenceTable::Get(Table("Steel pipes")));
    EXPECT_EQ(Ok(pipes.GetDiameterByReferenceId(15)), 0.025);
    EXPECT_EQ(Ok(pipes.GetWallThicknessByReferenceId(20)), 0.0036);
    EXPECT_EQ(Ok(pipes.GetDescriptionByReferenceId(20)), "DN50");
    // An unknown reference id is an error even when the question is whether the row is valid.
    // False is kept for rows that exist but are marked as not valid, as in the duct tables.
    EXPECT_EQ(ErrorOf(pipes.IsRowValidByReferenceId(99)), APIERR_BADPARS);

    const PipeElbowPreferenceTable elbows = Ok(PipeElbowPreferenceTable::Get(Table("Pipe elbows")));
    // The one call to GetRadius in this test. The count checked below depends on it, and
    // GetRadiusByReferenceId does not add to that count.
    EXPECT_EQ(Ok(elbows.GetRadius(0)), 0.075);
    EXPECT_EQ(Ok(elbows.GetRadiusByReferenceId(20)), 0.075);
    // Calls on a table count under its own class.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI::MEP::PipeElbowPreferenceTable::GetRadius"), 1);
    EXPECT_EQ(Host::GetHostCallCount("ACAPI::MEP::DuctElbowPreferenceTable::GetRadius"), 0);

    // A table is got only through its own class.
    EXPECT_EQ(ErrorOf(DuctElbowPreferenceTable::Get(Table("Pipe elbows"))), APIERR_BADID);
    // The same holds for segments: a pipe table is not found through a duct class, though its id
    // is right.
    EXPECT_EQ(ErrorOf(DuctCircularSegmentPreferenceTable::Get(Table("Steel pipes"))), APIERR_BADID);
}

TEST_F(HostMepTest, DuctTablesAnswerValidityPerRow)
{
    Load("mep_duct.json");
    const DuctElbowPreferenceTable elbows = Ok(DuctElbowPreferenceTable::Get(Table("Duct elbows")));
    // The row exists, so the answer is a success that holds false.
    EXPECT_FALSE(Ok(elbows.IsRowValidByReferenceId(1)));
    // Row 1 has reference id 2: row numbers and reference ids are different things and may be off
    // by one, so they must not be swapped.
    EXPECT_EQ(Ok(elbows.GetReferenceId(1)), 2u);
    EXPECT_EQ(Ok(elbows.GetDiameterByReferenceId(2)), 0.2);
    // A row without a description gives an empty text and no error.
    EXPECT_EQ(Ok(elbows.GetDescriptionByReferenceId(1)), "");
    const auto rectangular = Ok(DuctRectangularSegmentPreferenceTable::Get(Table("Rectangular ducts")));
    // This table takes a reference id here, not a row number: 3 is the one the rectangular segment
    // carries, and 0 fails with APIERR_BADPARS like other unknown reference ids.
    EXPECT_EQ(Ok(rectangular.GetDescription(3)), "400x200 galvanised");
    EXPECT_EQ(ErrorOf(rectangular.GetDescription(0)), APIERR_BADPARS);
    const auto round = Ok(DuctCircularSegmentPreferenceTable::Get(Table("Round ducts")));
    EXPECT_FALSE(Ok(round.IsRowValidByReferenceId(6)));
}

// Whatever the reason an id does not fit, be it the token, the type, the class or an empty id, the
// answer is the same APIERR_BADID.
TEST_F(HostMepTest, UnknownIdsForeignTokensAndWrongClassesFindNothing)
{
    Load("mep_duct.json");
    // The guid is right and the token alone is wrong, so the refusal can come from nothing else.
    const UniqueID foreign(Id("DUCT-1"), G("11111111-2222-4333-8444-555555555555"));
    const ACAPI::Result<RoutingElement> refused = RoutingElement::Get(foreign);
    EXPECT_EQ(ErrorOf(refused), APIERR_BADID);
    EXPECT_FALSE(refused.UnwrapErr().text.IsEmpty());
    EXPECT_EQ(ErrorOf(RoutingElement::Get(U("W-1"))), APIERR_BADID);
    // These two are MEP elements, but of another class than the one asked for. Being in the "mep"
    // section is not enough.
    EXPECT_EQ(ErrorOf(RoutingElement::Get(U("SEG-1"))), APIERR_BADID);
    EXPECT_EQ(ErrorOf(Bend::Get(U("SEG-1"))), APIERR_BADID);
    EXPECT_EQ(ErrorOf(Transition::Get(U("TERM-1"))), APIERR_BADID);
    // Parts without an element of their own are kept apart too: a node's guid finds no segment.
    EXPECT_EQ(ErrorOf(RoutingSegment::Get(U(kNode1))), APIERR_BADID);
    EXPECT_EQ(ErrorOf(Port::Get(UniqueID())), APIERR_BADID);
    EXPECT_EQ(ErrorOf(DuctElbowPreferenceTable::Get(U(kNode1))), APIERR_BADID);
}

TEST_F(HostMepTest, CallsAreCountedAndFailOnRequest)
{
    Load("mep_duct.json");
    // The results are dropped, as the calls are made for their count.
    Ok(RoutingElement::Get(U("DUCT-1")));
    Ok(RoutingElement::Get(U("DUCT-1")));
    EXPECT_EQ(Host::GetHostCallCount("ACAPI::MEP::RoutingElement::Get"), 2);
    // Has to be set before the call it is meant for. The name is the full one, as in the counts,
    // while the failures in a project file leave out the namespace.
    Host::FailHostCall("ACAPI::MEP::Bend::Get", APIERR_GENERAL);
    const ACAPI::Result<Bend> failed = Bend::Get(U("BEND-1"));
    EXPECT_EQ(ErrorOf(failed), APIERR_GENERAL);
    // No text was given with the failure, so the message is built from the code.
    EXPECT_EQ(failed.UnwrapErr().text, "The operation failed with error code 0x81060001.");
    // A call that was made to fail still counts as a call.
    EXPECT_EQ(Host::GetHostCallCount("ACAPI::MEP::Bend::Get"), 1);
}

// Failures listed in the project file, for one object or for all.
TEST_F(HostMepTest, ProjectFileFailuresAnswerTheirErrors)
{
    Load("mep_duct.json");
    // Starts from the saved text rather than the fixture file, so the place to insert at depends
    // on how the project is written.
    std::string text = Host::SaveProjectText();
    // Three forms: one object with code and text, one object with neither, and no object, which
    // hits all calls of that name. A code may be a hexadecimal string or a plain number. The text
    // ends in a comma because another key follows it.
    const std::string failures = R"("failures": [
      {"call": "RigidSegment::Get", "object": "SEG-2", "code": "0x81060068", "text": "Rigid segment is broken."},
      {"call": "RoutingSegment::GetCrossSectionReferenceId", "object": "4E9D0000-0000-4000-8000-000000000012"},
      {"call": "DuctReferenceSet::Get", "code": 42, "text": "No set."}],
    )";
    // The key must be in the text: without it find gives npos and insert throws.
    text.insert(text.find("\"ductReferenceSet\""), failures);
    LoadText(text);

    // The failure names SEG-2, so the same call for another segment goes through.
    EXPECT_TRUE(RigidSegment::Get(U("SEG-1")).IsOk());
    const ACAPI::Result<RigidSegment> broken = RigidSegment::Get(U("SEG-2"));
    // 0x81060068 in the file is the same code as APIERR_BADPARS.
    EXPECT_EQ(ErrorOf(broken), APIERR_BADPARS);
    EXPECT_EQ(broken.UnwrapErr().text, "Rigid segment is broken.");
    EXPECT_TRUE(Ok(RoutingSegment::Get(U(kRectangularSegment))).GetCrossSectionReferenceId().IsOk());
    // The segment itself can still be got. Just this one question about it fails, so a reader has
    // to check the getter's result as well.
    const auto noReference = Ok(RoutingSegment::Get(U(kCircularSegment))).GetCrossSectionReferenceId();
    // With neither code nor text in the file, the general error and a fixed sentence are used.
    EXPECT_EQ(ErrorOf(noReference), APIERR_GENERAL);
    EXPECT_EQ(noReference.UnwrapErr().text, "The operation failed.");
    EXPECT_EQ(ErrorOf(DuctReferenceSet::Get()), 42);

    // The failures are part of the project, so they must be written and read back like the rest.
    const std::string saved = Host::SaveProjectText();
    LoadText(saved);
    EXPECT_EQ(Host::SaveProjectText(), saved);
}

TEST_F(HostMepTest, MepSectionRoundTripsThroughTheProjectFile)
{
    for (const char* fixture : {"mep_duct.json", "mep_pipe.json"}) {
        Load(fixture);
        // A copy, because LoadText replaces the project that GetProject refers to.
        const Host::Model::Project loaded = Host::GetProject();
        const std::string text = Host::SaveProjectText();
        LoadText(text);
        EXPECT_TRUE(Host::GetProject() == loaded) << fixture;
        // The text is compared as well, so a second save must not reorder or reformat anything.
        EXPECT_EQ(Host::SaveProjectText(), text) << fixture;
    }
}

TEST_F(HostMepTest, BadMepSectionsNameTheirPlace)
{
    // All cases share these two elements: M, which may appear in "mep", and W, whose type rules it
    // out.
    const std::string elements = R"("elements": [{"type": "External", "id": "M"}, {"type": "Wall", "id": "W"}])";
    struct Case {
        const char* mep;
        const char* message;
    };
    // Each case is meant to break one rule, so that the first error met is the one listed. Some
    // depend on what is absent: system 3 and table "T" are unknown because the section lists none.
    // The code "81060001" is refused because a code given as text needs its 0x.
    const Case cases[] = {
        {R"({"routingElements": [{"element": "W", "kind": "VentilationRoutingElement"}]})",
         "$.mep.routingElements[0].element: element \"W\" is not of type \"External\""},
        {R"({"routingElements": [{"element": "M", "kind": "VentilationBend"}]})",
         "$.mep.routingElements[0].kind: expected a routing element kind"},
        {R"({"elements": [{"element": "M", "kind": "PipingBend"}]})",
         "$.mep.elements[0].kind: a \"PipingBend\" belongs in \"routingElements\""},
        {R"({"elements": [{"element": "M", "kind": "DuctThing"}]})",
         "$.mep.elements[0].kind: unknown MEP element kind \"DuctThing\""},
        {R"({"elements": [{"element": "M", "kind": "PipingBranch"}, {"element": "M", "kind": "PipingBranch"}]})",
         "$.mep.elements[1].element: element \"M\" given twice in \"mep\""},
        {R"({"routingElements": [{"element": "M", "kind": "PipingRoutingElement", "system": 3}]})",
         "$.mep.routingElements[0].system: unknown MEP system index 3"},
        {R"({"routingElements": [{"element": "M", "kind": "PipingRoutingElement", "segments": [{"shape": "Square"}]}]})",
         "$.mep.routingElements[0].segments[0].shape: unknown shape \"Square\""},
        {R"({"routingElements": [{"element": "M", "kind": "PipingRoutingElement", "branchTable": "T"}]})",
         "$.mep.routingElements[0].branchTable: unknown preference table \"T\""},
        {R"({"tables": [{"name": "T", "kind": "DuctElbow", "rows": [{"referenceId": 1, "wallThickness": 0.1}]}]})",
         "$.mep.tables[0].rows[0].wallThickness: a DuctElbow table row has no \"wallThickness\""},
        {R"({"tables": [{"name": "T", "kind": "PipeSegment", "rows": [{"referenceId": 1}, {"referenceId": 1}]}]})",
         "$.mep.tables[0].rows[1].referenceId: reference id given twice in the table"},
        {R"({"failures": [{"call": "RoutingElement::Gett"}]})",
         "$.mep.failures[0].call: unknown MEP call \"RoutingElement::Gett\""},
        {R"({"failures": [{"call": "Port::Get", "code": "81060001"}]})",
         "$.mep.failures[0].code: expected an error code such as \"0x81060001\", not \"81060001\""},
        {R"({"systems": [{"index": 1, "name": "A"}, {"index": 1, "name": "B"}]})",
         "$.mep.systems[1].index: MEP system index given twice"},
    };
    for (const Case& c : cases) {
        // The elements stand next to the section, not inside it, so the paths in the messages
        // start at $.mep.
        const std::string json = "{" + elements + ", \"mep\": " + c.mep + "}";
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(json, "m.json", &error)) << c.mep;
        // Compared in full, path included: the index in the path tells which of two equal entries
        // is reported, the second one.
        EXPECT_EQ(error, std::string("m.json: ") + c.message);
    }
}

}  // namespace
