#pragma once
// The building materials behind finishing pieces: each layer's composition text, the run's
// layer template filled with that layer's material, number, thickness and structure; and
// which components of a profiled wall get a finish, and a floor finish.
#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "ParamValue.hpp"
#include "roombook/records/RoomSurfaceRecords.hpp"

namespace Roombook {

// A value that names further keys is expanded in the next pass; a chain longer than this
// refuses instead of running on.
constexpr Int32 CompositionMaxPasses = 10;

struct FinishCompositionStats {
    Int32 passes = 0;  // the most expansion passes any layer took
};

// Output: the input composite named by the template (without its "{@property:nosyncname}")
// with every layer's text the template filled for that layer. False, output untouched, when
// the input has no layers or some key of some layer has no valid value.
bool FinishComposition_Build(const ParamComposite& input, const ParamValue& templ, ParamComposite& output,
                             FinishCompositionStats* stats = nullptr);

// The hatches of a profiled wall's profile as components, all of them in `all` and those
// whose material's finish switch is on in `finishing`. False for another element, an
// unreadable profile or hatch, a finish switch without a boolean value for a material, or a
// profile without hatches.
bool ProfileComponent_ResolveMaterial(const API_Element& wall, GS::Array<ProfileWallComponent>& finishing,
                                      GS::Array<ProfileWallComponent>& all);

}  // namespace Roombook
