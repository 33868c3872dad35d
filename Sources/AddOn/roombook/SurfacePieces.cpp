/*
 * Tests one surface piece against its own plane and stops at the first rule it breaks.
 */
#include "roombook/SurfacePieces.hpp"

#include <cmath>

#include "roombook/GeometryPrimitives.hpp"

namespace Roombook {

bool RoomSurfacePiece_IsValid(const RoomSurfacePiece& piece)
{
    // The comparison is negated so that a NaN length is refused too.
    if (!Vec3_IsFinite(piece.normal) || !(std::fabs(Vec3_Length(piece.normal) - 1.0) <= 1e-6)) return false;
    if (!std::isfinite(piece.offset) || !std::isfinite(piece.area) || !(piece.area > 1e-6)) return false;
    if (piece.contours.IsEmpty()) return false;
    for (const RoomSurfacePieceContour& contour : piece.contours) {
        if (contour.points.GetSize() < 3) return false;
        // Points on the plane give normal · p + offset = 0, so the upward plane z = 3 has offset
        // -3.
        for (const Vec3& p : contour.points)
            if (!Vec3_IsFinite(p) || !(std::fabs(Vec3_Dot(piece.normal, p) + piece.offset) <= 1e-6)) return false;
    }
    return true;
}

}  // namespace Roombook
