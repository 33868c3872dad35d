/*
 * Reads and writes the project's "units" object: decimal places for four kinds of measure and a
 * flag for using displayed values. Both directions take their defaults from a fresh
 * Model::UnitPreferences.
 */
#include "ProjectFileUnits.hpp"

namespace Host {
namespace ProjectFile {

namespace {

// Decimal places the host's units dialog offers.
constexpr int MaxDecimals = 8;

Int16 ReadDecimals(const JsonNode& units, const char* key, Int16 fallback)
{
    const std::optional<JsonNode> v = units.Find(key);
    if (!v) return fallback;
    // The range is checked on the 64-bit value before narrowing; cast first, 65538 would become 2
    // and pass. The message spells out 0-8, so it must change together with MaxDecimals.
    const Int64 n = v->Integer();
    if (n < 0 || n > MaxDecimals) v->Fail("integer " + std::to_string(n) + " out of range 0-8");
    return static_cast<Int16>(n);
}

}  // namespace

void ReadUnits(const JsonNode& root, Model::Project& project)
{
    const std::optional<JsonNode> v = root.Find("units");
    if (!v) return;
    v->CheckObject({"lengthDecimals", "areaDecimals", "volumeDecimals", "angleDecimals", "useDisplayedValues"});
    Model::UnitPreferences& units = project.units;
    // Once "units" is present, a missing member is set to its default, not left at the project's
    // earlier value. Without "units" nothing is touched.
    const Model::UnitPreferences defaults;
    units.lengthDecimals = ReadDecimals(*v, "lengthDecimals", defaults.lengthDecimals);
    units.areaDecimals = ReadDecimals(*v, "areaDecimals", defaults.areaDecimals);
    units.volumeDecimals = ReadDecimals(*v, "volumeDecimals", defaults.volumeDecimals);
    units.angleDecimals = ReadDecimals(*v, "angleDecimals", defaults.angleDecimals);
    units.useDisplayedValues = v->Bool("useDisplayedValues", defaults.useDisplayedValues);
}

void WriteUnits(Writer& w, const Model::Project& project)
{
    const Model::UnitPreferences& units = project.units;
    // All or nothing: default preferences write no member, and a single difference writes all
    // five.
    if (units == Model::UnitPreferences()) return;
    w.Key("units");
    w.StartObject();
    w.Key("lengthDecimals");
    w.Int(units.lengthDecimals);
    w.Key("areaDecimals");
    w.Int(units.areaDecimals);
    w.Key("volumeDecimals");
    w.Int(units.volumeDecimals);
    w.Key("angleDecimals");
    w.Int(units.angleDecimals);
    w.Key("useDisplayedValues");
    w.Bool(units.useDisplayedValues);
    w.EndObject();
}

}  // namespace ProjectFile
}  // namespace Host
