#pragma once
// What the run knows of the faces around a zone: surface sources and their planar faces, the
// surface pieces a zone is cut into, and the records of meshes, profiled walls, beams and the
// walls that cut ceilings. Data only; the stages that fill them hold the operations.
#include "API/APIGuid.hpp"
#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "Geometry/Polygon2D.hpp"
#include "ParamValue.hpp"
#include "roombook/records/RoombookRecords.hpp"
#include "roombook/records/Vec.hpp"

namespace Roombook {

// ---- faces and surface sources ----

struct RoomSurfaceReadError {
    GS::UniString code;  // such as "body" or "contourClosure"
    Int32 errorCode = 0;
};

struct RoomSurfaceVertex {
    Vec3 local;  // in the body's own system; the world point again for analytic faces
    Vec3 world;
};

// Not closed: the first vertex is not repeated.
struct RoomSurfaceContour {
    bool hole = false;
    GS::Array<RoomSurfaceVertex> vertices;
};

// One planar face; a world point p lies on it when normal·p + offset = 0.
struct RoomSurface {
    Int32 analytic = 0;  // 1 computed from element data, 0 read from the 3D model
    Int32 id = 0;        // running number of analytic faces in their body, 1-based
    Int32 tag = -1;
    Int32 bodyIndex = 0;
    Int32 polygonIndex = 0;  // 1-based
    Int32 polygonAttribute = 0;
    Vec3 localNormal;
    Vec3 normal;  // unit, world
    double offset = 0.0;
    GS::Array<RoomSurfaceContour> contours;  // the outer one first
};

struct RoomSurfaceBody {
    Int32 bodyIndex = 0;  // 0 for analytic bodies
    GS::Array<RoomSurface> faces;
};

// The 3D snapshot of one element, read once per run.
struct RoomSurfaceSnapshot {
    API_Guid elementGuid;
    Int32 status = 0;  // 1 bodies read, 2 no body, 3 read errors
    GS::Array<RoomSurfaceBody> bodies;
    GS::Array<RoomSurfaceReadError> readErrors;
};

struct RoomSurfaceSource {
    API_Guid elementGuid;
    Int32 elementType = 0;  // 1 wall, 2 column, 3 beam, 8 slab, 10 mesh
    API_Guid sourceGuid;    // the segment meant, or the element itself
    API_Guid snapshotGuid;  // equal to sourceGuid once the bodies are prepared
    Int32 snapshotStatus = 0;  // 0 not prepared, else the snapshot's status
    GS::Array<RoomSurfaceBody> bodies;
    GS::Array<RoomSurfaceReadError> readErrors;
    Int32 preparationMode = 0;  // 0 from the 3D model, 1 computed from element data
};

// The identity of one face; two faces are the same when every field is.
struct RoomSurfaceSourceFace {
    API_Guid elementGuid;
    Int32 elementType = 0;
    API_Guid sourceGuid;
    Int32 bodyIndex = 0;
    Int32 polygonIndex = 0;
    Int32 polygonAttribute = 0;
    Int32 analytic = 0;
    Int32 id = 0;
    Int32 tag = 0;

    bool operator==(const RoomSurfaceSourceFace& o) const
    {
        return elementGuid == o.elementGuid && elementType == o.elementType && sourceGuid == o.sourceGuid &&
               bodyIndex == o.bodyIndex && polygonIndex == o.polygonIndex &&
               polygonAttribute == o.polygonAttribute && analytic == o.analytic && id == o.id && tag == o.tag;
    }
    bool operator!=(const RoomSurfaceSourceFace& o) const { return !(*this == o); }
};

struct RoomSurfacePieceContour {
    bool hole = false;
    GS::Array<Vec3> points;  // world
};

// The owner kinds of a surface piece.
enum : Int32 {
    SurfacePiece_OneElement = 0,
    SurfacePiece_NoSourceFace = 1,
    SurfacePiece_SeveralElements = 2,
};

// One cell of a zone's faces, with the faces that cover it.
struct RoomSurfacePiece {
    Int32 ownerKind = SurfacePiece_OneElement;
    API_Guid ownerGuid;     // null unless one element owns it
    Int32 ownerType = 0;
    Vec3 normal;            // unit, from the zone into the element
    double offset = 0.0;    // normal·p + offset = 0
    double area = 0.0;
    GS::Array<RoomSurfacePieceContour> contours;
    GS::Array<RoomSurfaceSourceFace> sourceFaces;
};

struct ZoneMemoPartition {
    API_Guid zoneGuid;
    bool ok = true;  // no read error
    GS::Array<RoomSurfacePiece> pieces;
    GS::Array<RoomSurfaceReadError> readErrors;
};

// ---- zone candidates ----

// A wall of the zone's relations with the stretch of it along one zone edge.
struct RoomWallPart {
    API_Guid guid;
    Int32 roomEdge = 0;  // 1-based
    double tBeg = 0.0;   // along the wall's reference line
    double tEnd = 0.0;
};

// A beam of the zone's relations with the stretch of it over the zone.
struct RoomBeamPart {
    API_Guid guid;
    double tBeg = 0.0;
    double tEnd = 0.0;
};

struct RoomSurfaceCandidateError {
    GS::UniString code;
    Int32 errorCode = 0;
};

struct RoomSurfaceCandidates {
    API_Guid zoneGuid;
    bool ok = true;  // no diagnostic
    GS::Array<RoomSurfaceSource> sources;
    GS::Array<RoomBeamPart> beamParts;
    GS::Array<RoomSurfaceCandidateError> diagnostics;
};

// ---- profiled walls and beams ----

struct ProfileWallComponent {
    Geometry::MultiPolygon2D polygon;  // in the section plane
    ParamValueComposite layer;
    bool floorFinish = true;
};

// One vertical face of a profile's section.
struct ProfileWallSection {
    double offset = 0.0;  // x of the face
    double bottom = 0.0;  // above the wall's base level
    double height = 0.0;
    bool side = false;    // the face looks towards +x; its layers lie at smaller x
    ParamComposite layers;
};

struct ProfileSectionSet {
    GS::Array<ProfileWallSection> sections;
    GS::Array<Geometry::Sector> floorCut;  // solid stretches at the lower height
};

struct ProfileLayerInterval {
    double start = 0.0;
    double end = 0.0;
    Int32 component = 0;
    double width = -1.0;  // -1 when the bounding edges are not parallel
};

// A stretch of a profile face that belongs to the zone.
struct ProfileWallOwnerSection {
    API_Guid wall;
    Geometry::Sector segment;  // as the finishing strip runs
    double bottom = 0.0;       // absolute
    double height = 0.0;
    ParamComposite layers;
};

struct ProfileFloorSource {
    API_Element wall;
    double baseLevel = 0.0;  // absolute
    GS::Array<ProfileWallComponent> components;
    GS::Array<OtdOpening> openings;
};

// The kinds of a beam's finish pieces.
enum : Int32 {
    BeamPiece_Bottom = 0,
    BeamPiece_Top = 1,
    BeamPiece_Right = 2,  // of the beam axis
    BeamPiece_Left = 3,
};

struct RoomSurfaceBeamPiece {
    Int32 kind = BeamPiece_Bottom;
    double size = 0.0;
    GS::Array<Vec3> contour;
};

struct RoomSurfaceBeamFinish {
    API_Guid beamGuid;
    API_Guid sourceGuid;     // the beam segment
    double partStart = 0.0;  // along the beam's reference line
    double partEnd = 0.0;
    GS::Array<RoomSurfaceBeamPiece> pieces;
};

struct BeamAxisFrame {
    double x0 = 0.0, y0 = 0.0;  // the beam's start in plan
    double dx = 0.0, dy = 0.0;  // unit
    double length = 0.0;
    double nx = 0.0, ny = 0.0;  // the left normal (−dy, dx)
};

// ---- meshes and floors ----

// A mesh under a zone that may carry its floor.
struct MeshFloorSource : RoomSurfaceSource {
    bool codeOne = false;  // the mesh's structure code is 1

    MeshFloorSource() { elementType = 10; }
};

// One upward mesh face that reaches the floor level.
struct MeshFloorFiniteSupport {
    API_Guid meshGuid;
    API_Guid sourceGuid;
    Int32 sourceType = 10;
    Int32 bodyIndex = 0;
    Int32 polygonIndex = 0;
    Int32 polygonAttribute = 0;
    OtdSlab plane;
    Geometry::MultiPolygon2D facePolygon;
    Geometry::MultiPolygon2D supportPolygon;  // the part that may carry the floor
};

// The share of one support in one final floor piece.
struct MeshFloorWinnerContribution {
    Int32 supportIndex = 0;
    Int32 pieceIndex = 0;  // in the room's floor and ceiling pieces
    Geometry::MultiPolygon2D polygon;
};

// One horizontal floor piece of a slab source.
struct SlabFloorFiniteSupport {
    API_Guid elementGuid;
    API_Guid sourceGuid;
    Int32 elementType = 8;
    Int32 analytic = 0;
    Int32 pieceIndex = 0;  // in the caller's prepared pieces
    Int32 bodyIndex = 0;   // 0 when the piece has no face
    Int32 polygonIndex = 0;
    Int32 polygonAttribute = 0;
    OtdSlab piece;
    Geometry::MultiPolygon2D piecePolygon;
    Geometry::MultiPolygon2D supportPolygon;
};

struct SlabFloorWinnerContribution {
    Int32 supportIndex = 0;
    Int32 pieceIndex = 0;
    Geometry::MultiPolygon2D polygon;
};

// What decided a room's floor, kept to check it.
struct FloorDomainTrace {
    GS::Array<MeshFloorFiniteSupport> meshSupports;
    GS::Array<MeshFloorWinnerContribution> meshWinners;
    GS::Array<SlabFloorFiniteSupport> slabSupports;
    GS::Array<SlabFloorWinnerContribution> slabWinners;
};

// A wall that cuts a ceiling, read once per run.
struct CeilingWallSource {
    API_Element wall;
    double baseLevel = 0.0;         // absolute level of the wall's bottom
    Geometry::MultiPolygon2D body;  // profile walls only
    GS::Array<OtdOpening> openings;
};

}  // namespace Roombook
