#pragma once
// What a roof keeps besides its structure (the record), thickness (construction) and level:
// its class, and for a single plane the slope, the pivot line it rises from and the cut of its
// edges.
#include "API/Coords.hpp"
#include "GS/Types.hpp"

namespace Host {
namespace Model {

struct RoofShape {
    Int32 roofClass = 0;  // 0 one plane, 1 several
    double slopeAngle = 0.0;
    API_Coord pivotBegin;
    API_Coord pivotEnd;
    Int32 sideFlag = 0;  // 1: rises on the pivot line's left
    Int32 edgeTrimKind = 0;
    double edgeTrimAngle = 1.5707963267948966;

    bool operator==(const RoofShape& o) const
    {
        return roofClass == o.roofClass && slopeAngle == o.slopeAngle && pivotBegin.x == o.pivotBegin.x &&
               pivotBegin.y == o.pivotBegin.y && pivotEnd.x == o.pivotEnd.x && pivotEnd.y == o.pivotEnd.y &&
               sideFlag == o.sideFlag && edgeTrimKind == o.edgeTrimKind && edgeTrimAngle == o.edgeTrimAngle;
    }
    bool operator!=(const RoofShape& o) const { return !(*this == o); }
};

}  // namespace Model
}  // namespace Host
