/*
 * Builds wall records from sectors, measures them, and fits openings to wall pieces. An opening is
 * first cut to the stretch of its piece, which gives it an absolute bottom and a position within
 * the piece; OtdWall_ClipOpeningHeight then expects that absolute bottom when it trims the opening
 * to the wall's height and limits. Heights are taken from the wall's base height, the single level
 * that stands for its two end levels.
 */
#include "roombook/records/RoombookRecords.hpp"

#include <algorithm>
#include <cmath>

namespace Roombook {

namespace {

// Shortest sector that still makes a wall, and smallest opening height that still counts after
// clipping.
constexpr double MinLength = 1e-4;

double PlanLength(const OtdWall& wall) { return std::hypot(wall.x1 - wall.x0, wall.y1 - wall.y0); }

double OpeningsArea(const OtdWall& wall)
{
    double sum = 0.0;
    for (const OtdOpening& opening : wall.openings) sum += opening.height * opening.width;
    return sum;
}

}  // namespace

// Ends at different levels are represented by their mean: 0 and 0.4 give 0.2.
double OtdWall_BaseHeight(const OtdWall& wall)
{
    if (nearly_equal(wall.z0, wall.z1)) return wall.z0;
    return (wall.z0 + wall.z1) / 2.0;
}

// Both ends are set, so OtdWall_BaseHeight reads back the same value.
void OtdWall_SetBaseHeight(OtdWall& wall, double value)
{
    wall.z0 = value;
    wall.z1 = value;
}

double OtdWall_StoryBaseHeight(const OtdWall& wall, const GS::Array<Story>& stories)
{
    return ElevationFromStory(OtdWall_BaseHeight(wall), wall.story, stories);
}

bool OtdWall_FromSector(OtdWall& wall, const API_Guid& sourceGuid, const Geometry::Sector& sector, bool reversed,
                        double height, double baseHeight, Int16 story, double baseThickness)
{
    // Refused before the first assignment, so a failed call leaves the wall as it was. On success,
    // fields not assigned below, such as the openings, keep their earlier contents.
    if (std::hypot(sector.c2.x - sector.c1.x, sector.c2.y - sector.c1.y) < MinLength) return false;
    wall.x0 = sector.c1.x;
    wall.y0 = sector.c1.y;
    wall.x1 = sector.c2.x;
    wall.y1 = sector.c2.y;
    OtdWall_SetBaseHeight(wall, baseHeight);
    wall.height = height;
    wall.story = story;
    wall.draw.baseGuid = sourceGuid;
    wall.baseThickness = baseThickness;
    wall.reversed = reversed;
    wall.draw.baseType = 1;
    wall.draw.favoriteType = 1;
    wall.draw.typeOtd = TypeOtd_WallMain;
    return true;
}

double OtdWall_Area(const OtdWall& wall)
{
    const double length = PlanLength(wall);
    const double plain = length * wall.height;
    double area = 0.0;
    if (wall.fromSurface) {
        // The root stretches the upright area to that of the leaning face. A piece 4 long and 3
        // high with an opening of 2 and a slopeX of 0.75 gives (12 - 2) * 1.25 = 12.5.
        area = std::max(0.0, plain - OpeningsArea(wall)) *
               std::sqrt(1.0 + wall.slopeX * wall.slopeX + wall.slopeY * wall.slopeY);
    } else if (nearly_equal(wall.depth, 0.0)) {
        // No thickness of its own: the Favorite decides it, the face counts.
        if (length == 0.0 || plain == 0.0) return 0.0;
        area = plain - OpeningsArea(wall);
    } else {
        // Here neither the plan length nor the openings count; an extent of exactly 0 means that
        // the height is used.
        area = wall.depth * (wall.extent == 0.0 ? wall.height : wall.extent);
    }
    return std::max(0.0, area);
}

bool OtdSlab_IsSameSource(const OtdSlab& a, const OtdSlab& b)
{
    return a.draw.baseGuid == b.draw.baseGuid && a.draw.baseType == b.draw.baseType;
}

bool Opening_ClipToPiece(const OtdOpening& opening, bool reversed, double baseZ, double start, double end,
                         double /*wallLength*/, OtdOpening& clipped)
{
    const double lo = std::max(start, opening.position - opening.width / 2.0);
    const double hi = std::min(end, opening.position + opening.width / 2.0);
    // An opening that merely touches the end of the piece has no width left and is refused, with
    // clipped unchanged.
    if (hi <= lo) return false;
    const double mid = (lo + hi) / 2.0;
    // Starts from a fresh record, so fields not assigned below have their defaults rather than the
    // opening's values.
    clipped = OtdOpening();
    clipped.guid = opening.guid;
    clipped.side = opening.side;
    clipped.isWindow = opening.isWindow;
    clipped.flipped = opening.side != reversed;
    clipped.width = hi - lo;
    clipped.height = opening.height;
    clipped.bottom = baseZ + opening.lower;
    // The centre of the part that is left, measured from the end where the piece starts. An
    // opening 2 wide at 3, cut to the piece from 2.5 to 6, keeps 2.5 to 4 with its centre at 3.25:
    // position 0.75, or 2.75 when reversed.
    clipped.position = reversed ? end - mid : mid - start;
    return true;
}

void Opening_AddToWallPiece(const OtdOpening& opening, bool reversed, double baseZ, double start, double end,
                            double wallLength, OtdWall& wall)
{
    OtdOpening clipped;
    if (Opening_ClipToPiece(opening, reversed, baseZ, start, end, wallLength, clipped)) wall.openings.Push(clipped);
}

double Opening_CenterOffset(const OtdOpening& opening)
{
    // With a reveal of 0.1 and a frame of 0.08, a window gives 0.1 and another opening 0.14.
    return opening.revealDepth + (opening.isWindow ? 0.0 : opening.frameThickness / 2.0);
}

bool OtdWall_IntersectSegment(const OtdWall& wall, const OtdOpening& opening, const Vec2& direction,
                              std::array<Vec2, 4>& corners)
{
    const double length = PlanLength(wall);
    if (nearly_equal(length, 0.0)) return false;
    const double dx = wall.x1 - wall.x0;
    const double dy = wall.y1 - wall.y0;
    const auto along = [&](double distance) {
        const double t = distance / length;
        return Vec2{wall.x0 + t * dx, wall.y0 + t * dy};
    };
    const auto moved = [&](const Vec2& p) {
        return Vec2{p.x + opening.revealDepth * direction.x, p.y + opening.revealDepth * direction.y};
    };
    // The corners come in pairs, one on the wall line and then its partner moved by the reveal
    // depth, so a walk round the outline goes 0, 1, 3, 2. Positions are not held to the wall's
    // ends.
    corners[0] = along(opening.position - opening.width / 2.0);
    corners[1] = moved(corners[0]);
    corners[2] = along(opening.position + opening.width / 2.0);
    corners[3] = moved(corners[2]);
    return true;
}

bool OtdWall_ClipOpeningHeight(const OtdWall& wall, const OtdOpening& opening, bool& cut, double& bottom,
                               double& height)
{
    const double base = OtdWall_BaseHeight(wall);
    const double openingTop = opening.bottom + opening.height;
    const double wallTop = base + wall.height;
    // Reports a loss at the top; raising the bottom does not set it. With a base of 0 and a wall
    // height of 2.5, an opening from 1 to 3 is cut and keeps a height of 1.5.
    cut = openingTop > wallTop;
    double top = std::min(openingTop, wallTop);
    bottom = std::max(opening.bottom, base);
    if (wall.hasLimit) {
        if (wall.limitMax < openingTop) cut = true;
        bottom = std::max(bottom, wall.limitMin);
        top = std::min(top, wall.limitMax);
    }
    // Adding the height to the bottom and subtracting it again can round upwards, so the result is
    // held to the opening's own height. The outputs are written even when the return is false, and
    // the height can then be negative.
    height = std::min(opening.height, top - bottom);
    return height >= MinLength;
}

}  // namespace Roombook
