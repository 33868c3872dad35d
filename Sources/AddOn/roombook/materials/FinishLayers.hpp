#pragma once
// Finish layers of an element: the layer rule that makes the reader fill every layer with a
// notation text l[on:description]f[favorite]h[has finish], reading that notation back, the
// depth of a wall's core, and a piece's material as its first finish layer.
#include "API/APIGuid.hpp"
#include "API/Attributes.hpp"
#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "roombook/records/RoombookRecords.hpp"

namespace Roombook {

// A finish layer's structure type: the layer whose material stands for the piece.
constexpr Int16 MarkedLayer = -1;
constexpr Int16 CoreLayer = 2;

// Per element, its material layers by request key.
using CompositesByElement = GS::HashTable<API_Guid, ParamCompositeTable>;

// Finds the marker properties, adds the layer template's parameters and the flag entries to
// dict and fills rule with "{@material:layers,20}"; reports duplicates and missing markers.
void MaterialLayerRule_Build(ParamDict& dict, ParamValue& rule);

// The element's finish layers and Favorite name from the read notation. With a wall piece its
// core offset is measured too. False only when the element's finishing is switched off. A
// composite given stands in for the element's own and is read from its first layer.
bool ElementFinishLayers_Read(const API_Guid& elemGuid, bool side, GS::Array<ParamValueComposite>& layers,
                              const ParamDictByElement& dicts, const CompositesByElement& composites,
                              const ParamValue& rule, GS::UniString& favoriteName, OtdWall* wall,
                              const ParamComposite* composite);

// Appends the finish side's layers that are switched on, their text the description; joins
// the Favorite words with "_", lower case. Without keepMaterial, or with a marked first layer,
// that layer is given its building material's surface material.
void LayerNotation_Read(const ParamComposite& composite, bool side, GS::Array<ParamValueComposite>& layers,
                        GS::UniString& favoriteName, bool keepMaterial);

// The thickness from the side up to the first layer of that structure type, or half the total
// without one. False, offset 0, for an empty list or a thickness not finite or negative.
bool LayerList_OffsetToCore(const GS::Array<ParamValueComposite>& layers, Int32 count, bool side,
                            Int16 structureType, double& offset);

// False only when the layer's material has a valid false boolean under the property's key.
bool MaterialLayer_FloorLayerOn(const ParamDict& dict, const GS::UniString& rawKey, const ParamValueComposite& layer);

// A single boolean property marked as the floor-layer switch.
bool ParamValue_IsFloorLayerSwitch(const ParamValue& value);

// Material and text from a marked first layer; nothing otherwise.
void FinishMaterial_FromMarkedLayer(FinishMaterial& material, const GS::Array<ParamValueComposite>& layers);
// Appends the material as a marked layer, its text the part before "@"; nothing for a text
// holding "fin_ignore" or "----".
void FinishMaterial_AppendLayer(FinishMaterial& material, GS::Array<ParamValueComposite>& layers);

// Same element, structure and layers; reals compared exactly.
bool ParamComposite_Equals(const ParamComposite& a, const ParamComposite& b);

// The layers from one end up to and including the first core layer; all without a core.
void ParamComposite_TakeLayersToCore(const ParamComposite& composite, bool fromEnd, Int32 count,
                                     GS::Array<ParamValueComposite>& layers);

// A slab's thickness above and below its reference plane (0 top, 1 core top, 2 core bottom,
// 3 bottom). False, both 0, for a structure other than basic (0) or composite (1), composite
// skins that do not add up to the thickness, or a core plane without a core skin.
bool Slab_ReferenceOffsets(Int32 structureType, double thickness, Int32 referencePlane,
                           const GS::Array<API_CWallComponent>& skins, double& above, double& below);
// The same for a slab's record.
bool Slab_ReferenceOffsets(const API_Element& slab, const GS::Array<API_CWallComponent>& skins, double& above,
                           double& below);

}  // namespace Roombook
