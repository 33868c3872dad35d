#pragma once
// Plane and space coordinates, polygon counts and the host's transformation matrix.
#include "GS/Types.hpp"

struct API_Coord {
    double x = 0.0;
    double y = 0.0;

    bool operator==(const API_Coord& o) const { return x == o.x && y == o.y; }
    bool operator!=(const API_Coord& o) const { return !(*this == o); }
};

struct API_Coord3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    bool operator==(const API_Coord3D& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const API_Coord3D& o) const { return !(*this == o); }
};

// How many entries an element's polygon memo holds: coordinates (closing points included,
// entry 0 not counted), contours and arcs.
struct API_Polygon {
    Int32 nCoords = 0;
    Int32 nSubPolys = 0;
    Int32 nArcs = 0;
};

// 3 x 4 matrix in rows: x' = tmx[0]x + tmx[1]y + tmx[2]z + tmx[3], and so on for y' and z'.
struct API_Tranmat {
    double tmx[12] = {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0};
};
