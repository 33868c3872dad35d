/*
 * Converts cutting planes and projection between JSON and Model::View3DSettings. Reading starts
 * from default-constructed structs and overwrites just the members the JSON gives; writing
 * compares against the same defaults and leaves out what equals them, so a skipped key reads back
 * as its default. The projection's matrix terms depend on its azimuth: they are derived from it on
 * reading and written only when they differ from the derived ones. The two View3DSettings
 * functions are the entry points, and the helpers above them handle the nested objects.
 */
#include "ProjectFileView3D.hpp"

namespace Host {
namespace ProjectFile {

namespace {

// The cast to short is unchecked, so min and max must themselves fit a short; the largest bound
// passed here is 32767. The fallback is returned without a range check.
short ReadShort(const JsonNode& object, const char* key, Int64 min, Int64 max, short fallback)
{
    const auto v = object.Find(key);
    return v ? static_cast<short>(v->Integer(min, max)) : fallback;
}

double ReadNumber(const JsonNode& object, const char* key, double fallback)
{
    const auto v = object.Find(key);
    return v ? v->Number() : fallback;
}

// An array of exactly count numbers.
void ReadNumbers(const JsonNode& v, double* numbers, std::size_t count)
{
    // The size is compared before the first write, because the callers pass fixed storage: three
    // doubles for a normal, twelve for the matrix terms. A shorter list would leave it half
    // filled, a longer one would run past its end.
    v.CheckArray();
    if (v.Size() != count) v.Fail("expected " + std::to_string(count) + " numbers");
    for (std::size_t i = 0; i < count; ++i) numbers[i] = v.At(i).Number();
}

// An empty object gives a plane with the values API_3DCutShapeType is constructed with. The normal
// is replaced as a whole or not at all, and is not scaled: [0, 0, 2] stays pc = 2.
API_3DCutShapeType ReadPlane(const JsonNode& v)
{
    v.CheckObject({"normal", "offset", "cutStatus", "pen", "material"});
    API_3DCutShapeType plane;
    if (const auto normal = v.Find("normal")) {
        double n[3] = {};
        ReadNumbers(*normal, n, 3);
        plane.pa = n[0];
        plane.pb = n[1];
        plane.pc = n[2];
    }
    plane.pd = ReadNumber(v, "offset", plane.pd);
    plane.cutStatus = ReadShort(v, "cutStatus", 0, 2, plane.cutStatus);
    plane.cutPen = ReadShort(v, "pen", 1, 255, plane.cutPen);
    plane.cutMater = ReadShort(v, "material", 0, 32767, plane.cutMater);
    return plane;
}

// The ranges hold for the custom pen and material even while their "use" flags are off, so a
// stored but inactive value must still be valid. Planes keep the order of the array.
API_3DCutPlanesInfo ReadCuttingPlanes(const JsonNode& v)
{
    v.CheckObject({"on", "useCustomPen", "customPen", "useCustomMaterial", "customMaterial", "planes"});
    API_3DCutPlanesInfo planes;
    planes.isCutPlanes = v.Bool("on", planes.isCutPlanes);
    planes.useCustomPen = v.Bool("useCustomPen", planes.useCustomPen);
    planes.customPen = ReadShort(v, "customPen", 1, 255, planes.customPen);
    planes.useCustomMater = v.Bool("useCustomMaterial", planes.useCustomMater);
    planes.customMater = ReadShort(v, "customMaterial", 0, 32767, planes.customMater);
    if (const auto shapes = v.FindArray("planes"))
        for (const JsonNode& shape : shapes->Items()) planes.shapes.Push(ReadPlane(shape));
    return planes;
}

// The terms default to the azimuth's.
API_3DProjectionInfo ReadProjection(const JsonNode& v)
{
    v.CheckObject({"perspective", "azimuth", "mode", "tranmat"});
    API_3DProjectionInfo projection;
    projection.isPersp = v.Bool("perspective", projection.isPersp);
    projection.axono.azimuth = ReadNumber(v, "azimuth", projection.axono.azimuth);
    if (const auto mode = v.Find("mode"))
        projection.axono.projMod = static_cast<Int32>(mode->Integer(INT32_MIN, INT32_MAX));
    // Must come after the azimuth is read and before "tranmat": an azimuth alone brings its own
    // terms, and terms that are given replace all twelve derived ones.
    projection.axono.tranmat = Model::TermsForAzimuth(projection.axono.azimuth);
    if (const auto terms = v.Find("tranmat")) ReadNumbers(*terms, projection.axono.tranmat.tmx, 12);
    return projection;
}

// Members are left out at their defaults.
void BoolMember(Writer& w, const char* key, bool value, bool fallback)
{
    // The fallback has to be the value the reader starts from. Any other would make a left-out key
    // read back as something different.
    if (value == fallback) return;
    w.Key(key);
    w.Bool(value);
}

void IntMember(Writer& w, const char* key, Int64 value, Int64 fallback)
{
    if (value == fallback) return;
    w.Key(key);
    w.Int64(value);
}

void WriteCuttingPlanes(Writer& w, const API_3DCutPlanesInfo& planes)
{
    const API_3DCutPlanesInfo defaults;
    w.Key("cuttingPlanes");
    w.StartObject();
    BoolMember(w, "on", planes.isCutPlanes, defaults.isCutPlanes);
    BoolMember(w, "useCustomPen", planes.useCustomPen, defaults.useCustomPen);
    IntMember(w, "customPen", planes.customPen, defaults.customPen);
    BoolMember(w, "useCustomMaterial", planes.useCustomMater, defaults.useCustomMater);
    IntMember(w, "customMaterial", planes.customMater, defaults.customMater);
    if (!planes.shapes.IsEmpty()) {
        w.Key("planes");
        w.StartArray();
        for (const API_3DCutShapeType& plane : planes.shapes) {
            // A plane is written in full, defaults included, unlike the members around it.
            w.StartObject();
            w.Key("normal");
            w.StartArray();
            w.Double(plane.pa);
            w.Double(plane.pb);
            w.Double(plane.pc);
            w.EndArray();
            w.Key("offset");
            w.Double(plane.pd);
            w.Key("cutStatus");
            w.Int(plane.cutStatus);
            w.Key("pen");
            w.Int(plane.cutPen);
            w.Key("material");
            w.Int(plane.cutMater);
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
}

void WriteProjection(Writer& w, const API_3DProjectionInfo& projection)
{
    const API_3DProjectionInfo defaults;
    w.Key("projection");
    w.StartObject();
    BoolMember(w, "perspective", projection.isPersp, defaults.isPersp);
    if (projection.axono.azimuth != defaults.axono.azimuth) {
        w.Key("azimuth");
        w.Double(projection.axono.azimuth);
    }
    IntMember(w, "mode", projection.axono.projMod, defaults.axono.projMod);
    // The comparison is with the terms of the stored azimuth, not of the default one. A projection
    // turned to another azimuth with its derived terms therefore writes just "azimuth"; twelve
    // numbers follow only when the matrix was set apart from it.
    if (!Model::SameTerms(projection.axono.tranmat, Model::TermsForAzimuth(projection.axono.azimuth))) {
        w.Key("tranmat");
        w.StartArray();
        for (const double term : projection.axono.tranmat.tmx) w.Double(term);
        w.EndArray();
    }
    w.EndObject();
}

}  // namespace

Model::View3DSettings ReadView3DSettings(const JsonNode& v)
{
    v.CheckObject({"cuttingPlanes", "projection"});
    // Either part may be missing, and then keeps its default without affecting the other.
    Model::View3DSettings settings;
    if (const auto planes = v.Find("cuttingPlanes")) settings.cuttingPlanes = ReadCuttingPlanes(*planes);
    if (const auto projection = v.Find("projection")) settings.projection = ReadProjection(*projection);
    return settings;
}

void WriteView3DSettings(Writer& w, const char* key, const Model::View3DSettings& settings)
{
    const Model::View3DSettings defaults;
    // Tested before the key goes out, since a key without a value would break the JSON. Callers
    // can thus call this unconditionally.
    if (settings == defaults) return;
    w.Key(key);
    w.StartObject();
    if (!(settings.cuttingPlanes == defaults.cuttingPlanes)) WriteCuttingPlanes(w, settings.cuttingPlanes);
    if (!Model::SameProjection(settings.projection, defaults.projection)) WriteProjection(w, settings.projection);
    w.EndObject();
}

}  // namespace ProjectFile
}  // namespace Host
