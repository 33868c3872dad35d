/*
 * Compares 3D view settings, derives axonometric matrix terms from an azimuth in degrees, and
 * checks cutting plane pens and statuses. Equality is exact, down to each of the twelve matrix
 * terms, so two settings that differ by a rounding error count as different.
 */
#include "ProjectView3D.hpp"

#include <cmath>

namespace Host {
namespace Model {

namespace {

// sin and cos of whole right angles come out a hair off zero.
double Rounded(double v) { return std::fabs(v) < 1e-12 ? 0.0 : v; }

bool IsPen(short pen) { return pen >= 1 && pen <= 255; }

}  // namespace

bool View3DSettings::operator==(const View3DSettings& o) const
{
    return cuttingPlanes == o.cuttingPlanes && SameProjection(projection, o.projection);
}

bool SameTerms(const API_Tranmat& a, const API_Tranmat& b)
{
    for (int i = 0; i < 12; ++i)
        if (a.tmx[i] != b.tmx[i]) return false;
    return true;
}

bool SameProjection(const API_3DProjectionInfo& a, const API_3DProjectionInfo& b)
{
    return a.isPersp == b.isPersp && a.axono.azimuth == b.axono.azimuth && a.axono.projMod == b.axono.projMod &&
           SameTerms(a.axono.tranmat, b.axono.tranmat);
}

API_Tranmat TermsForAzimuth(double azimuth)
{
    const double radians = azimuth * std::acos(-1.0) / 180.0;
    const double s = Rounded(std::sin(radians));
    const double c = Rounded(std::cos(radians));
    API_Tranmat terms;
    // Three rows of four terms, the last of each zero. At azimuth 270, s is -1 and c is rounded to
    // 0, which gives the identity rotation.
    const double rows[12] = {-s, c, 0.0, 0.0, -c, -s, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0};
    for (int i = 0; i < 12; ++i) terms.tmx[i] = rows[i] + 0.0;  // + 0.0: no negative zero
    return terms;
}

bool AreCuttingPlanesValid(const API_3DCutPlanesInfo& planes)
{
    // The custom pen is checked only while it is in use; the pen of each shape is checked
    // regardless.
    if (planes.useCustomPen && !IsPen(planes.customPen)) return false;
    for (const API_3DCutShapeType& shape : planes.shapes)
        if (!IsPen(shape.cutPen) || shape.cutStatus < 0 || shape.cutStatus > 2) return false;
    return true;
}

}  // namespace Model
}  // namespace Host
