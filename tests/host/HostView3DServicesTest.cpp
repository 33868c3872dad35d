/*
 * Exercises the host's database records, its 3D window settings and the documents made from 3D,
 * calling the ACAPI functions the way an add-on would. SetUp loads one project file into the
 * shared host project, and the tests then change it through the calls and read it back through the
 * static helpers. The helpers carry their own expectations, so a failed read is reported even
 * where the test looks at the value alone. Because the project is shared state, the order of calls
 * inside a test matters: counts and indices build on what earlier steps made. The last two tests
 * cover the same settings as project-file text, both written and refused.
 */
#include <functional>
#include <string>
#include <vector>

#include "API/Database.hpp"
#include "API/ElementFilter.hpp"
#include "API/ElementRecords.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "API/View3D.hpp"
#include "HostCalls.hpp"
#include "HostTest.hpp"
#include "HostUndo.hpp"
#include "Project.hpp"

namespace {

using Terms = std::vector<double>;

// The terms are copied into a vector because arrays have no element-wise ==, and a failing
// EXPECT_EQ then prints the twelve numbers. They lie row by row, four to a row, so no rotation and
// no shift reads 1 0 0 0, 0 1 0 0, 0 0 1 0.
Terms TermsOf(const API_Tranmat& tranmat) { return Terms(tranmat.tmx, tranmat.tmx + 12); }

// Neither status nor pen is checked here, so tests can build planes with values out of range and
// leave the refusal to the call under test.
API_3DCutShapeType Plane(short cutStatus, short pen)
{
    API_3DCutShapeType plane;
    plane.cutStatus = cutStatus;
    plane.cutPen = pen;
    plane.pc = 1.0;
    plane.pd = 2.0;
    return plane;
}

// Custom pen and custom material are left as the type sets them up. A test that needs those fields
// changes the returned value.
API_3DCutPlanesInfo OnePlane(short cutStatus, short pen)
{
    API_3DCutPlanesInfo planes;
    planes.isCutPlanes = true;
    planes.shapes.Push(Plane(cutStatus, pen));
    return planes;
}

class HostView3DServicesTest : public TestHost::HostTest {
protected:
    void SetUp() override
    {
        TestHost::HostTest::SetUp();
        Load("host_view3d.json");
    }

    // Looks up the GUID by name in the host's model, but takes the record from the API call, so
    // what a test compares is what a caller would receive. The first database with the name wins.
    // An unknown name adds a failure and returns a default record, since the ASSERT macros cannot
    // be used in a function that returns a value.
    static API_DatabaseInfo Database(const char* name)
    {
        for (const Host::Model::Database& database : Host::GetProject().workspace.databases) {
            if (database.name != name) continue;
            API_DatabaseInfo info;
            info.databaseUnId.elemSetId = database.guid;
            EXPECT_EQ(ACAPI_Database_GetDatabaseInfo(&info), NoError);
            return info;
        }
        ADD_FAILURE() << "no database " << name;
        return API_DatabaseInfo();
    }

    // Returns the documents in the host's order, which the tests rely on when they index the list
    // or compare its size before and after a call.
    static GS::Array<API_DatabaseUnId> Documents()
    {
        GS::Array<API_DatabaseUnId> documents;
        EXPECT_EQ(ACAPI_Database_GetDocumentFrom3DDatabases(&documents), NoError);
        return documents;
    }

    static API_DocumentFrom3DType DocumentSettings(const API_DatabaseUnId& id)
    {
        API_DocumentFrom3DType settings;
        EXPECT_EQ(ACAPI_Database_GetDocumentFrom3DSettings(&id, &settings), NoError);
        return settings;
    }

    // Reads the window's projection afresh on each call. Tests change the returned copy and hand
    // it back, so the fields they do not touch keep the stored values.
    static API_3DProjectionInfo WindowProjection()
    {
        API_3DProjectionInfo projection;
        EXPECT_EQ(ACAPI_View_Get3DProjectionSets(&projection), NoError);
        return projection;
    }

    // Returns the error instead of checking it, so the result can be expected to be a refusal or
    // passed on as the result of a command. The type is a parameter so that refused types can be
    // tried too. The id is copied out even when the call failed, so it means something only after
    // NoError.
    static GSErrCode NewDocument(const GS::UniString& name, const GS::UniString& ref = GS::UniString(),
                                 API_DatabaseTypeID type = APIWind_DocumentFrom3DID, API_DatabaseUnId* made = nullptr)
    {
        API_DatabaseInfo info;
        info.typeID = type;
        info.name = name;
        info.ref = ref;
        const GSErrCode err = ACAPI_Database_NewDatabase(&info);
        if (made != nullptr) *made = info.databaseUnId;
        return err;
    }
};

// Reads one database of each kind in the project file and checks that reference id and linked
// element come through. A database without a drawing must give the null GUID, not a leftover
// value.
TEST_F(HostView3DServicesTest, RecordsCarryTheReferenceIdAndTheDrawing)
{
    struct Case {
        const char* name;
        API_DatabaseTypeID type;
        const char* ref;
        const char* drawing;  // nullptr: no linked element
    };
    for (const Case& c : {Case{"L-1", APIWind_LayoutID, "", nullptr}, Case{"Plan", APIWind_DrawingID, "D-1", "DR-1"},
                          Case{"S-1", APIWind_SectionID, "S-01", nullptr},
                          Case{"3D-1", APIWind_DocumentFrom3DID, "A-01", nullptr}}) {
        SCOPED_TRACE(c.name);
        const API_DatabaseInfo info = Database(c.name);
        EXPECT_EQ(info.typeID, c.type);
        EXPECT_EQ(info.ref, GS::UniString(c.ref));
        EXPECT_EQ(info.linkedElement, c.drawing == nullptr ? APINULLGuid : Id(c.drawing));
    }
    // What is drawn in the drawing is placed in its database.
    const API_Guid hotspot = Id("H-1");
    // Goes the other way, from an element to the database that holds it. The record found this way
    // must be as complete as the one read by id, linked drawing included.
    API_DatabaseInfo containing;
    ASSERT_EQ(ACAPI_Database_GetContainingDatabase(&hotspot, &containing), NoError);
    EXPECT_EQ(containing.name, "Plan");
    EXPECT_EQ(containing.linkedElement, Id("DR-1"));
}

// For a drawing's database the linked element is the search key. A drawing without a database, an
// element of another type and the null GUID are refused with the same error.
TEST_F(HostView3DServicesTest, ADrawingsDatabaseIsFoundByItsDrawing)
{
    struct Case {
        const char* linked;  // nullptr: the null GUID
        GSErrCode err;
    };
    // DR-2 has no database; the wall is no drawing.
    for (const Case& c : {Case{"DR-1", NoError}, Case{"DR-2", APIERR_BADDATABASE}, Case{"W", APIERR_BADDATABASE},
                          Case{nullptr, APIERR_BADDATABASE}}) {
        SCOPED_TRACE(c.linked == nullptr ? "null" : c.linked);
        API_DatabaseInfo wanted;
        wanted.typeID = APIWind_DrawingID;
        wanted.linkedElement = c.linked == nullptr ? APINULLGuid : Id(c.linked);
        wanted.databaseUnId = Database("Plan").databaseUnId;  // not looked at for drawings
        if (c.err != NoError) wanted.databaseUnId.elemSetId = APINULLGuid;
        EXPECT_EQ(ACAPI_Database_ChangeCurrentDatabase(&wanted), c.err);
    }
    // The one accepted change ran first and three refused ones followed, so finding the Plan
    // database here also shows that a refused change leaves the current database alone.
    API_DatabaseInfo current;
    ASSERT_EQ(ACAPI_Database_GetCurrentDatabase(&current), NoError);
    EXPECT_EQ(current.typeID, APIWind_DrawingID);
    EXPECT_EQ(current.databaseUnId.elemSetId, Database("Plan").databaseUnId.elemSetId);
    EXPECT_EQ(current.linkedElement, Id("DR-1"));
    // No database is passed, so the list covers the current one. Getting just the hotspot shows
    // that the change reached the element calls too, not only the database record.
    GS::Array<API_Guid> drawn;
    ASSERT_EQ(ACAPI_Element_GetElemList(API_ZombieElemID, &drawn), NoError);
    EXPECT_EQ(drawn, GS::Array<API_Guid>({Id("H-1")}));
}

// Covers which types and lengths are refused, then where a new document lands in the list, and
// last that it starts with the settings the window has at that moment.
TEST_F(HostView3DServicesTest, NewDocumentsAreListedAndTakeTheWindowsSettings)
{
    ASSERT_EQ(Documents().GetSize(), 1u);
    // The limit is tested from both sides: one character less than the constant is accepted for
    // name and reference id, exactly the constant is refused.
    const GS::UniString longest(API_UniLongNameLen - 1, GS::UniChar('n'));
    const GS::UniString tooLong(API_UniLongNameLen, GS::UniChar('n'));
    struct Case {
        const char* what;
        GS::UniString name;
        GS::UniString ref;
        API_DatabaseTypeID type;
        GSErrCode err;
    };
    // Four of the five cases are refused, so the count may grow by one only, from 1 to 2. A
    // refused call that still left a database behind would show there.
    for (const Case& c : {Case{"section", "S", "", APIWind_SectionID, APIERR_BADPARS},
                          Case{"floor plan", "F", "", APIWind_FloorPlanID, APIERR_BADPARS},
                          Case{"long name", tooLong, "", APIWind_DocumentFrom3DID, APIERR_BADPARS},
                          Case{"long ref", "N", tooLong, APIWind_DocumentFrom3DID, APIERR_BADPARS},
                          Case{"longest", longest, longest, APIWind_DocumentFrom3DID, NoError}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NewDocument(c.name, c.ref, c.type), c.err);
    }
    ASSERT_EQ(Documents().GetSize(), 2u);

    // The window must be changed before the document is made, because the document takes over the
    // settings found at its creation. Otherwise the comparison at the end would not tell copied
    // settings from the ones loaded from the file.
    const API_3DCutPlanesInfo planes = OnePlane(1, 12);
    ASSERT_EQ(ACAPI_View_Change3DCuttingPlanes(&planes), NoError);
    API_3DProjectionInfo projection = WindowProjection();
    projection.axono.azimuth = 0.0;
    ASSERT_EQ(ACAPI_View_Change3DProjectionSets(&projection), NoError);

    API_DatabaseInfo made;
    made.typeID = APIWind_DocumentFrom3DID;
    made.name = "3D-2";
    made.ref = "A-02";
    ASSERT_EQ(ACAPI_Database_NewDatabase(&made), NoError);
    // The file brings four databases, the longest name above made the fifth, so this one is the
    // sixth, counted from 1.
    EXPECT_EQ(made.index, 6);
    const GS::Array<API_DatabaseUnId> documents = Documents();
    ASSERT_EQ(documents.GetSize(), 3u);
    // The new document comes last in the list, after the one from the file and the one with the
    // longest name.
    EXPECT_EQ(documents[2].elemSetId, made.databaseUnId.elemSetId);
    const API_DatabaseInfo info = Database("3D-2");
    EXPECT_EQ(info.ref, "A-02");
    EXPECT_EQ(info.typeID, APIWind_DocumentFrom3DID);

    // Planes and projection are both compared with the window's. The terms are read from the
    // window again, since it made new ones for the azimuth of 0 that was set above.
    const API_DocumentFrom3DType settings = DocumentSettings(made.databaseUnId);
    EXPECT_TRUE(settings.cutSetting == planes);
    EXPECT_EQ(settings.projectionSetting.axono.azimuth, 0.0);
    EXPECT_EQ(TermsOf(settings.projectionSetting.axono.tranmat), TermsOf(WindowProjection().axono.tranmat));
}

// Starts with the values from the file, then tries the limits. Pens run from 1 to 255 and the cut
// status from 0 to 2, and a refused change must leave the stored planes as they were.
TEST_F(HostView3DServicesTest, CuttingPlanesAreCheckedAndStoredWhole)
{
    API_3DCutPlanesInfo read;
    ASSERT_EQ(ACAPI_View_Get3DCuttingPlanes(&read), NoError);
    EXPECT_TRUE(read.useCustomMater);
    EXPECT_EQ(read.customMater, 3);
    ASSERT_EQ(read.shapes.GetSize(), 1u);
    EXPECT_EQ(read.shapes[0].pa, 1.0);
    EXPECT_EQ(read.shapes[0].pd, -2.5);
    EXPECT_EQ(read.shapes[0].cutMater, 4);

    // The two differ in one flag. A custom pen of 0 is out of range, but it matters only while the
    // custom pen is in use, so the same number passes in one case and is refused in the other.
    API_3DCutPlanesInfo unusedCustomPen = OnePlane(0, 1);
    unusedCustomPen.customPen = 0;
    API_3DCutPlanesInfo badCustomPen = unusedCustomPen;
    badCustomPen.useCustomPen = true;
    struct Case {
        const char* what;
        API_3DCutPlanesInfo planes;
        GSErrCode err;
    };
    for (const Case& c : {Case{"pen 0", OnePlane(0, 0), APIERR_BADPARS},
                          Case{"pen 256", OnePlane(0, 256), APIERR_BADPARS},
                          Case{"status -1", OnePlane(-1, 1), APIERR_BADPARS},
                          Case{"status 3", OnePlane(3, 1), APIERR_BADPARS},
                          Case{"custom pen 0", badCustomPen, APIERR_BADPARS},
                          Case{"unused custom pen", unusedCustomPen, NoError}, Case{"none", {}, NoError},
                          Case{"pen 255, status 2", OnePlane(2, 255), NoError}}) {
        SCOPED_TRACE(c.what);
        // The state is read anew in each pass, because an accepted case replaces the planes and
        // the next refused case must preserve those, not the ones from the file.
        ASSERT_EQ(ACAPI_View_Get3DCuttingPlanes(&read), NoError);
        const API_3DCutPlanesInfo before = read;
        EXPECT_EQ(ACAPI_View_Change3DCuttingPlanes(&c.planes), c.err);
        ASSERT_EQ(ACAPI_View_Get3DCuttingPlanes(&read), NoError);
        // The planes are compared as a whole, so a change that was refused halfway, with some of
        // its fields already stored, would fail here.
        EXPECT_TRUE(read == (c.err == NoError ? c.planes : before));
    }
    EXPECT_EQ(ACAPI_View_Change3DCuttingPlanes(nullptr), APIERR_BADPARS);
    EXPECT_EQ(ACAPI_View_Get3DCuttingPlanes(nullptr), APIERR_BADPARS);
}

TEST_F(HostView3DServicesTest, ProjectionTermsFollowTheAzimuthUnlessChanged)
{
    // Drops the project that SetUp loaded, so the first read shows the defaults of an empty
    // project.
    Host::ResetProject();
    API_3DProjectionInfo projection = WindowProjection();
    EXPECT_FALSE(projection.isPersp);
    EXPECT_EQ(projection.axono.azimuth, 270.0);
    EXPECT_EQ(projection.axono.projMod, 1);
    EXPECT_EQ(TermsOf(projection.axono.tranmat), Terms({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));

    // Handed back with the terms read, the terms are made from the azimuth.
    struct Case {
        double azimuth;
        Terms terms;
    };
    // For an azimuth a the first row begins with -sin a, cos a and the second with -cos a, -sin a.
    // At 90 that gives -1, 0 and 0, -1; at 270 it gives 1, 0 and 0, 1, the default terms. The
    // comparison is exact, so a cosine of 90 degrees that came out as a tiny number instead of 0
    // would fail.
    for (const Case& c : {Case{0, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0}},
                          Case{90, {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0}},
                          Case{180, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}},
                          Case{270, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}}}) {
        SCOPED_TRACE(c.azimuth);
        // The projection is read again in each pass so that the terms handed back are the ones the
        // window holds by then. Terms kept from an earlier pass would differ from those and could
        // count as the caller's own.
        projection = WindowProjection();
        projection.axono.azimuth = c.azimuth;
        ASSERT_EQ(ACAPI_View_Change3DProjectionSets(&projection), NoError);
        EXPECT_EQ(TermsOf(WindowProjection().axono.tranmat), c.terms);
        EXPECT_EQ(WindowProjection().axono.azimuth, c.azimuth);
    }

    // Scaled terms are the caller's own and kept.
    projection = WindowProjection();
    projection.axono.azimuth = 0.0;
    // The last pass left the terms of azimuth 270, so this doubles 1, 0, 0, 1 to 2, 0, 0, 2. Terms
    // made from the new azimuth of 0 would start with 0, 1, so the two outcomes cannot be
    // confused.
    for (const int i : {0, 1, 4, 5}) projection.axono.tranmat.tmx[i] *= 2.0;
    const Terms scaled = TermsOf(projection.axono.tranmat);
    ASSERT_EQ(ACAPI_View_Change3DProjectionSets(&projection), NoError);
    EXPECT_EQ(TermsOf(WindowProjection().axono.tranmat), scaled);

    // A perspective projection is stored as given.
    projection = WindowProjection();
    // The terms go back just as they were read, which in the azimuth cases led to new ones. With
    // the perspective flag set the scaled terms must survive.
    projection.isPersp = true;
    projection.axono.azimuth = 0.0;
    ASSERT_EQ(ACAPI_View_Change3DProjectionSets(&projection), NoError);
    EXPECT_TRUE(WindowProjection().isPersp);
    EXPECT_EQ(TermsOf(WindowProjection().axono.tranmat), scaled);
    EXPECT_EQ(ACAPI_View_Change3DProjectionSets(nullptr), APIERR_BADPARS);
}

// A document's settings differ from the window's in one respect: whatever terms come in are kept,
// even if they do not fit the azimuth. The file already holds such a pair, an azimuth of 45 with
// terms that merely scale by 2.
TEST_F(HostView3DServicesTest, DocumentSettingsAreStoredAsGiven)
{
    const API_DatabaseUnId document = Database("3D-1").databaseUnId;
    API_DocumentFrom3DType settings = DocumentSettings(document);
    EXPECT_TRUE(settings.cutSetting.isCutPlanes);
    ASSERT_EQ(settings.cutSetting.shapes.GetSize(), 1u);
    EXPECT_EQ(settings.cutSetting.shapes[0].cutPen, 5);
    EXPECT_EQ(settings.projectionSetting.axono.azimuth, 45.0);
    EXPECT_EQ(settings.projectionSetting.axono.projMod, 15);
    EXPECT_EQ(TermsOf(settings.projectionSetting.axono.tranmat), Terms({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0}));

    // The same terms with another azimuth: a document makes no terms.
    settings.projectionSetting.axono.azimuth = 0.0;
    settings.cutSetting = OnePlane(2, 3);
    ASSERT_EQ(ACAPI_Database_ChangeDocumentFrom3DSettings(&document, &settings), NoError);
    const API_DocumentFrom3DType read = DocumentSettings(document);
    EXPECT_TRUE(read.cutSetting == settings.cutSetting);
    EXPECT_EQ(read.projectionSetting.axono.azimuth, 0.0);
    EXPECT_EQ(TermsOf(read.projectionSetting.axono.tranmat), Terms({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0}));

    // Differs from the accepted settings by a pen of 300 alone, so the refusal can come from
    // nothing else.
    API_DocumentFrom3DType bad = settings;
    bad.cutSetting = OnePlane(0, 300);
    const API_DatabaseUnId section = Database("S-1").databaseUnId;
    API_DatabaseUnId unknown;
    // A GUID that exists in the project, but as a wall and not as a database.
    unknown.elemSetId = Id("W");
    struct Case {
        const char* what;
        const API_DatabaseUnId* id;
        const API_DocumentFrom3DType* settings;
        GSErrCode err;
    };
    // Each case spoils one argument and leaves the other valid. Faults in the id give
    // APIERR_BADDATABASE, faults in the settings give APIERR_BADPARS.
    for (const Case& c : {Case{"section", &section, &settings, APIERR_BADDATABASE},
                          Case{"unknown", &unknown, &settings, APIERR_BADDATABASE},
                          Case{"null id", nullptr, &settings, APIERR_BADDATABASE},
                          Case{"bad pen", &document, &bad, APIERR_BADPARS},
                          Case{"null settings", &document, nullptr, APIERR_BADPARS}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ACAPI_Database_ChangeDocumentFrom3DSettings(c.id, c.settings), c.err);
        API_DocumentFrom3DType out;
        // Reading is tried with the bad ids only. For the valid document it would succeed, and the
        // error expected from the change would not apply.
        if (c.settings != nullptr && c.id != &document) {
            EXPECT_EQ(ACAPI_Database_GetDocumentFrom3DSettings(c.id, &out), c.err);
        }
    }
    // The document still has the planes of the last accepted change, so the refused bad pen left
    // no trace.
    EXPECT_TRUE(DocumentSettings(document).cutSetting == settings.cutSetting);
}

// The window's settings, new documents and their settings are no part of the model.
TEST_F(HostView3DServicesTest, DirectWritesAreAcceptedAnywhereAndNeverUndone)
{
    const API_3DCutPlanesInfo planes = OnePlane(1, 20);
    API_DatabaseUnId inCommand;
    // Both writes run inside a plain command, which opens no undo step, and must be accepted
    // there.
    ASSERT_EQ(ACAPI_CallCommand("Plain", [&] {
                  const GSErrCode err = NewDocument("C", "", APIWind_DocumentFrom3DID, &inCommand);
                  return err != NoError ? err : ACAPI_View_Change3DCuttingPlanes(&planes);
              }),
              NoError);
    // An undoable command that does nothing but make a document leaves no step in the undo list.
    // The count of 3 after it is the file's document plus C and U.
    ASSERT_EQ(ACAPI_CallUndoableCommand("Only settings", [&] { return NewDocument("U"); }), NoError);
    EXPECT_TRUE(Host::GetUndoSteps().empty());
    ASSERT_EQ(Documents().GetSize(), 3u);

    // A failing step is rolled back, but not what was written directly inside it.
    API_DocumentFrom3DType settings = DocumentSettings(inCommand);
    settings.cutSetting = OnePlane(0, 30);
    const API_Guid wall = Id("W");
    // Mixes a model change with two direct writes, one of them inside a nested command, and then
    // reports an error so that the step is rolled back. The wall must return, while document R and
    // the new planes must stay.
    const auto failing = [&] {
        EXPECT_EQ(ACAPI_Element_Delete({wall}), NoError);
        EXPECT_EQ(ACAPI_CallCommand("Inner", [&] { return NewDocument("R"); }), NoError);
        EXPECT_EQ(ACAPI_Database_ChangeDocumentFrom3DSettings(&inCommand, &settings), NoError);
        return APIERR_CANCEL;
    };
    EXPECT_EQ(ACAPI_CallUndoableCommand("Fails", failing), APIERR_CANCEL);
    EXPECT_TRUE(Host::GetProject().elements.ContainsKey(wall));
    // R was made inside the failed step and still counts: 3 documents before, 4 now.
    EXPECT_EQ(Documents().GetSize(), 4u);
    EXPECT_TRUE(DocumentSettings(inCommand).cutSetting == settings.cutSetting);

    // An undo takes back the model's change only.
    API_3DProjectionInfo projection = WindowProjection();
    projection.axono.azimuth = 90.0;
    // Deleting the wall makes this a real undo step, and the projection change rides along in it.
    // That lets the undo below be checked for both at once.
    ASSERT_EQ(ACAPI_CallUndoableCommand("Delete", [&] {
                  const GSErrCode err = ACAPI_Element_Delete({wall});
                  return err != NoError ? err : ACAPI_View_Change3DProjectionSets(&projection);
              }),
              NoError);
    ASSERT_EQ(Host::GetUndoSteps(), std::vector<std::string>({"Delete"}));
    // Made after the step was closed and before the undo. An undo that put back a copy of the
    // whole project would lose this document, and the count would be 4 instead of 5.
    ASSERT_EQ(NewDocument("After"), NoError);
    ASSERT_TRUE(Host::UndoLastStep());
    EXPECT_TRUE(Host::GetProject().elements.ContainsKey(wall));
    EXPECT_EQ(Documents().GetSize(), 5u);
    EXPECT_EQ(WindowProjection().axono.azimuth, 90.0);
    API_3DCutPlanesInfo read;
    ASSERT_EQ(ACAPI_View_Get3DCuttingPlanes(&read), NoError);
    // These planes were set in the first command of the test and have now outlived a rollback and
    // an undo.
    EXPECT_TRUE(read == planes);
}

// Runs each call twice, first as it is and then with a failure set for its name. The first run
// shows that the arguments are good, so the error of the second can come only from the failure
// that was set.
TEST_F(HostView3DServicesTest, EachCallCanBeFailed)
{
    const API_DatabaseUnId document = Database("3D-1").databaseUnId;
    API_3DCutPlanesInfo planes;
    API_3DProjectionInfo projection;
    API_DocumentFrom3DType settings;
    GS::Array<API_DatabaseUnId> documents;
    API_DatabaseInfo info;
    info.typeID = APIWind_DocumentFrom3DID;
    struct Case {
        const char* call;
        std::function<GSErrCode()> run;
    };
    // The order matters: the calls that read planes, projection and settings come before the ones
    // that write them, so the writes hand back valid values. The lambdas hold references to the
    // locals above and must not outlive the test.
    const Case cases[] = {
        {"ACAPI_View_Get3DCuttingPlanes", [&] { return ACAPI_View_Get3DCuttingPlanes(&planes); }},
        {"ACAPI_View_Change3DCuttingPlanes", [&] { return ACAPI_View_Change3DCuttingPlanes(&planes); }},
        {"ACAPI_View_Get3DProjectionSets", [&] { return ACAPI_View_Get3DProjectionSets(&projection); }},
        {"ACAPI_View_Change3DProjectionSets", [&] { return ACAPI_View_Change3DProjectionSets(&projection); }},
        {"ACAPI_Database_GetDocumentFrom3DSettings",
         [&] { return ACAPI_Database_GetDocumentFrom3DSettings(&document, &settings); }},
        {"ACAPI_Database_ChangeDocumentFrom3DSettings",
         [&] { return ACAPI_Database_ChangeDocumentFrom3DSettings(&document, &settings); }},
        {"ACAPI_Database_GetDocumentFrom3DDatabases",
         [&] { return ACAPI_Database_GetDocumentFrom3DDatabases(&documents); }},
        {"ACAPI_Database_NewDatabase", [&] { return ACAPI_Database_NewDatabase(&info); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.run(), NoError);
        Host::FailHostCall(c.call, APIERR_GENERAL);
        EXPECT_EQ(c.run(), APIERR_GENERAL);
    }
    // Four databases from the file and one from the successful run.
    EXPECT_EQ(Host::GetProject().workspace.databases.GetSize(), 5u);  // the failed NewDatabase made none
}

// Saves, reloads and saves again. The project must compare equal and the second text must match
// the first to the byte.
TEST_F(HostView3DServicesTest, SettingsAndLinksRoundTripThroughTheProjectFile)
{
    // A deleted drawing's database stays, named by the drawing's GUID.
    const API_Guid deleted = Id("DR-1");
    ASSERT_EQ(ACAPI_CallUndoableCommand("Delete", [&] { return ACAPI_Element_Delete({deleted}); }), NoError);
    ASSERT_EQ(NewDocument("3D-2", "A-02"), NoError);
    API_3DProjectionInfo projection = WindowProjection();
    // Terms made from an azimuth lie between -1 and 1, so a 3 can return from the file only if the
    // terms themselves were written.
    projection.axono.tranmat.tmx[0] = 3.0;
    ASSERT_EQ(ACAPI_View_Change3DProjectionSets(&projection), NoError);

    // The first round takes the project as changed above, with the deleted drawing and the new
    // document. The second takes the file as loaded, where the drawing still exists.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // This has to be a copy, because the reset below empties the host's project before the
        // comparison.
        const Host::Model::Project loaded = Host::GetProject();
        const std::string written = Host::SaveProjectText();
        Host::ResetProject();
        LoadText(written);
        EXPECT_TRUE(Host::GetProject() == loaded) << written;
        EXPECT_EQ(Host::SaveProjectText(), written);
        Host::ResetProject();
        if (round == 0) Load("host_view3d.json");
    }
    Host::ResetProject();
    // Empty sections mean the defaults and are not written again. The search text ends in a quote
    // and a colon, so it would match the keys view3D and document3D but not the type value
    // documentFrom3D, which no colon follows.
    LoadText(R"({"view3D": {}, "databases": [{"type": "documentFrom3D", "document3D": {}}]})");
    EXPECT_TRUE(Host::GetProject().workspace.view3D == Host::Model::View3DSettings());
    EXPECT_EQ(Host::SaveProjectText().find("3D\":"), std::string::npos);
}

// Each text has one fault, and the loader must refuse it with a message that starts with the path
// to the faulty key.
TEST_F(HostView3DServicesTest, ProjectFileRefusesMisplacedSettings)
{
    // Ends with a comma and a space so that it can be put in front of the databases key. It offers
    // one drawing and one element that is none.
    const std::string elements = R"("elements": [{"type": "Drawing", "id": "D"}, {"type": "Wall", "id": "W"}], )";
    struct Case {
        std::string json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"databases": [{"type": "drawing"}]})", "$.databases[0]: missing key \"drawing\""},
        {"{" + elements + R"("databases": [{"type": "section", "drawing": "D"}]})",
         "$.databases[0].drawing: only a drawing's database has a drawing"},
        {"{" + elements + R"("databases": [{"type": "drawing", "drawing": "W"}]})",
         "$.databases[0].drawing: element \"W\" is no drawing"},
        {"{" + elements + R"("databases": [{"type": "drawing", "drawing": "D"}, {"type": "drawing", "drawing": "D"}]})",
         "$.databases[1].drawing: drawing \"D\" has two databases"},
        {R"({"databases": [{"type": "section", "document3D": {}}]})",
         "$.databases[0].document3D: only 3D documents have 3D settings"},
        {R"({"view3D": {"cuttingPlanes": {"planes": [{"pen": 0}]}}})",
         "$.view3D.cuttingPlanes.planes[0].pen: integer 0 out of range"},
        {R"({"view3D": {"cuttingPlanes": {"planes": [{"cutStatus": 3}]}}})",
         "$.view3D.cuttingPlanes.planes[0].cutStatus: integer 3 out of range"},
        {R"({"view3D": {"projection": {"tranmat": [1, 0]}}})", "$.view3D.projection.tranmat: expected 12 numbers"},
        {R"({"view3D": {"projection": {"angle": 1}}})", "$.view3D.projection.angle: unknown key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Host::ResetProject();
        std::string error;
        EXPECT_FALSE(Host::LoadProjectText(c.json, "r.json", &error));
        // The whole message is compared, including the file name passed to the loader, so
        // rewording an error in the loader means changing it here too.
        EXPECT_EQ(error, std::string("r.json: ") + c.message);
    }
}

}  // namespace
