#pragma once
// How an element is built, besides the structure kind and attribute indexes of its record:
// thickness, mesh heights, the sizes and veneer of column and beam segments, the drawn
// cross-section of a profiled element, a beam's holes and end cuts, and the model's quantities
// per skin. Each field is meaningful only for the types named beside it.
#include <array>
#include <optional>

#include "API/Attributes.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "Geometry/Polygon2D.hpp"

namespace Host {
namespace Model {

// One skin of a composite, outside first.
struct Skin {
    API_AttributeIndex buildingMaterial = 0;
    double thickness = 0.0;  // metres
    Int16 flags = 0;         // APICWallComp_Core, APICWallComp_Finish

    bool operator==(const Skin& o) const
    {
        return buildingMaterial == o.buildingMaterial && thickness == o.thickness && flags == o.flags;
    }
};

// What the model holds of one skin (or of the one material of a basic element).
struct SkinQuantity {
    API_AttributeIndex buildingMaterial = 0;
    Int16 flags = 0;
    double volume = 0.0;         // m³
    double projectedArea = 0.0;  // m²

    bool operator==(const SkinQuantity& o) const
    {
        return buildingMaterial == o.buildingMaterial && flags == o.flags && volume == o.volume &&
               projectedArea == o.projectedArea;
    }
};

struct ProfileLine {
    Geometry::Point2D begin;
    Geometry::Point2D end;
    Int32 pen = 1;

    bool operator==(const ProfileLine& o) const { return begin == o.begin && end == o.end && pen == o.pen; }
};

// A circle or a part of one, counter-clockwise from begAngle to endAngle (radians).
struct ProfileArc {
    Geometry::Point2D centre;
    double radius = 0.0;
    double begAngle = 0.0;
    double endAngle = 0.0;
    Int32 pen = 1;

    bool operator==(const ProfileArc& o) const
    {
        return centre == o.centre && radius == o.radius && begAngle == o.begAngle && endAngle == o.endAngle &&
               pen == o.pen;
    }
};

// A fill of the drawing: its polygons (each a boundary and its holes).
struct ProfileFill {
    GS::Array<Geometry::Polygon2D> polygons;
    API_AttributeIndex buildingMaterial = 0;
    bool core = false;
    bool finish = false;

    bool operator==(const ProfileFill& o) const
    {
        return polygons == o.polygons && buildingMaterial == o.buildingMaterial && core == o.core &&
               finish == o.finish;
    }
};

// The drawn cross-section; the host lists its lines, then its arcs, then its fills.
struct ProfileDrawing {
    GS::Array<ProfileLine> lines;
    GS::Array<ProfileArc> arcs;
    GS::Array<ProfileFill> fills;

    bool operator==(const ProfileDrawing& o) const
    {
        return lines == o.lines && arcs == o.arcs && fills == o.fills;
    }
};

// A hole through a beam: its shape code, centre along the axis and above it, and size (metres).
struct BeamHole {
    Int32 type = 0;  // 0: a rectangle, 1: a circle of diameter width
    double centerX = 0.0;
    double centerZ = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool operator==(const BeamHole& o) const
    {
        return type == o.type && centerX == o.centerX && centerZ == o.centerZ && width == o.width &&
               height == o.height;
    }
};

// How a beam's end is cut: type 1 square to the axis, else at the angle (radians).
struct EndCut {
    Int32 type = 1;
    double angle = 0.0;

    bool operator==(const EndCut& o) const { return type == o.type && angle == o.angle; }
};

// How long one segment of a beam is: type 0 a fixed length, 1 a proportion of the beam's.
struct SegmentScheme {
    Int32 lengthType = 1;
    double fixedLength = 0.0;
    double proportion = 1.0;

    bool operator==(const SegmentScheme& o) const
    {
        return lengthType == o.lengthType && fixedLength == o.fixedLength && proportion == o.proportion;
    }
};

struct Construction {
    double thickness = 0.0;              // walls, slabs, roofs, shells (metres)
    API_AttributeIndex profile = 0;      // walls and column or beam segments with a profile structure
    double height = 0.0;                 // columns (metres)
    double meshLevel = 0.0;              // meshes: the base plane above the story
    // Meshes: one height above the level per point of the polygon's contours, in their order.
    GS::Array<double> meshHeights;
    Int16 meshSkirt = 3;  // meshes: 1 solid with its base, 2 top with a skirt, 3 top surface only
    // Column and beam segments.
    double nominalWidth = 0.0;
    double nominalHeight = 0.0;
    API_AttributeIndex veneerMaterial = 0;  // column segments
    double veneerThickness = 0.0;
    Int32 veneerType = 0;                   // 0 core, 1 finish, 2 other
    bool circular = false;
    Int32 shapeCode = 0;       // 0: a plain rectangle
    bool homogeneous = true;   // the section stays the same along the segment
    // Profiled walls, columns and beams: the drawn cross-section; absent when the profile
    // attribute is missing.
    std::optional<ProfileDrawing> profileDrawing;
    // The model's quantities per skin, in skin order.
    GS::Array<SkinQuantity> quantities;
    // Beams: the holes, and the cuts at the start and the end.
    GS::Array<BeamHole> holes;
    std::array<EndCut, 2> endCuts;
    // Beams: one length per segment, in order; empty: the segments share the length equally.
    GS::Array<SegmentScheme> schemes;

    bool operator==(const Construction& o) const
    {
        return thickness == o.thickness && profile == o.profile && height == o.height && meshLevel == o.meshLevel &&
               meshHeights == o.meshHeights && meshSkirt == o.meshSkirt && nominalWidth == o.nominalWidth &&
               nominalHeight == o.nominalHeight && veneerMaterial == o.veneerMaterial &&
               veneerThickness == o.veneerThickness && veneerType == o.veneerType && circular == o.circular &&
               shapeCode == o.shapeCode && homogeneous == o.homogeneous &&
               profileDrawing == o.profileDrawing && quantities == o.quantities && holes == o.holes &&
               endCuts == o.endCuts && schemes == o.schemes;
    }
};

}  // namespace Model
}  // namespace Host
