#pragma once
// What an element's placement keeps besides Element::position: flips, heights, a column's
// slant, base and anchor, a beam's axis, a slab's top, the segments of a curtain wall and the
// segment a panel sits on. Each field is meaningful only for the types named beside it.
#include "API/Coords.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"

namespace Host {
namespace Model {

struct CurtainWallSegment {
    API_Coord begC;
    API_Coord endC;

    bool operator==(const CurtainWallSegment& o) const
    {
        return begC.x == o.begC.x && begC.y == o.begC.y && endC.x == o.endC.x && endC.y == o.endC.y;
    }
};

struct Placement {
    bool flipped = false;       // walls, beams, curtain walls
    double height = 0.0;        // walls, windows, doors (metres)
    double width = 0.0;         // windows, doors
    double lowerHeight = 0.0;   // windows, doors: above the wall's base
    bool revealSide = false;    // windows, doors: placed from the wall's second face
    double slantAngle = 0.0;    // columns: slant direction; beams: slant (radians)
    double elevation = 0.0;     // curtain-wall panels: the panel's own height value
    Int32 segmentIndex = 0;     // curtain-wall panels: the segment of its curtain wall
    double inclination = 90.0;  // curtain walls: degrees, 90 upright
    GS::Array<CurtainWallSegment> segments;  // curtain walls, in order
    double topOffset = 0.0;     // slabs: the top above the reference plane
    Int32 referencePlane = 0;   // slabs: 0 top, 1 core top, 2 core bottom, 3 bottom
    double bottomOffset = 0.0;  // columns: the base above the story
    Int32 anchor = 0;           // columns, beams: 0-8, row by row from the section's bottom left
    bool slanted = false;       // columns, beams
    // Beams (metres, radians).
    double offset = 0.0;        // sideways from the reference line
    double curveAngle = 0.0;    // 0: straight
    double verticalCurveHeight = 0.0;
    double profileAngle = 0.0;  // the section turned about the axis
    // Windows and doors: which point of the opening its location names, and from which side.
    Int32 fixPoint = 0;
    Int16 fixSide = 0;

    bool operator==(const Placement& o) const
    {
        return flipped == o.flipped && height == o.height && width == o.width && lowerHeight == o.lowerHeight &&
               revealSide == o.revealSide &&
               slantAngle == o.slantAngle && elevation == o.elevation && segmentIndex == o.segmentIndex &&
               inclination == o.inclination && segments == o.segments && topOffset == o.topOffset && referencePlane == o.referencePlane &&
               bottomOffset == o.bottomOffset && anchor == o.anchor && slanted == o.slanted && offset == o.offset &&
               curveAngle == o.curveAngle && verticalCurveHeight == o.verticalCurveHeight &&
               profileAngle == o.profileAngle && fixPoint == o.fixPoint && fixSide == o.fixSide;
    }
};

}  // namespace Model
}  // namespace Host
