#pragma once
// The path of a profile along a line: its settings from the path's ID text, its straight
// segments walked into a chain from the clicked end, and the planes and view made for each.
#include "API/Coords.hpp"
#include "API/Database.hpp"
#include "API/View3D.hpp"
#include "GS/Array.hpp"
#include "GS/UniString.hpp"
#include "Geometry/Polygon2D.hpp"

namespace AutoFunc {

// One straight segment of the path, in walk order.
struct SSectLine {
    double angle = 0.0;  // radians: from the far end to the near end
    double anglePlus = 0.0;
    double angleMinus = 0.0;
    Geometry::Sector segment;  // c1 the far end (where the walk goes next), c2 the near end
    API_DatabaseUnId documentDb;  // the 3D document made for it; null until made
    API_Tranmat tranmat;          // the projection of that document
};

}  // namespace AutoFunc

// Read from the path's ID text: "base@H@D" gives the horizontal factor 100/H and the depth 100/D.
struct ProfilePathSettings {
    double factor = 0.2;
    double depth = 0.01;
    GS::UniString baseName;
};

ProfilePathSettings ReadProfilePathSettings(const GS::UniString& idText);

// Segments of 1e-4 or less drop out of the path.
constexpr double ProfileMinSegmentLength = 1e-4;

// The kept segments of the path, each as given (c1 its first point).
GS::Array<Geometry::Sector> KeepProfileSegments(const GS::Array<Geometry::Sector>& segments);

// Walks the kept segments into a chain from the path end nearer the clicked point; a broken
// or branching chain gives fewer records than segments.
GS::Array<AutoFunc::SSectLine> WalkProfileChain(const GS::Array<Geometry::Sector>& segments,
                                                const API_Coord& clicked);

// The four planes cutting the model down to a slab `depth` thick along the segment's line,
// limited at both of its ends.
GS::Array<API_3DCutShapeType> ProfileCutShapes(const AutoFunc::SSectLine& line, double depth);

// The view's azimuth: from the segment's side, degrees.
double ProfileAzimuth(const AutoFunc::SSectLine& line);

// Stretches the plan terms (1, 2, 5 and 6 of 12) of the view by the factor.
void ScaleProfileProjection(API_Tranmat& tranmat, double factor);
