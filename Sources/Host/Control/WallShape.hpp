#pragma once
// What a wall keeps of its footprint and section besides its position (the reference line),
// placement (flip, height) and construction (thickness, profile).
#include <optional>

#include "GS/Types.hpp"

namespace Host {
namespace Model {

constexpr double UprightFace = 1.5707963267948966;

struct WallShape {
    double bottomOffset = 0.0;  // the base above the home story, metres
    // At the end; absent: the thickness at the start (construction.thickness).
    std::optional<double> thicknessAtEnd;
    Int32 referenceLineLocation = 0;  // 0 outside face, 1 centre, 2 inside face
    // The first face from the reference line; absent: from the location (0, half, whole thickness).
    std::optional<double> offset;
    Int32 geometry = 0;  // 0 straight, 1 trapezoid, 2 polygonal (Element::polygon)
    double arcAngle = 0.0;
    double inclination = 0.0;
    bool logWall = false;
    Int16 footprintKind = 0;
    Int32 section = 0;  // 0 upright, 1 profile, 3 one face slanted, 5 both
    double slantAlpha = UprightFace;  // the faces' angles to the horizontal, radians
    double slantBeta = UprightFace;
    double offsetFromOutside = 0.0;
    Int32 zoneRelation = 0;  // 0 bounds zones, 1 cut out of their area, 2 no effect
    Int16 relativeTopStory = 0;
    double topOffset = 0.0;  // below the linked story's level, with a top link

    bool operator==(const WallShape& o) const
    {
        return bottomOffset == o.bottomOffset && thicknessAtEnd == o.thicknessAtEnd &&
               referenceLineLocation == o.referenceLineLocation && offset == o.offset && geometry == o.geometry &&
               arcAngle == o.arcAngle && inclination == o.inclination && logWall == o.logWall &&
               footprintKind == o.footprintKind && section == o.section && slantAlpha == o.slantAlpha &&
               slantBeta == o.slantBeta && offsetFromOutside == o.offsetFromOutside &&
               zoneRelation == o.zoneRelation && relativeTopStory == o.relativeTopStory && topOffset == o.topOffset;
    }
    bool operator!=(const WallShape& o) const { return !(*this == o); }
};

}  // namespace Model
}  // namespace Host
