#pragma once
// The drawn cross-section of a profile: lines and arcs with their pens, and fills whose
// polygons carry a building material and the part of the structure they belong to.
#include "API/Attributes.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "Geometry/Polygon2D.hpp"

enum class SyEnumType : Int32 { SyLine = 1, SyArc = 2, SyHatch = 3 };

struct Sy_LineType {
    Int32 sy_color = 1;  // pen index
    Geometry::Point2D begC;
    Geometry::Point2D endC;
};

// A circle or a part of one, from begAng to endAng counter-clockwise (radians).
struct Sy_ArcType {
    Int32 sy_color = 1;  // pen index
    Geometry::Point2D origC;
    double r = 0.0;
    double begAng = 0.0;
    double endAng = 0.0;
};

// Which part of the structure a fill of a profile belongs to.
struct ProfileItem {
    bool core = false;
    bool finish = false;

    bool IsCore() const { return core; }
    bool IsFinish() const { return finish; }
};

// A fill of the drawing: its contours in the polygon memo's flat form.
struct Sy_HatchType {
    API_AttributeIndex buildMatIdx = 0;
    ProfileItem profileItem;
    Geometry::Polygon2DData contours;

    // The fill as polygons with their holes. flags 1 keeps the arcs. Fails (APIERR_GENERAL)
    // when a contour has fewer than three distinct points, leaving polygons empty.
    GSErrCode ToPolygon2DArray(GS::Array<Geometry::Polygon2D>& polygons, UInt32 flags) const;
};

// One item of the drawing; only the member of its type is meaningful.
struct ProfileVectorImageItem {
    SyEnumType type = SyEnumType::SyLine;
    Sy_LineType line;
    Sy_ArcType arc;
    Sy_HatchType hatch;
};

struct ProfileVectorImage {
    GS::Array<ProfileVectorImageItem> items;  // in drawing order
};
