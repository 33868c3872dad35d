#pragma once
// The 3D window's cutting planes and projection, which a 3D document keeps a copy of.
#include "API/View3D.hpp"

namespace Host {
namespace Model {

struct View3DSettings {
    API_3DCutPlanesInfo cuttingPlanes;
    API_3DProjectionInfo projection;  // the record's defaults: parallel, azimuth 270, its terms

    bool operator==(const View3DSettings& o) const;
    bool operator!=(const View3DSettings& o) const { return !(*this == o); }
};

bool SameTerms(const API_Tranmat& a, const API_Tranmat& b);
bool SameProjection(const API_3DProjectionInfo& a, const API_3DProjectionInfo& b);
// The parallel projection's terms for a view from the azimuth (degrees): a rotation about z
// whose first row runs along the azimuth + 90 degrees.
API_Tranmat TermsForAzimuth(double azimuth);
// Pens 1-255 (the custom pen only when used), cut status 0-2.
bool AreCuttingPlanesValid(const API_3DCutPlanesInfo& planes);

}  // namespace Model
}  // namespace Host
