/*
 * Splits the openings of a wall piece built from a face into cells and gives each cell the model
 * openings that cover its centre. Openings of parallel pieces with the same base guid are first
 * projected onto the piece's axis, then each own opening is cut along their edges, and last the
 * areas before and after are compared. The cells gather in a local array that replaces the piece's
 * openings only after that comparison, so a refusal at any step leaves the piece as it was.
 */
#include "roombook/collect/OpeningOwners.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Roombook {

namespace {

// Tiny is the tolerance for comparing positions, MinSize the least length of a piece and the least
// side of a cell.
constexpr double Tiny = 1e-6;
constexpr double MinSize = 1e-4;

// An opening of a parallel piece laid over the target piece.
struct Gathered {
    double start = 0.0;  // along the target piece
    double end = 0.0;
    double bottom = 0.0;
    double top = 0.0;
    OtdOpening opening;
};

// dx, dy must be the unit direction of the piece, since both the parallel test and the projection
// read lengths from it directly.
GS::Array<Gathered> GatherOpenings(const OtdWall& piece, double dx, double dy, const GS::Array<OtdWall>& roomWalls)
{
    GS::Array<Gathered> gathered;
    for (const OtdWall& wall : roomWalls) {
        if (wall.draw.baseGuid != piece.draw.baseGuid) continue;
        const double ux = wall.x1 - wall.x0;
        const double uy = wall.y1 - wall.y0;
        const double u = std::hypot(ux, uy);
        // The cross product is u times the sine of the angle between the two, so dividing by u
        // bounds the sine by 1e-6. Pieces running the opposite way pass too. The negated
        // comparisons also turn away NaN.
        if (!(u > MinSize) || !(std::fabs(ux * dy - uy * dx) <= u * Tiny)) continue;
        for (const OtdOpening& opening : wall.openings) {
            if (opening.guid == APINULLGuid) continue;
            const double cx = wall.x0 + opening.position * ux / u;
            const double cy = wall.y0 + opening.position * uy / u;
            // The centre is projected, not the two ends, so a reversed piece still gives start
            // below end. For a target from (0,0) to (5,0) and a wall from (5,0) to (0,0), an
            // opening at 1.0 of width 0.8 has its centre at x = 4 and covers 3.6 to 4.4.
            const double along = (cx - piece.x0) * dx + (cy - piece.y0) * dy;
            gathered.Push({along - opening.width / 2.0, along + opening.width / 2.0, opening.bottom,
                           opening.bottom + opening.height, opening});
        }
    }
    return gathered;
}

void SortUnique(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    std::vector<double> kept;
    for (const double value : values) {
        // Each value is compared with the last one kept, not with its neighbour, so a chain of
        // close values cannot merge into one edge.
        if (kept.empty() || !(std::fabs(value - kept.back()) <= Tiny)) kept.push_back(value);
    }
    values.swap(kept);
}

bool Contains(const Gathered& record, double x, double z)
{
    return x >= record.start - Tiny && x <= record.end + Tiny && z >= record.bottom - Tiny && z <= record.top + Tiny;
}

// The cells of one own opening, appended; false when a cell is owned by two openings that may
// not share it.
bool CutOpening(const OtdOpening& own, double baseHeight, const GS::Array<Gathered>& gathered, bool allowSeveral,
                GS::Array<OtdOpening>& cells)
{
    // The position is the opening's centre along the piece.
    const double start = own.position - own.width / 2.0;
    const double end = own.position + own.width / 2.0;
    const double top = own.bottom + own.height;
    std::vector<double> xs{start, end};
    std::vector<double> zs{own.bottom, top};
    for (const Gathered& record : gathered) {
        const double x0 = std::max(start, record.start);
        const double x1 = std::min(end, record.end);
        const double z0 = std::max(own.bottom, record.bottom);
        const double z1 = std::min(top, record.top);
        // Openings that only touch this one or miss it add no edges.
        if (!(x1 - x0 > Tiny) || !(z1 - z0 > Tiny)) continue;
        xs.insert(xs.end(), {x0, x1});
        zs.insert(zs.end(), {z0, z1});
    }
    SortUnique(xs);
    SortUnique(zs);
    for (size_t k = 0; k + 1 < zs.size(); ++k) {
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            const double width = xs[i + 1] - xs[i];
            const double height = zs[k + 1] - zs[k];
            if (!(width > MinSize) || !(height > MinSize)) continue;
            // Edges of the overlapping openings are grid lines, so the centre speaks for the whole
            // cell. An own opening from 0 to 2 with a gathered one of the same height from 0.5 to
            // 1.5 gives the edges 0, 0.5, 1.5, 2: the middle cell gets an owner, the outer two get
            // none.
            const double midX = (xs[i] + xs[i + 1]) / 2.0;
            const double midZ = (zs[k] + zs[k + 1]) / 2.0;
            GS::Array<API_Guid> owners;
            const Gathered* previous = nullptr;
            for (const Gathered& record : gathered) {
                if (!Contains(record, midX, midZ)) continue;
                // The same opening may be gathered from several pieces and is no conflict with
                // itself. Comparing with the previous hit is enough, as all earlier hits had its
                // guid.
                if (previous != nullptr && previous->opening.guid != record.opening.guid && !allowSeveral)
                    return false;
                previous = &record;
                if (!owners.Contains(record.opening.guid)) owners.Push(record.opening.guid);
            }
            OtdOpening cell = own;
            cell.position = midX;
            cell.width = width;
            cell.bottom = zs[k];
            cell.height = height;
            cell.lower = zs[k] - baseHeight;
            cell.guids = owners;
            // With no owner or several, the single guid stays null and only the list tells them
            // apart.
            cell.guid = owners.GetSize() == 1 ? owners[0] : APINULLGuid;
            cell.adjustToFinish = false;
            cell.clearValues = true;
            cells.Push(cell);
        }
    }
    return true;
}

double OpeningsArea(const GS::Array<OtdOpening>& openings)
{
    double sum = 0.0;
    for (const OtdOpening& opening : openings) sum += opening.width * opening.height;
    return sum;
}

}  // namespace

bool OtdWall_AssignOpeningOwners(OtdWall& piece, const GS::Array<OtdWall>& roomWalls, bool allowSeveral)
{
    if (!piece.fromSurface || piece.openings.IsEmpty()) return true;
    const double length = std::hypot(piece.x1 - piece.x0, piece.y1 - piece.y0);
    if (!(length > MinSize)) return false;
    const double dx = (piece.x1 - piece.x0) / length;
    const double dy = (piece.y1 - piece.y0) / length;
    const GS::Array<Gathered> gathered = GatherOpenings(piece, dx, dy, roomWalls);

    const double baseHeight = OtdWall_BaseHeight(piece);
    GS::Array<OtdOpening> cells;
    for (const OtdOpening& own : piece.openings) {
        if (!CutOpening(own, baseHeight, gathered, allowSeveral, cells)) return false;
    }
    // An opening too small for a cell is missing from the cells, and so refused here.
    const double tolerance = std::max(2.0 * (length + piece.height) * Tiny, Tiny);
    // For a length of 5 and a height of 3 the tolerance is 1.6e-5. A skipped strip 5e-5 wide and 2
    // high loses 1e-4 and is refused.
    if (!(std::fabs(OpeningsArea(piece.openings) - OpeningsArea(cells)) <= tolerance)) return false;
    piece.openings = cells;
    return true;
}

}  // namespace Roombook
