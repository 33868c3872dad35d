#pragma once
// The add-on's vocabulary: parameter-key prefixes, rule words, alias keys, format letters,
// separators, the command-prefix table and the fixed orders of reading and writing.
//
// Texts and characters are inline constants, so every translation unit sees them built
// before its own globals. Tables and GUIDs are built on first use from the texts above
// them (Definitions.cpp), which keeps them out of the order of static initialisation.
#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "GS/Object.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

// Prefixes of parameter keys: "{@" + kind word + ":".
namespace ParamPrefix {
inline const GS::UniString Open = "{@";
inline const GS::UniString Id = "{@id:";
inline const GS::UniString Property = "{@property:";
inline const GS::UniString Coord = "{@coord:";
inline const GS::UniString Gdl = "{@gdl:";
inline const GS::UniString Description = "{@description:";
inline const GS::UniString Info = "{@info:";
inline const GS::UniString Ifc = "{@ifc:";
inline const GS::UniString Morph = "{@morph:";
inline const GS::UniString Attrib = "{@attrib:";
inline const GS::UniString Listdata = "{@listdata:";
inline const GS::UniString Material = "{@material:";
inline const GS::UniString Glob = "{@glob:";
inline const GS::UniString Class = "{@class:";
inline const GS::UniString Formula = "{@formula:";
inline const GS::UniString Element = "{@element:";
inline const GS::UniString Mep = "{@mep:";
inline const GS::UniString File = "{@file:";
inline const GS::UniString Flag = "{@flag:";
inline const GS::UniString Story = "{@story:";
}  // namespace ParamPrefix

// Whole parameter keys.
namespace ParamKey {
inline const GS::UniString ElementId = "{@id:id}";
inline const GS::UniString Layer = "{@attrib:layer}";
}  // namespace ParamKey

// Source words of rule texts, written after "from{" and its variants.
namespace SourceWord {
inline const GS::UniString Property = "Property:";
inline const GS::UniString Coord = "Coord:";
inline const GS::UniString Info = "Info:";
inline const GS::UniString Ifc = "IFC:";
inline const GS::UniString Morph = "Morph:";
inline const GS::UniString Attribute = "Attribute:";
inline const GS::UniString Glob = "Glob:";
inline const GS::UniString Class = "Class:";
inline const GS::UniString Element = "Element:";
inline const GS::UniString Mep = "MEP:";
inline const GS::UniString Story = "Story:";
inline const GS::UniString File = "File:";
inline const GS::UniString Listdata = "Listdata:";
inline const GS::UniString QRCode = "QRCode:";
inline const GS::UniString Material = "Material:";
}  // namespace SourceWord

// Markers of rules in property descriptions.
namespace RuleWord {
inline const GS::UniString SyncFrom = "Sync_from{";
inline const GS::UniString From = "from{";
inline const GS::UniString FromSub = "from_sub{";
inline const GS::UniString SyncTo = "Sync_to{";
inline const GS::UniString To = "to{";
inline const GS::UniString ToSub = "to_sub{";
inline const GS::UniString FromGuid = "from_GUID";
inline const GS::UniString FromGuidOpen = "from_GUID{";
inline const GS::UniString ToGuid = "to_GUID";
inline const GS::UniString ToGuidOpen = "to_GUID{";
inline const GS::UniString SyncPrefix = "Sync_";
inline const GS::UniString Sync = "Sync";
inline const GS::UniString Renum = "Renum";
inline const GS::UniString Sum = "Sum";
inline const GS::UniString SpecRule = "Spec_rule";
inline const GS::UniString SyncGuid = "Sync_GUID";
inline const GS::UniString SyncName = "sync_name";
inline const GS::UniString Property = "property";
// Marks the add-on's own classification items.
inline const GS::UniString ClassMarker = "@quill_mark_class@";
}  // namespace RuleWord

// Words in the descriptions of the flag properties.
namespace FlagName {
inline const GS::UniString Sync = "Sync_flag";
inline const GS::UniString SyncCorrect = "Sync_correct_flag";
inline const GS::UniString SyncClass = "Sync_class_flag";
inline const GS::UniString Sum = "Sum_flag";
inline const GS::UniString Renum = "Renum_flag";
}  // namespace FlagName

// Options of a rule: which values a transfer ignores.
namespace RuleOption {
inline const GS::UniString Default = "def";
inline const GS::UniString Empty = "empty";
inline const GS::UniString TrimEmpty = "trim_empty";
}  // namespace RuleOption

// The commands a description prefix opens (the kind column of CommandPrefixes()).
namespace CommandKind {
inline const GS::UniString& Sync = RuleWord::Sync;
inline const GS::UniString RenumFlag = "Renum_flag";
inline const GS::UniString Renum = "Renum";
inline const GS::UniString& Sum = RuleWord::Sum;
inline const GS::UniString& SpecRule = RuleWord::SpecRule;
inline const GS::UniString SyncFlag = "Sync_flag";
}  // namespace CommandKind

// Material-layer keys; the "@property:" forms below map onto them.
namespace MaterialKey {
inline const GS::UniString Area = "@material:area";
inline const GS::UniString AreaSection = "@material:area_section";
inline const GS::UniString BmatInx = "@material:bmat_inx";
inline const GS::UniString CutfillInx = "@material:cutfill_inx";
inline const GS::UniString LayerMinThickness = "@material:layer min thickness";
inline const GS::UniString LayerThickness = "@material:layer thickness";
inline const GS::UniString Length = "@material:length";
inline const GS::UniString N = "@material:n";
inline const GS::UniString Ns = "@material:ns";
inline const GS::UniString Qty = "@material:qty";
inline const GS::UniString Structype = "@material:structype";
inline const GS::UniString UnitPrefix = "@material:unit_prefix";
inline const GS::UniString Volume = "@material:volume";
inline const GS::UniString Width = "@material:width";
}  // namespace MaterialKey

// Property alias keys of material layers and building materials.
namespace PropertyKey {
inline const GS::UniString Prefix = "@property:";
inline const GS::UniString Area = "@property:area";
inline const GS::UniString AreaSection = "@property:area_section";
inline const GS::UniString BmatInx = "@property:bmat_inx";
inline const GS::UniString CutfillInx = "@property:cutfill_inx";
inline const GS::UniString Id = "@property:id";
inline const GS::UniString Kzap = "@property:kzap";
inline const GS::UniString LayerMinThickness = "@property:layer_min_thickness";
inline const GS::UniString LayerThickness = "@property:layer_thickness";
inline const GS::UniString Length = "@property:length";
inline const GS::UniString N = "@property:n";
inline const GS::UniString Ns = "@property:ns";
inline const GS::UniString Qty = "@property:qty";
inline const GS::UniString QuillMarkTh = "@property:quill_mark_th";
inline const GS::UniString QuillMarkUnits = "@property:quill_mark_units";
inline const GS::UniString Structype = "@property:structype";
inline const GS::UniString SyncName = "@property:sync_name";
inline const GS::UniString Th = "@property:th";
inline const GS::UniString ThMin = "@property:th_min";
inline const GS::UniString Unit = "@property:unit";
inline const GS::UniString UnitPrefix = "@property:unit_prefix";
inline const GS::UniString Volume = "@property:volume";
inline const GS::UniString Width = "@property:width";

inline const GS::UniString BuildingMaterialId = "@property:BuildingMaterialProperties/Building Material ID";
inline const GS::UniString BuildingMaterialName = "@property:BuildingMaterialProperties/Building Material Name";
inline const GS::UniString BuildingMaterialDescription =
    "@property:BuildingMaterialProperties/Building Material Description";
inline const GS::UniString BuildingMaterialDensity = "@property:BuildingMaterialProperties/Building Material Density";
inline const GS::UniString BuildingMaterialManufacturer =
    "@property:BuildingMaterialProperties/Building Material Manufacturer";
inline const GS::UniString BuildingMaterialCutFill = "@property:BuildingMaterialProperties/Building Material CutFill";
// The add-on's own building-material properties, kept in lower case.
inline const GS::UniString BuildingMaterialTh = "@property:buildingmaterialproperties/quill_mark_th";
inline const GS::UniString BuildingMaterialUnits = "@property:buildingmaterialproperties/quill_mark_units";
inline const GS::UniString BuildingMaterialKzap = "@property:buildingmaterialproperties/quill_mark_kzap";
}  // namespace PropertyKey

// Unit and format texts of format strings.
namespace FormatText {
inline const GS::UniString Metre = "m";
inline const GS::UniString Millimetre = "mm";
inline const GS::UniString Centimetre = "cm";
inline const GS::UniString Decimetre = "dm";
inline const GS::UniString Kilometre = "km";
inline const GS::UniString Gm = "gm";
inline const GS::UniString WholeMetres = "0m";
inline const GS::UniString OneDecimalMm = "1mm";
inline const GS::UniString ThreeDecimalsM = ".3m";
inline const GS::UniString C = "c";
inline const GS::UniString D = "d";
inline const GS::UniString F = "f";
inline const GS::UniString G = "g";
inline const GS::UniString K = "k";
inline const GS::UniString P = "p";
inline const GS::UniString R = "r";
inline const GS::UniString Zero = "0";
inline const GS::UniString Point = ".";
inline const GS::UniString Comma = ",";
inline const GS::UniString DefaultDelimiter = ",";
inline const GS::UniString Minus = "-";
}  // namespace FormatText

// Separators and other single-character texts.
namespace Text {
inline const GS::UniString At = "@";
inline const GS::UniString OpenBrace = "{";
inline const GS::UniString CloseBrace = "}";
inline const GS::UniString Semicolon = ";";
inline const GS::UniString Slash = "/";
// A slash escaped in names.
inline const GS::UniString EscapedSlash = "\\/";
inline const GS::UniString Space = " ";
inline const GS::UniString Less = "<";
inline const GS::UniString Greater = ">";
inline const GS::UniString Percent = "%";
inline const GS::UniString Tab = "\t";
inline const GS::UniString LineFeed = "\n";
inline const GS::UniString CarriageReturn = "\r";
inline const GS::UniString Empty = "";
}  // namespace Text

namespace Char {
inline constexpr GS::UniChar At = u'@';
inline constexpr GS::UniChar OpenBrace = u'{';
inline constexpr GS::UniChar CloseBrace = u'}';
inline constexpr GS::UniChar Semicolon = u';';
inline constexpr GS::UniChar Comma = u',';
inline constexpr GS::UniChar DecimalComma = u',';
inline constexpr GS::UniChar Quote = u'"';
inline constexpr GS::UniChar Less = u'<';
inline constexpr GS::UniChar Greater = u'>';
inline constexpr GS::UniChar M = u'm';
inline constexpr GS::UniChar Percent = u'%';
inline constexpr GS::UniChar Zero = u'0';
}  // namespace Char

// Keys of the MEP reader.
namespace MepKey {
inline const GS::UniString BendFactorRadius = "{@mep:bend factor radius}";
inline const GS::UniString BendRadius = "{@mep:bend radius}";
inline const GS::UniString Description = "{@mep:description}";
inline const GS::UniString Diametr = "{@mep:diametr}";
inline const GS::UniString ElementSetName = "{@mep:element set name}";
inline const GS::UniString Height = "{@mep:height}";
inline const GS::UniString InsulationThickness = "{@mep:insulation thickness}";
inline const GS::UniString Length = "{@mep:length}";
inline const GS::UniString PhysicalSystemGroupName = "{@mep:physical system group name}";
inline const GS::UniString PhysicalSystemName = "{@mep:physical system name}";
inline const GS::UniString ReferenceSetName = "{@mep:reference set name}";
inline const GS::UniString RoutingLength = "{@mep:routing length}";
inline const GS::UniString Shape = "{@mep:shape}";
inline const GS::UniString System = "{@mep:system}";
inline const GS::UniString Test = "{@mep:test}";
inline const GS::UniString WallThickness = "{@mep:wall thickness}";
inline const GS::UniString Width = "{@mep:width}";
}  // namespace MepKey

inline const GS::UniString SettingsFileName = "QuillmarkAddonConfig.json";

// Zone finishing: classification words, Favorite names and layer/element parameter names.
namespace Finish {
inline const GS::UniString NoValue = "----";

inline const GS::UniString ClassPrefix = "quill_mark_fin_";
inline const GS::UniString ClassClass = ClassPrefix + "class";
inline const GS::UniString ClassWalls = ClassPrefix + "walls";
inline const GS::UniString ClassDownWalls = ClassPrefix + "down_walls";
inline const GS::UniString ClassReveals = ClassPrefix + "reveals";
inline const GS::UniString ClassWindowsReveals = ClassPrefix + "windows_reveals";
inline const GS::UniString ClassDoorsReveals = ClassPrefix + "doors_reveals";
inline const GS::UniString ClassColumns = ClassPrefix + "columns";
inline const GS::UniString ClassCeilBeams = ClassPrefix + "ceil_beams";
inline const GS::UniString ClassWallBeams = ClassPrefix + "wall_beams";
inline const GS::UniString ClassFloors = ClassPrefix + "floors";
inline const GS::UniString ClassSkirting = ClassPrefix + "skirting";
inline const GS::UniString ClassCornice = ClassPrefix + "cornice";
inline const GS::UniString ClassCeils = ClassPrefix + "ceils";

inline const GS::UniString ShortName = "qlmrk";
inline const GS::UniString FavoriteWall = ShortName + " wall";
inline const GS::UniString FavoriteRevealUp = ShortName + " reveal up";
inline const GS::UniString FavoriteRevealSide = ShortName + " reveal side";
inline const GS::UniString FavoriteCeil = ShortName + " ceil";
inline const GS::UniString FavoriteCeilSide = ShortName + " ceil side";
inline const GS::UniString FavoriteFloor = ShortName + " floor";
inline const GS::UniString FavoriteFloorSide = ShortName + " floor side";
inline const GS::UniString FavoriteWindow = ShortName + " window";
inline const GS::UniString FavoriteSkirting = ShortName + " skirting";
inline const GS::UniString FavoriteCornice = ShortName + " cornice";
inline const GS::UniString FavoriteFloorEdgeStrip = ShortName + " floor edge strip";
inline const GS::UniString UnderscoreShortName = "_" + ShortName;

inline const GS::UniString LayerParamPrefix = "quill_mark_layer_";
inline const GS::UniString LayerDescription = LayerParamPrefix + "description";
inline const GS::UniString LayerFavoriteName = LayerParamPrefix + "favorite_name";
inline const GS::UniString LayerFloorOnOff = LayerParamPrefix + "floor_onoff";
inline const GS::UniString LayerHasFinish = LayerParamPrefix + "has_finish";
inline const GS::UniString LayerOnOff = LayerParamPrefix + "onoff";

inline const GS::UniString ElementParamPrefix = "quill_mark_element_";
inline const GS::UniString ElementLengthSkirting = ElementParamPrefix + "length_skirting";
inline const GS::UniString ElementTipSkirting = ElementParamPrefix + "tip_skirting";

// All finishing types (Roombook::TypeOtd codes 1 to 13, ascending).
const GS::Array<Int32>& Types();
// The 13 full class ids, "class" first.
const GS::Array<GS::UniString>& ClassIds();
// The Favorite names from " wall" to " cornice" (no floor edge strip).
const GS::Array<GS::UniString>& FavoriteNames();
}  // namespace Finish

// One row of the command-prefix table: a text searched in a property description and the
// command it opens.
struct CommandPrefix {
    GS::UniString prefix;
    GS::UniString kind;
};

// The 20 description prefixes in the order they are tested.
const GS::Array<CommandPrefix>& CommandPrefixes();
// Kind words of parameter keys; index i is source kind i + 1.
const GS::Array<GS::UniString>& ParamKindWords();
// Source kinds in the order the reader visits them; files (17) come before formulas (14) so
// a formula can use values read from table files.
const GS::Array<short>& SourceReadOrder();
// Target kinds in the order the writer writes them.
const GS::Array<short>& TargetWriteOrder();

const API_Guid& PropertyPaletteGuid();
const API_Guid& FinishPaletteGuid();

const GS::ClassInfo& SyncSettingsClassInfo();
