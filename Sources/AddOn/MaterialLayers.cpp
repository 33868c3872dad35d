#include "MaterialLayers.hpp"

// Placeholder bodies, replaced by the real ones.
namespace ParamHelpers {
bool Components(const API_Element&, ParamDict&, ParamDict&, ParamCompositeTable&, bool&) { return false; }
}  // namespace ParamHelpers

bool ComponentsBasicStructure(API_AttributeIndex, double, API_AttributeIndex, double, double, ParamDict&,
                              ParamCompositeTable&, ParamDict&, Int16, double, double)
{
    return false;
}
bool ComponentsCompositeStructure(const API_Guid&, API_AttributeIndex, ParamDict&, ParamCompositeTable&, ParamDict&,
                                  double, double)
{
    return false;
}
bool ComponentsProfileStructure(const ProfileVectorImage&, ParamDict&, ParamCompositeTable&, ParamDict&, double,
                                double, bool&)
{
    return false;
}
void MergeEqualLayers(GS::Array<ParamValueComposite>&) {}
