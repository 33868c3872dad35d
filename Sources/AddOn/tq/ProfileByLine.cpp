/*
 * Turns a picked path into 3D documents in two passes that share one ProfileRun. The first reads
 * the path into run.lines and, segment by segment, sets the cutting planes and projection of the
 * 3D window, copies them into a document and writes the document's id and transformation back into
 * the line. The second opens those documents and uses id and transformation to place the end
 * marks. The user's database and window are remembered before the 3D view is changed and brought
 * back when both passes are over.
 */
#include "tq/ProfileByLine.hpp"

#include "API/ElementFilter.hpp"
#include "API/ElementMemo.hpp"
#include "API/ErrorCodes.hpp"
#include "API/Navigation.hpp"
#include "API/Undo.hpp"
#include "CommonFunction.hpp"
#include "ElementGeometry.hpp"
#include "ElementTypes.hpp"
#include "Reporter.hpp"

namespace {

// Layer and pen together are how PlaceDocSect knows its own marks again. With either value
// changed, marks placed earlier would no longer be recognised and would stay beside the new ones.
constexpr API_AttributeIndex MarkLayer = 1;
constexpr short MarkPen = 143;

// The path's straight pieces as the element stores them: a railing's reference line, or the
// edges of a wire morph placed by the morph's transformation. False ends the read with no
// segments.
bool CollectPathSegments(const API_Element& element, const API_ElementMemo& memo,
                         GS::Array<Geometry::Sector>& segments)
{
    const API_ElemTypeID type = element.header.type.typeID;
    if (type == API_RailingID) {
        if (memo.coords.IsEmpty() || memo.pends.IsEmpty()) return false;
        // Entry 0 of coords is not part of the line, so the first segment joins entries 1 and 2:
        // five entries give three segments.
        for (UIndex i = 2; i < memo.coords.GetSize(); ++i)
            segments.Push({{memo.coords[i - 1].x, memo.coords[i - 1].y}, {memo.coords[i].x, memo.coords[i].y}});
        return true;
    }
    // Another element type is no failure here: it gives an empty path, and later no documents.
    if (type != API_MorphID) return true;
    if (memo.morphBody == nullptr) {
        report_error("GetSectLine", "memo.morphBody == nullptr", NoError, APINULLGuid);
        return false;
    }
    const Modeler::MeshBody& body = *memo.morphBody;
    if (!body.IsWireBody() || body.IsSolidBody()) {
        report_error("GetSectLine", "memo.morphBody->IsWireBody", NoError, APINULLGuid);
        return false;
    }
    for (UInt32 i = 0; i < body.GetEdgeCount(); ++i) {
        // The vertices are in the morph's own coordinates and are brought to the plan by its
        // transformation. Their z is left out, so a vertical edge of an upright morph shrinks to a
        // point, which KeepProfileSegments then drops.
        const Modeler::EDGE& edge = body.GetConstEdge(i);
        const Modeler::VERT& v1 = body.GetConstVertex(static_cast<UInt32>(edge.vert1));
        const Modeler::VERT& v2 = body.GetConstVertex(static_cast<UInt32>(edge.vert2));
        const API_Coord p1 = TransformPoint2D({v1.x, v1.y}, element.morph.tranmat);
        const API_Coord p2 = TransformPoint2D({v2.x, v2.y}, element.morph.tranmat);
        segments.Push({{p1.x, p1.y}, {p2.x, p2.y}});
    }
    return true;
}

// The result has at most API_UniLongNameLen - 1 characters, so a text of exactly
// API_UniLongNameLen loses its last one.
GS::UniString CutToRecord(const GS::UniString& text)
{
    return text.GetLength() < API_UniLongNameLen ? text : text.GetPrefix(API_UniLongNameLen - 1);
}

void SwitchOffCuttingPlanes()
{
    API_3DCutPlanesInfo planes;
    if (const GSErrCode err = ACAPI_View_Get3DCuttingPlanes(&planes); err != NoError) {
        report_error("ProfileByLine", "APIEnv_Get3DCuttingPlanesID", err, APINULLGuid);
        return;
    }
    // The record was read from the host first, so the switch is the one thing that changes and the
    // planes themselves are written back as they were.
    planes.isCutPlanes = false;
    if (const GSErrCode err = ACAPI_View_Change3DCuttingPlanes(&planes); err != NoError)
        report_error("ProfileByLine", "APIEnv_Change3DCuttingPlanesID", err, APINULLGuid);
}

}  // namespace

void ProfileByLine()
{
    const GS::Array<API_Guid> selected = GetSelectedGuids(true, true);
    if (selected.IsEmpty()) return;
    API_Coord clicked;
    if (!PickPoint("Click start position", clicked)) return;
    ProfileRun run;
    // Begun after the selection and the click, so the two early returns above have nothing to
    // undo.
    run.view = DocView_Begin();
    DocView_RunThen(
        [&] {
            // One path per run: further selected elements are ignored.
            ACAPI_CallCommand("Create profile by line",
                              [&]() -> GSErrCode { return ProfileByLine_BuildSections(selected[0], clicked, run); });
            // Placement waits until the sections are built, because it needs the documentDb and
            // tranmat that DoSect fills in and moves the user from window to window. A failure is
            // reported and the next line is still tried.
            for (const AutoFunc::SSectLine& line : run.lines) {
                if (const GSErrCode err = PlaceDocSect(line, run.hotspot); err != NoError)
                    report_error("ProfileByLine", "PlaceDocSect", err, APINULLGuid);
            }
        },
        [&] {
            // The planes are set only once the start is known; they go off even when the way back
            // failed, as the 3D window is the same whatever view is in front.
            DocView_Leave(run.view, "ProfileByLine", [&] {
                if (run.view.startKnown) SwitchOffCuttingPlanes();
            });
        });
}

// Prepares the mark template, remembers the start, then makes a document per segment. The template
// comes first, so failing to read the defaults ends the run before the start is known and before
// the cutting planes are touched. An error from DoSect ends the loop; lines finished before it
// keep their documents.
GSErrCode ProfileByLine_BuildSections(const API_Guid& path, const API_Coord& clicked, ProfileRun& run)
{
    run.hotspot = API_Element();
    // The type has to be set before the call, as it tells the host which tool's defaults to give.
    run.hotspot.header.type = API_HotspotID;
    if (const GSErrCode err = ACAPI_Element_GetDefaults(&run.hotspot, nullptr); err != NoError) {
        report_error("ProfileByLine", "ACAPI_Element_GetDefaults", err, APINULLGuid);
        return err;
    }
    run.hotspot.header.layer = MarkLayer;
    run.hotspot.hotspot.pen = MarkPen;
    if (const GSErrCode err = DocView_RememberStart(run.view, "ProfileByLine"); err != NoError) return err;
    // Elements hidden from the 3D window would be missing from the sections. A failure is only
    // reported, and the sections are made from what the window shows.
    if (const GSErrCode err = ACAPI_View_ShowAllIn3D(); err != NoError)
        report_error("ProfileByLine", "APIDo_ShowAllIn3DID", err, APINULLGuid);
    GS::UniString idText;
    if (const GSErrCode err = GetSectLine(path, clicked, run.lines, idText); err != NoError) {
        report_error("ProfileByLine", "GetSectLine", err, APINULLGuid);
        return err;
    }
    const ProfilePathSettings settings = ReadProfilePathSettings(idText);
    for (UIndex i = 0; i < run.lines.GetSize(); ++i) {
        const int n = static_cast<int>(i + 1);
        // The number follows the walk from the clicked end, so a click near the other end numbers
        // the segments the other way round. Name and reference are compared whole in
        // Get3DDocument: the name has two spaces before its number, and a change to that text
        // would make new documents instead of finding the existing ones. The base name "P" gives
        // the references "P.1", "P.2" and so on.
        const GS::UniString name = GS::UniString("Участок ") + GS::UniString::Printf(" %d", n);
        const GS::UniString ref = settings.baseName + GS::UniString::Printf(".%d", n);
        if (const GSErrCode err = DoSect(run.lines[i], name, ref, settings.factor, settings.depth); err != NoError)
            return err;
    }
    return NoError;
}

// Reads the element and its memo, collects the straight pieces, drops the tiny ones and walks the
// rest into a chain. The memo is disposed on every return after it was asked for, a failed read
// included.
GSErrCode GetSectLine(const API_Guid& path, const API_Coord& clicked, GS::Array<AutoFunc::SSectLine>& lines,
                      GS::UniString& idText)
{
    API_Element element;
    element.header.guid = path;
    if (const GSErrCode err = ACAPI_Element_Get(&element); err != NoError) return err;
    API_ElementMemo memo;
    if (const GSErrCode err = ACAPI_Element_GetMemo(path, &memo, APIMemoMask_All); err != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return err;
    }
    GS::Array<Geometry::Sector> segments;
    if (!CollectPathSegments(element, memo, segments)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        // An unusable path has been dealt with by now, so the answer is NoError with lines left
        // empty, and the caller's loop makes nothing.
        return NoError;
    }
    segments = KeepProfileSegments(segments);
    if (memo.elemInfoString == nullptr) {
        report_error("GetSectLine", "memo.elemInfoString == nullptr", APIERR_BADPARS, path);
        ACAPI_DisposeElemMemoHdls(&memo);
        return APIERR_BADPARS;
    }
    // Copied out before the memo is disposed, since the text belongs to it.
    idText = *memo.elemInfoString;
    ACAPI_DisposeElemMemoHdls(&memo);
    lines = WalkProfileChain(segments, clicked);
    // The shortfall is reported without stopping: the segments the walk reached still get their
    // documents.
    if (lines.GetSize() < segments.GetSize()) report_error("GetSectLine", "Diff size lines", NoError, APINULLGuid);
    return NoError;
}

// Fills the record without putting it in force, which DoSect does. It starts from the host's
// present planes, so fields not set here keep their values, while the shapes of the segment before
// are replaced as a whole.
GSErrCode GetCuplane(const AutoFunc::SSectLine& line, double depth, API_3DCutPlanesInfo& planes)
{
    if (const GSErrCode err = ACAPI_View_Get3DCuttingPlanes(&planes); err != NoError) {
        report_error("GetCuplane", "APIEnv_Get3DCuttingPlanesID", err, APINULLGuid);
        return err;
    }
    planes.isCutPlanes = true;
    planes.useCustomPen = false;
    planes.useCustomMater = false;
    planes.shapes = ProfileCutShapes(line, depth);
    return NoError;
}

// Sets the projection in two rounds. The first gives the host the azimuth, so that it works out
// the transformation; the second stretches that transformation and sets it as the view. The record
// of the second round is what the caller stores in the document.
GSErrCode Get3DProjectionInfo(const AutoFunc::SSectLine& line, double factor, API_3DProjectionInfo& projection)
{
    const auto fail = [](const char* call, GSErrCode err) {
        report_error("Get3DProjectionInfo", call, err, APINULLGuid);
        return err;
    };
    if (const GSErrCode err = ACAPI_View_Get3DProjectionSets(&projection); err != NoError)
        return fail("APIEnv_Get3DProjectionSetsID", err);
    projection.isPersp = false;
    projection.axono.azimuth = ProfileAzimuth(line);
    projection.axono.projMod = 1;
    if (const GSErrCode err = ACAPI_View_Change3DProjectionSets(&projection); err != NoError)
        return fail("APIEnv_Change3DProjectionSetsID", err);
    // Read back: the host has made the terms of the side view from the azimuth.
    if (const GSErrCode err = ACAPI_View_Get3DProjectionSets(&projection); err != NoError)
        return fail("APIEnv_Get3DProjectionSetsID", err);
    projection.axono.azimuth = ProfileAzimuth(line);
    projection.axono.projMod = 15;
    // Scaled after the read-back, on terms the host has just made for this azimuth. Scaling the
    // terms from the first read would stretch a view that the segment before had already
    // stretched.
    ScaleProfileProjection(projection.axono.tranmat, factor);
    if (const GSErrCode err = ACAPI_View_Change3DProjectionSets(&projection); err != NoError)
        return fail("APIEnv_Change3DProjectionSetsID", err);
    return NoError;
}

GSErrCode Get3DDocument(const GS::UniString& name, const GS::UniString& ref, API_DatabaseInfo& document)
{
    // Cut before comparing, so that a document made with a cut text is found again.
    const GS::UniString recordName = CutToRecord(name);
    const GS::UniString recordRef = CutToRecord(ref);
    GS::Array<API_DatabaseUnId> documents;
    if (const GSErrCode err = ACAPI_Database_GetDocumentFrom3DDatabases(&documents); err != NoError) {
        report_error("Get3DDocument", "APIDb_GetDocumentFrom3DDatabasesID", err, APINULLGuid);
        return err;
    }
    for (const API_DatabaseUnId& id : documents) {
        API_DatabaseInfo info;
        info.databaseUnId = id;
        // A failed read ends the search instead of counting as no match, as the unread document
        // might be the wanted one and a second with the same name and reference would then be
        // made.
        if (const GSErrCode err = ACAPI_Database_GetDatabaseInfo(&info); err != NoError) {
            report_error("Get3DDocument", "APIDb_GetDatabaseInfoID", err, APINULLGuid);
            return err;
        }
        // Both texts must agree, and the first match is taken, so a repeated run updates the
        // document it made before.
        if (info.name == recordName && info.ref == recordRef) {
            document = info;
            return NoError;
        }
    }
    document = API_DatabaseInfo();
    document.typeID = APIWind_DocumentFrom3DID;
    document.name = recordName;
    document.ref = recordRef;
    if (const GSErrCode err = ACAPI_Database_NewDatabase(&document); err != NoError) {
        report_error("Get3DDocument", "APIDb_NewDatabaseID", err, APINULLGuid);
        return err;
    }
    return NoError;
}

// Sets up the 3D window for one segment, then copies the same planes and projection into the
// segment's document. Failures with the planes or the document's settings are returned and stop
// the caller's loop, while the two failures in between give NoError.
GSErrCode DoSect(AutoFunc::SSectLine& line, const GS::UniString& name, const GS::UniString& ref, double factor,
                 double depth)
{
    API_3DCutPlanesInfo planes;
    if (const GSErrCode err = GetCuplane(line, depth, planes); err != NoError) {
        report_error("DoSect", "GetCuplane", err, APINULLGuid);
        return err;
    }
    if (const GSErrCode err = ACAPI_View_Change3DCuttingPlanes(&planes); err != NoError) {
        report_error("DoSect", "APIEnv_Change3DCuttingPlanesID", err, APINULLGuid);
        return err;
    }
    // A segment whose view or document cannot be made is skipped; the next ones are still made.
    API_3DProjectionInfo projection;
    if (const GSErrCode err = Get3DProjectionInfo(line, factor, projection); err != NoError) {
        report_error("DoSect", "Get3DProjectionInfo", err, APINULLGuid);
        return NoError;
    }
    API_DatabaseInfo document;
    if (const GSErrCode err = Get3DDocument(name, ref, document); err != NoError) {
        report_error("DoSect", "Get3DDocument", err, APINULLGuid);
        return NoError;
    }
    // Read first so that the document's other settings survive: just the cut and the projection
    // are replaced.
    API_DocumentFrom3DType settings;
    if (const GSErrCode err = ACAPI_Database_GetDocumentFrom3DSettings(&document.databaseUnId, &settings);
        err != NoError) {
        report_error("DoSect", "APIEnv_GetDocumentFrom3DSettingsID", err, APINULLGuid);
        return err;
    }
    settings.cutSetting = planes;
    settings.projectionSetting = projection;
    if (const GSErrCode err = ACAPI_Database_ChangeDocumentFrom3DSettings(&document.databaseUnId, &settings);
        err != NoError) {
        report_error("DoSect", "APIEnv_ChangeDocumentFrom3DSettingsID", err, APINULLGuid);
        return err;
    }
    // Filled in last, so an id in the line means that its document has taken the settings. The
    // transformation is the stretched one, which makes the marks fall where the document shows the
    // segment's ends.
    line.documentDb = document.databaseUnId;
    line.tranmat = projection.axono.tranmat;
    return NoError;
}

// Opens the segment's document, looks up the marks of an earlier run and replaces them. The lookup
// is finished before the undoable command starts, so a failed read leaves the old marks in place.
GSErrCode PlaceDocSect(const AutoFunc::SSectLine& line, const API_Element& hotspot)
{
    const auto fail = [](const char* call, GSErrCode err) {
        report_error("PlaceDocSect", call, err, APINULLGuid);
        return err;
    };
    API_WindowInfo window;
    window.typeID = APIWind_DocumentFrom3DID;
    window.databaseUnId = line.documentDb;
    if (const GSErrCode err = ACAPI_Window_ChangeWindow(&window); err != NoError) return fail("APIDo_ChangeWindowID", err);
    API_DatabaseInfo database;
    database.typeID = APIWind_DocumentFrom3DID;
    database.databaseUnId = line.documentDb;
    // Listing, deleting and creating elements work on the current database, so it is set to the
    // document as well as the window.
    if (const GSErrCode err = ACAPI_Database_ChangeCurrentDatabase(&database); err != NoError)
        return fail("APIDb_ChangeCurrentDatabaseID", err);
    GS::Array<API_Guid> listed;
    if (const GSErrCode err = ACAPI_Element_GetElemList(API_HotspotID, &listed); err != NoError)
        return fail("ACAPI_Element_GetElemList", err);
    // Only the marks this tool placed are replaced; the user's own hotspots stay.
    GS::Array<API_Guid> marks;
    for (const API_Guid& guid : listed) {
        API_Element mark;
        mark.header.guid = guid;
        if (const GSErrCode err = ACAPI_Element_Get(&mark); err != NoError) return fail("ACAPI_Element_Get", err);
        if (mark.header.layer == MarkLayer && mark.hotspot.pen == MarkPen) marks.Push(guid);
    }
    // Deleting the old marks and creating the new ones share one undo step, so a single undo
    // brings the old ones back.
    return ACAPI_CallUndoableCommand("Create text",
                                     [&]() -> GSErrCode { return PlaceDocSect_CreateText(line, hotspot, marks); });
}

GSErrCode PlaceDocSect_CreateText(const AutoFunc::SSectLine& line, const API_Element& hotspot,
                                  const GS::Array<API_Guid>& marks)
{
    if (!marks.IsEmpty()) {
        if (const GSErrCode err = ACAPI_Element_Delete(marks); err != NoError) {
            report_error("PlaceDocSect", "ACAPI_Element_Delete", err, APINULLGuid);
            return err;
        }
    }
    for (const Geometry::Point2D& end : {line.segment.c1, line.segment.c2}) {
        // A fresh copy for both ends, because creating an element writes into the record and the
        // template serves the other documents too.
        API_Element mark = hotspot;
        // The plan point goes through the document's transformation and just its x is used; y is
        // 0, so both marks stand at one height. With a factor of 0.2, the marks of a segment 10
        // long are 2 apart.
        mark.hotspot.pos = {TransformPoint2D({end.x, end.y}, line.tranmat).x, 0.0};
        if (const GSErrCode err = ACAPI_Element_Create(&mark, nullptr); err != NoError) {
            report_error("PlaceDocSect", "ACAPI_Element_Create", err, APINULLGuid);
            return err;
        }
    }
    return NoError;
}
