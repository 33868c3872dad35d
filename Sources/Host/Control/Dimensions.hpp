#pragma once
// A linear dimension: its pen, the note setting its segment texts take, and its points. Each
// point lies on an element (or on none) and carries the note of the segment that ends there.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

namespace Host {
namespace Model {

struct DimensionNote {
    short pen = 1;
    bool custom = false;  // shows customText instead of the measured value
    // Kept only while custom is set: the host drops it when the note goes back to the measured value.
    GS::UniString customText;
    UInt8 flag = 0;

    bool operator==(const DimensionNote& o) const
    {
        return pen == o.pen && custom == o.custom && customText == o.customText && flag == o.flag;
    }
};

struct DimensionPoint {
    API_Guid base;          // the element the point lies on; null for none
    double measured = 0.0;  // metres, of the segment ending here
    DimensionNote note;

    bool operator==(const DimensionPoint& o) const
    {
        return base == o.base && measured == o.measured && note == o.note;
    }
};

struct Dimension {
    short pen = 1;
    UInt8 noteFlag = 0;  // copied into the notes of rewritten segments
    GS::Array<DimensionPoint> points;

    bool operator==(const Dimension& o) const
    {
        return pen == o.pen && noteFlag == o.noteFlag && points == o.points;
    }
};

}  // namespace Model
}  // namespace Host
