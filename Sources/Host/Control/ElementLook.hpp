#pragma once
// How an element is shown and which surfaces override those its structure gives: the display
// values of slabs, roofs and beams, and the overridden surfaces of walls, slabs, roofs, beam
// segments and objects. Each field is meaningful only for the types named beside it.
#include <array>

#include "API/Attributes.hpp"
#include "GS/Types.hpp"

namespace Host {
namespace Model {

struct ElementDisplay {
    // Slabs and roofs; beams share the section pens.
    short pen = 1;
    API_AttributeIndex contLtype = 1;
    short sectContPen = 1;
    API_AttributeIndex sectContLtype = 1;
    short cutFillPen = 1;
    short cutFillBackgroundPen = 0;
    short floorFillPen = 1;
    short floorFillBGPen = 0;
    API_AttributeIndex floorFillInd = 0;
    bool use3DHatching = false;
    Int32 hatchOrientationType = 0;
    Int32 showOnStories = 0;  // slabs
    // Beams.
    short refPen = 1;
    API_AttributeIndex refLtype = 1;
    short aboveViewLinePen = 1;
    bool holeContureOn = true;
    Int32 showProjection = 0;

    bool operator==(const ElementDisplay& o) const
    {
        return pen == o.pen && contLtype == o.contLtype && sectContPen == o.sectContPen &&
               sectContLtype == o.sectContLtype && cutFillPen == o.cutFillPen &&
               cutFillBackgroundPen == o.cutFillBackgroundPen && floorFillPen == o.floorFillPen &&
               floorFillBGPen == o.floorFillBGPen && floorFillInd == o.floorFillInd &&
               use3DHatching == o.use3DHatching && hatchOrientationType == o.hatchOrientationType &&
               showOnStories == o.showOnStories &&
               refPen == o.refPen && refLtype == o.refLtype && aboveViewLinePen == o.aboveViewLinePen &&
               holeContureOn == o.holeContureOn && showProjection == o.showProjection;
    }
    bool operator!=(const ElementDisplay& o) const { return !(*this == o); }
};

// Overridden surfaces by slot, 0 where the structure's own shows: walls reference, opposite,
// side; slabs and roofs top, side, bottom; beam segments left, top, right, bottom, ends;
// objects and lamps their one material in slot 0.
using SurfaceSlots = std::array<API_AttributeIndex, 5>;

}  // namespace Model
}  // namespace Host
